#pragma once
// From an image file name to a converted 16-bit image: decoding BMP and Targa files, and the
// RSB cache of converted images (one file per source, kept beside the others in the cache
// directory and used while it is not older than its source).

#include "foundation/Filename.h"
#include "foundation/String.h"

class ImageConverter;

enum class ImageKind { Unknown, Bmp, Tga, Rsb };

// By the extension, in any case.
ImageKind GetImageKind(const Filename& name);

// Finds a file through the bitmap finder, or as named.
bool FindImageFile(const Filename& name, Filename& found);

// The name the cache knows a source by: a Targa source gets "TGA" before its base name, so a
// BMP and a Targa of the same base name keep separate cache files.
Filename MakeImageCacheKey(const Filename& source);
// The key with extension "RSB", placed in the cache directory.
Filename MakeCacheFilePath(const Filename& key, const String& cacheDirectory);

// Reads the cached image of a source when there is one that is not older than the source.
bool ReadImageCache(const Filename& source, const String& cacheDirectory, ImageConverter& image);
// Writes the cache file of a source into the cache directory (made when missing). A failed
// write removes the partial file; the image is still good.
bool WriteImageCache(const Filename& source, const String& cacheDirectory,
                     const ImageConverter& image);

// Decodes a BMP (to RGB565) or Targa (to ARGB4444) file; with paletteFlag also the palettised
// form. Logs what was wrong with a file that cannot be read.
bool DecodeImageFile(const Filename& path, ImageKind kind, bool paletteFlag, ImageConverter& image);
