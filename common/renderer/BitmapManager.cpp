/*
 * Pictures are cached by base name and loaded in the back buffer's pixel format. Get creates an
 * entry on a miss, and Release removes one by its surface pointer. ReleaseSurfaces and ReloadAll
 * work on the Surface objects in place, so pointers handed out by Get stay good across a device
 * rebuild.
 */
#include "common/renderer/BitmapManager.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "platform/graphics/PixelFormat.h"

namespace {

SurfaceLoadOptions BitmapLoadOptions(const platform::PixelFormat& format, bool videoMemory) {
    SurfaceLoadOptions options;
    // A renderer held to system memory adds that itself, and both at once are refused.
    options.caps = videoMemory && !gRenderer.mSystemMemory ? platform::DDSCAPS_VIDEOMEMORY
                                                           : platform::DDSCAPS_SYSTEMMEMORY;
    // The options hold only a pointer, so the caller's format must outlive their use; both callers
    // keep it in a local variable.
    options.format = &format;
    options.paletteFlag = 0;
    options.createNew = true;
    return options;
}

platform::PixelFormat BackBufferFormat() {
    return gRenderer.mBackBuffer && gRenderer.mBackBuffer->IsValid()
               ? gRenderer.mBackBuffer->mDesc.pixelFormat
               : platform::MakeRgb565Format();
}

} // namespace

BitmapManager::~BitmapManager() {
    ReleaseAll();
}

Surface* BitmapManager::Get(const Filename& name, bool videoMemory) {
    const String key = name.GetBaseName();
    Surface* surface = nullptr;
    // A hit returns the picture as it was first loaded, so videoMemory has no effect on it.
    if (Find(key, surface))
        return surface;
    surface = new Surface;
    const platform::PixelFormat format = BackBufferFormat();
    if (!surface->LoadImage(name, BitmapLoadOptions(format, videoMemory)))
        surface->mFileName = name; // so that a later reload tries the file again
    // Failed loads are stored too, so later requests get the same empty surface without another
    // try at the file.
    Add(key, surface);
    return surface;
}

bool BitmapManager::Release(Surface* surface) {
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        if (GetAt(it)->mValue == surface) {
            // The function returns straight after the removal, so the iterator is not used again.
            RemoveAt(it);
            delete surface;
            return true;
        }
    }
    return false;
}

void BitmapManager::ReleaseAll() {
    DeleteAll();
}

void BitmapManager::ReleaseSurfaces() {
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it)
        GetAt(it)->mValue->ReleaseSurface();
}

// One picture that fails to load does not stop the others, and the result is 1 either way.
int BitmapManager::ReloadAll() {
    const platform::PixelFormat format = BackBufferFormat();
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        Surface* surface = GetAt(it)->mValue;
        // The colour key lives on the display surface, so a keyed picture is keyed again.
        const bool keyed = surface->mHasColorKey != 0;
        // Key and name are copied out before LoadImage works on the surface that holds them.
        const Color key = surface->mTransparentColor;
        const Filename name = surface->mFileName;
        if (surface->LoadImage(name, BitmapLoadOptions(format, false)) && keyed)
            surface->SetTransparentColor(key.GetRed(), key.GetGreen(), key.GetBlue(),
                                         key.GetAlpha());
    }
    return 1;
}
