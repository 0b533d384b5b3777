/*
 * Gets a converted 16-bit image from a file name, either out of an RSB cache file or by decoding a
 * BMP or Targa source. ReadImageCache and WriteImageCache build the cache name with the same
 * helpers, so that a file written by one can be found by the other. DecodeImageFile never consults
 * the cache and opens exactly the path it is given, so a caller finds the file and its kind first.
 * Failures come back as false, and a file that exists but cannot be read is also logged.
 */
#include "common/renderer/ImageFiles.h"

#include "common/renderer/Bmp.h"
#include "common/renderer/ImageConverter.h"
#include "common/renderer/Tga.h"
#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "platform/FileSystem.h"

#include <fstream>
#include <memory>

namespace {

constexpr std::size_t kStreamBufferSize = 32768;

// A binary file stream with the large buffer the loaders use.
template <typename FileStream>
struct BufferedFile {
    // Declared before the stream so that it is destroyed after it: closing an output stream still
    // flushes through this memory.
    std::unique_ptr<char[]> buffer{new char[kStreamBufferSize]};
    FileStream stream;
    BufferedFile(const Filename& path, std::ios::openmode mode) {
        // The buffer goes in before the file is opened, because a standard library may ignore the
        // request on an open file. A failed open does not throw here, so users test is_open().
        stream.rdbuf()->pubsetbuf(buffer.get(), kStreamBufferSize);
        stream.open(platform::ResolvePath(path.GetText()), mode | std::ios::binary);
    }
};
using BufferedInput = BufferedFile<std::ifstream>;
using BufferedOutput = BufferedFile<std::ofstream>;

const char* BmpReadError(int code) {
    switch (code) {
    case BMP::kReadBadHeader:
        return "bad header";
    case BMP::kReadBadBitCount:
        return "not 8 or 24 bits a pixel";
    case BMP::kReadCompressed:
        return "compressed";
    case BMP::kReadNoMemory:
        return "out of memory";
    case BMP::kReadBadSize:
        return "bad size";
    case BMP::kReadTruncated:
        return "file too short";
    default:
        return "unknown error";
    }
}

void LogUnreadable(const Filename& path, const char* reason) {
    gDebugger << "Image file [" << path.GetText() << "] could not be read: " << reason << '\n'
              << std::flush;
    gDebugger.Flush();
}

} // namespace

ImageKind GetImageKind(const Filename& name) {
    String extension = name.GetExtension();
    extension.ToLower();
    if (extension == "bmp")
        return ImageKind::Bmp;
    if (extension == "tga")
        return ImageKind::Tga;
    if (extension == "rsb")
        return ImageKind::Rsb;
    return ImageKind::Unknown;
}

bool FindImageFile(const Filename& name, Filename& found) {
    if (gFileFinder && gFileFinder->Find(found, name))
        return true;
    // The finder may only know its search directories; a file that exists as named (relative
    // to the working directory) is taken too.
    if (!name.Exists())
        return false;
    found = name;
    return true;
}

Filename MakeImageCacheKey(const Filename& source) {
    // For example, wall.tga becomes TGAwall.tga, while wall.bmp stays as it is. The extension is
    // kept, so passing a Targa key in again would add the prefix twice.
    Filename key = source;
    if (GetImageKind(source) == ImageKind::Tga)
        key.SetBaseName(String("TGA") + source.GetBaseName());
    return key;
}

Filename MakeCacheFilePath(const Filename& key, const String& cacheDirectory) {
    Filename file = key;
    file.SetExtension("RSB");
    String path = cacheDirectory;
    const uint32_t length = path.Length();
    // A separator is added only when the directory lacks one, and not for an empty directory,
    // which would otherwise turn into a path from the root.
    if (length != 0 && path.GetText()[length - 1] != '\\' && path.GetText()[length - 1] != '/')
        path += "\\";
    return Filename(path + file.GetFileName());
}

bool ReadImageCache(const Filename& source, const String& cacheDirectory, ImageConverter& image) {
    Filename cacheName = MakeImageCacheKey(source);
    cacheName.SetExtension("RSB");
    Filename cache;
    // A cache file the finder knows wins over one in the cache directory. The extension is already
    // RSB here, and MakeCacheFilePath adds no prefix of its own, so the key is not altered again.
    if (!FindImageFile(cacheName, cache)) {
        cache = MakeCacheFilePath(cacheName, cacheDirectory);
        if (!cache.Exists())
            return false;
    }
    Filename found;
    // The age test applies only when the source can be found. Without a source the cached image is
    // used as it is.
    if (FindImageFile(source, found) && cache.IsOlderThan(found))
        return false;
    BufferedInput input(cache, std::ios::in);
    if (!input.stream.is_open())
        return false;
    if (!image.ReadRSB(input.stream)) {
        LogUnreadable(cache, "bad or short cache file");
        return false;
    }
    return true;
}

bool WriteImageCache(const Filename& source, const String& cacheDirectory,
                     const ImageConverter& image) {
    if (!platform::IsDirectory(cacheDirectory.GetText()))
        platform::CreateDirectory(cacheDirectory.GetText());
    const Filename path = MakeCacheFilePath(MakeImageCacheKey(source), cacheDirectory);
    bool written = false;
    {
        // The inner scope closes the file before the deletion below, since Windows does not
        // normally delete a file that is still open.
        BufferedOutput output(path, std::ios::out | std::ios::trunc);
        if (output.stream.is_open()) {
            written = image.WriteRSB(output.stream);
            output.stream.flush();
            // Tested after the flush, so that an error in writing out the last buffered bytes also
            // counts as a failed write.
            written = written && output.stream.good();
        }
    }
    if (!written)
        platform::DeleteFile(path.GetText());
    return written;
}

bool DecodeImageFile(const Filename& path, ImageKind kind, bool paletteFlag,
                     ImageConverter& image) {
    BufferedInput input(path, std::ios::in);
    if (!input.stream.is_open()) {
        LogUnreadable(path, "cannot open");
        return false;
    }
    // The kind passed in picks the decoder, not the extension of the path. Rsb and Unknown fall
    // through to the log line at the end.
    if (kind == ImageKind::Bmp) {
        BMP bmp;
        const int code = bmp.Read(input.stream);
        if (code != BMP::kReadOk) {
            LogUnreadable(path, BmpReadError(code));
            return false;
        }
        if (!image.FromBMP(bmp, paletteFlag)) {
            LogUnreadable(path, "out of memory");
            return false;
        }
        return true;
    }
    if (kind == ImageKind::Tga) {
        TGA tga;
        if (!tga.Read(input.stream)) {
            LogUnreadable(path, "not a complete 32-bit true-colour Targa image");
            return false;
        }
        if (!image.FromTGA(tga, paletteFlag)) {
            LogUnreadable(path, "out of memory");
            return false;
        }
        return true;
    }
    LogUnreadable(path, "no decoder for this kind of file");
    return false;
}
