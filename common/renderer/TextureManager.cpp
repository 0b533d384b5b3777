/*
 * Creates textures by name, keeps them in a keyed list and loads them again when the texture
 * format changes. A load goes from an image to a system-memory surface, then to a device texture
 * whose pixel format, size and mip levels follow that surface, and last to a handle that materials
 * use. Properties from the texture lists steer the colour key, format, mip levels and animation on
 * the way. When textures do not fit in video memory, the whole set is released and loaded again at
 * a larger shrink factor. Inner steps raise RendererError, and the outer calls log it and report
 * failure.
 */
#include "common/renderer/TextureManager.h"

#include "common/renderer/AnimatedTexture.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/MaterialProperties.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/Texture.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/DirectDraw.h"

using namespace platform;

namespace {

// A colour name rather than a file: LoadImageForTexture builds it as a single pixel, so the
// fallback needs no image on disk.
const char* const kMissingTexture = "Color_255_0_0";

// Line numbers of the error records, as the renderer's logs name them.
enum : std::int32_t {
    kLoadSurfaceLine = 107,
    kCreateFromSurfaceLine = 127,
    kDescriptionLine = 134,
    kLoadTextureSurfaceLine = 153,
    kQuerySourceLine = 183,
    kSourceDescriptionLine = 195,
    kCreateSurfaceLine = 242,
    kColorKeyLine = 255,
    kCreatePaletteLine = 282,
    kSetPaletteLine = 288,
    kQueryTextureLine = 298,
    kCreateFromSurfaceRethrowLine = 324,
    kLoadAllTexturesLine = 624,
};

void ThrowOnFailure(std::int32_t line, const char* text, HResult result) {
    if (Failed(result))
        ThrowRendererError(line, text, result);
}

bool DeviceReady() {
    return gRenderer.mDevice && gRenderer.IsDeviceReady();
}

// The size rules the current device puts on textures.
SurfaceSizeRules DeviceTextureRules(int shrink) {
    // Without a current device only the shrink factor is set, and the other rules keep their
    // defaults.
    SurfaceSizeRules rules;
    rules.shrink = shrink;
    if (const DeviceRecord* device = gRenderer.GetCurrentDevice()) {
        const DeviceDesc& desc = device->mDesc;
        rules.minWidth = static_cast<int>(desc.minTextureWidth);
        rules.maxWidth = static_cast<int>(desc.maxTextureWidth);
        rules.minHeight = static_cast<int>(desc.minTextureHeight);
        rules.maxHeight = static_cast<int>(desc.maxTextureHeight);
        rules.powerOfTwo = (desc.triCaps.textureCaps & D3DPTEXTURECAPS_POW2) != 0;
        rules.square = (desc.triCaps.textureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
    }
    return rules;
}

std::uint32_t FreeTextureMemory() {
    std::uint32_t total = 0, free = 0;
    // A failed query reads as no free memory.
    if (!gRenderer.GetAvailableVidMem(total, free, DDSCAPS_TEXTURE))
        return 0;
    return free;
}

} // namespace

TextureManager::~TextureManager() {
    ReleaseAll();
}

bool TextureManager::FindProperties(const String& fileName, MaterialProperties& out) const {
    // Also false while there is no material manager; callers then load the texture as one without
    // properties.
    return gRenderer.mMaterialManager &&
           gRenderer.mMaterialManager->GetProperties().FindProperties(fileName, out);
}

const PixelFormat* TextureManager::GetCurrentFormat() const {
    // Null means that no format has been chosen, and LoadImageForTexture then uses RGB 5-6-5.
    if (mCurrentFormat < 0 || mCurrentFormat >= mFormats.mCount)
        return nullptr;
    return &mFormats.mFormats[mCurrentFormat].mDesc.pixelFormat;
}

int TextureManager::FindTextureFormat(bool palettised, int red, int green, int blue,
                                      int alpha) const {
    for (int i = 0; i < mFormats.mCount && i < kMaxTextureFormats; ++i) {
        const TextureFormat& f = mFormats.mFormats[i];
        // All four bit counts and the palettised flag must match exactly, and the first match in
        // table order wins. -1 is also what a texture record holds when it asks for no usable
        // format.
        if ((f.mPalettized != 0) == palettised && f.mRedBits == red && f.mGreenBits == green &&
            f.mBlueBits == blue && f.mAlphaBits == alpha)
            return i;
    }
    return -1;
}

bool TextureManager::SetTextureFormat(int choice) {
    // The first matching format is switched to at once, so the result is that of the reload and
    // not just of the search. A choice outside 0 to 5 leaves the current format alone.
    for (int i = 0; i < mFormats.mCount && i < kMaxTextureFormats; ++i) {
        const TextureFormat& f = mFormats.mFormats[i];
        bool match = false;
        switch (choice) {
        case 0:
            match = f.mPalettized && f.mPaletteBits == 4;
            break;
        case 1:
            match = f.mPalettized && f.mPaletteBits == 8;
            break;
        case 2:
            match = !f.mPalettized && f.mRedBits == 5 && f.mGreenBits == 6 && f.mBlueBits == 5;
            break;
        case 3:
            match = !f.mPalettized && f.mRedBits == 5 && f.mGreenBits == 5 && f.mBlueBits == 5;
            break;
        case 4:
            match = !f.mPalettized && f.mRedBits == 4 && f.mGreenBits == 4 && f.mBlueBits == 4 &&
                    f.mAlphaBits == 4;
            break;
        case 5:
            match = !f.mPalettized && f.mRedBits == 5 && f.mGreenBits == 5 && f.mBlueBits == 5 &&
                    f.mAlphaBits == 1;
            break;
        default:
            return false;
        }
        if (match)
            return ChangeTextureFormats(i);
    }
    return false;
}

bool TextureManager::EnumerateTextureFormats() {
    // The current description points into this table, so index and pointer are reset along with
    // it. If the enumeration fails, no format is left selected.
    mFormats = TextureFormatTable{};
    mCurrentFormat = -1;
    mCurrentFormatDesc = nullptr;
    if (!gRenderer.mDevice ||
        Failed(gRenderer.mDevice->EnumTextureFormats(TextureFormatCallback, &mFormats)))
        return false;
    // The call succeeds even if no entry was chosen; the index then stays at -1.
    if (mFormats.mChosen >= 0 && mFormats.mChosen < mFormats.mCount) {
        mCurrentFormat = mFormats.mChosen;
        mCurrentFormatDesc = &mFormats.mFormats[mCurrentFormat].mDesc;
    }
    return true;
}

bool TextureManager::ChangeTextureFormats(int index) {
    if (index < 0 || index >= mFormats.mCount)
        return false;
    // Held at 0 while the textures have no surfaces, and set back to 1 only after every step of
    // the reload has gone through without an error.
    gRenderer.mStarted = 0;
    ReleaseTextureSurfaces();
    mCurrentFormat = index;
    mCurrentFormatDesc = &mFormats.mFormats[index].mDesc;
    try {
        LoadAllTextures();
    } catch (const RendererError& error) {
        error.Log("TextureManager::ChangeTextureFormats() failed during ");
        return false;
    }
    gRenderer.mStarted = 1;
    return true;
}

Texture* TextureManager::GetTexture(const Filename& name, bool forceNew) {
    // The key is made from the requested name before loading, because loading may change the
    // texture's own file name.
    const String key = TextureKey(name);
    Texture* texture = nullptr;
    if (!forceNew && Find(key, texture))
        return texture;
    MaterialProperties properties;
    AnimatedTexture* animated = nullptr;
    // The object's type is fixed here from its properties, since only an AnimatedTexture can hold
    // frames.
    if (FindProperties(name, properties) && properties.mAnimated) {
        animated = new AnimatedTexture;
        texture = animated;
    } else {
        texture = new Texture;
    }
    texture->mFileName = name;
    try {
        // Without a ready device the texture is still listed under its name, just without a
        // surface; LoadAllTextures can fill it in later.
        if (DeviceReady()) {
            bool inVideoMemory = false;
            LoadTextureSurface(texture, inVideoMemory, mShrink);
            // On a hardware device a texture that landed outside video memory gives up its
            // surfaces, but it stays in the list and is still returned, without a handle.
            if (!inVideoMemory && gRenderer.IsHardwareDevice())
                texture->ReleaseTexture();
            else
                texture->GetHandle();
        }
    } catch (const RendererError& error) {
        error.Log("TextureManager::GetTexture() failed during ");
        // It has not been added to either list yet, so deleting it leaves no pointer to it there.
        delete texture;
        return nullptr;
    }
    if (animated)
        mAnimated.Append(animated);
    Add(key, texture);
    return texture;
}

void TextureManager::LoadTextureSurface(Texture* texture, bool& inVideoMemory, int shrink) {
    try {
        inVideoMemory = false;
        const std::uint32_t freeBefore = FreeTextureMemory();
        texture->ReleaseTexture();
        MaterialProperties properties;
        // Both the object and its current properties must say animated; otherwise only a single
        // image is loaded.
        auto* animated = dynamic_cast<AnimatedTexture*>(texture);
        const bool isAnimated =
            animated && FindProperties(texture->mFileName, properties) && properties.mAnimated;

        Surface source;
        LoadSurfaceForTexture(source, texture->mFileName, shrink);
        if (!source.IsValid())
            ThrowRendererError(kLoadSurfaceLine, "LoadSurface()", 0);
        // After a fallback this is the missing-texture name. The list key was made earlier from
        // the requested name, so lookups still find the texture.
        texture->mFileName = source.mFileName;
        const bool created = isAnimated ? LoadAnimatedTexture(animated, source, shrink)
                                        : CreateTextureFromSurface(texture, source);
        // False means the device refused the copy; it is raised here as an error with result 0.
        if (!created)
            ThrowRendererError(kCreateFromSurfaceLine, "CreateTextureFromSurface()", 0);
        if (!texture->GetSurfaceDesc())
            ThrowRendererError(kDescriptionLine, "GetSurfaceDesc()", 0);
        // Read from the finished surface's description, since this flag decides whether callers
        // keep the texture or retry smaller.
        inVideoMemory = (texture->mDesc.caps.caps & DDSCAPS_VIDEOMEMORY) != 0;
        texture->mVideoMemoryUsed = freeBefore - FreeTextureMemory();
    } catch (const RendererError& error) {
        // Raised again under this function's name with the inner result code, so the caller's log
        // shows where the load stopped while the cause is kept.
        ThrowRendererError(kLoadTextureSurfaceLine, "TextureManager::LoadTextureSurface()",
                           error.mResult);
    }
}

bool TextureManager::LoadImageForTexture(Surface& surface, const Filename& name, int shrink,
                                         const MaterialProperties* properties) {
    int r = 0, g = 0, b = 0;
    const PixelFormat* current = GetCurrentFormat();
    const PixelFormat format = current ? *current : MakeRgb565Format();
    if (ParseColorName(name.GetText(), r, g, b)) {
        // The pixel is stored blue first. The default size rules are passed here, so neither the
        // shrink factor nor the device limits from DeviceTextureRules apply to a colour texture.
        const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(r)};
        return surface.LoadFromPixels(pixel, 3, 1, 1, format, DDSCAPS_SYSTEMMEMORY,
                                      SurfaceSizeRules{});
    }
    SurfaceLoadOptions options;
    options.caps = DDSCAPS_SYSTEMMEMORY;
    PixelFormat chosen = format;
    // A format named in the texture's own properties replaces the current one. The range check
    // covers -1 and any index beyond the present table.
    if (properties && properties->mTextureFormatIndex >= 0 &&
        properties->mTextureFormatIndex < mFormats.mCount)
        chosen = mFormats.mFormats[properties->mTextureFormatIndex].mDesc.pixelFormat;
    options.format = &chosen;
    options.paletteFlag = 1;
    options.size = DeviceTextureRules(shrink);
    options.mipLevels = properties ? properties->mMipLevels : 0;
    options.createNew = true;
    return surface.LoadImage(name, options);
}

void TextureManager::LoadSurfaceForTexture(Surface& surface, const Filename& name, int shrink) {
    surface.mFileName = name;
    MaterialProperties found;
    // The pointer refers to the local record and is null when there are no properties, so it must
    // not be kept after this call.
    const MaterialProperties* properties = FindProperties(name, found) ? &found : nullptr;
    // The key is known before loading, so that shrinking keeps keyed pixels keyed.
    int keyR = 0, keyG = 0, keyB = 0;
    // Transparency alone is enough to key a texture. An entry with "transparent 128" but no
    // "colorkey" leaves the key at 0, 0, 0, so black becomes the keyed colour.
    const bool keyed = properties && (properties->mHasColorKey || properties->mTransparent);
    if (properties && properties->mHasColorKey) {
        keyR = properties->mColorKeyR;
        keyG = properties->mColorKeyG;
        keyB = properties->mColorKeyB;
    }
    surface.mHasColorKey = keyed ? 1 : 0;
    surface.mTransparentColor = Color(keyR, keyG, keyB, 255);

    if (!LoadImageForTexture(surface, name, shrink, properties)) {
        // A texture that cannot be loaded shows as plain red; that is tried once.
        surface.mFileName = kMissingTexture;
        // Null properties keep the original texture's format and mip settings off the fallback. If
        // this fails as well, the surface stays without an image, which LoadTextureSurface detects
        // through IsValid.
        if (!LoadImageForTexture(surface, surface.mFileName, shrink, nullptr))
            return;
    }
    if (keyed)
        surface.SetTransparentColor(keyR, keyG, keyB, 255);
    if (properties && properties->mMipLevels > 0)
        surface.mMipMapped = 1;
}

bool TextureManager::CreateTextureFromSurface(Texture* texture, Surface& source) {
    // Both are declared outside the try block so that the handler can release whatever had been
    // obtained when an error was raised.
    DrawSurface* sourceTexture = nullptr;
    DrawPalette* palette = nullptr;
    try {
        ThrowOnFailure(kQuerySourceLine, "QueryInterface()",
                       source.mSurface ? source.mSurface->QueryInterface(&sourceTexture)
                                       : DDERR_INVALIDOBJECT);
        if (!source.GetSurfaceDesc())
            ThrowRendererError(kSourceDescriptionLine, "renderer.GetSurfaceDesc()", 0);

        SurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        // ALLOCONLOAD leaves the memory unallocated until Load copies the pixels in, which is why
        // the description is read again after the copy. Hardware devices ask for video memory,
        // others for system memory.
        desc.caps.caps =
            DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD |
            (gRenderer.IsHardwareDevice() ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
        desc.width = source.mDesc.width;
        desc.height = source.mDesc.height;
        desc.pixelFormat = source.mDesc.pixelFormat;
        MaterialProperties properties;
        // Mip levels need both a request in the properties and a source that really has them; the
        // count then comes from the source, so that the two chains match for the copy.
        if (FindProperties(source.mFileName, properties) && properties.mMipLevels > 0 &&
            source.mDesc.mipMapCount > 0) {
            desc.flags |= DDSD_MIPMAPCOUNT;
            desc.caps.caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.mipMapCount = source.mDesc.mipMapCount;
        }
        // The last result is used only if it is a failure code; otherwise a generic failure stands
        // in, so the error never carries a success code.
        if (!texture->CreateSurface(desc))
            ThrowRendererError(kCreateSurfaceLine, "renderer.CreateSurface()",
                               Failed(gRenderer.mLastResult) ? gRenderer.mLastResult
                                                             : DDERR_GENERIC);
        // The key is copied from the source surface, where it is already expressed in the shared
        // pixel format. A source marked as keyed but holding no key raises an error.
        if (source.mHasColorKey) {
            ColorKey key;
            HResult result = source.mSurface3 ? source.mSurface3->GetColorKey(DDCKEY_SRCBLT, &key)
                                              : DDERR_NOCOLORKEY;
            if (Succeeded(result))
                result = texture->mSurface3->SetColorKey(DDCKEY_SRCBLT, &key);
            ThrowOnFailure(kColorKeyLine, "renderer.CreateSurface()", result);
            texture->mHasColorKey = 1;
        }
        const PixelFormatInfo info = Surface::GetPixelFormatInfo(source.mDesc.pixelFormat);
        if (info.palettised) {
            PaletteEntry entries[256] = {};
            DirectDraw* directDraw =
                gRenderer.mDirectDraw2 ? gRenderer.mDirectDraw2 : gRenderer.mDirectDraw;
            ThrowOnFailure(kCreatePaletteLine, "mDirectDraw->CreatePalette()",
                           directDraw
                               ? directDraw->CreatePalette(info.paletteCaps, entries, &palette)
                               : DDERR_INVALIDOBJECT);
            ThrowOnFailure(kSetPaletteLine, "Surface->SetPalette()",
                           texture->mSurface->SetPalette(palette));
            // SetPalette gave the surface its own reference, so this one can go. Clearing the
            // pointer keeps the error handler from releasing it a second time.
            palette->Release();
            palette = nullptr;
        }
        ThrowOnFailure(kQueryTextureLine, "QueryInterface()",
                       texture->mSurface->QueryInterface(&texture->mTexture));
        // A refused copy is reported as false rather than raised, so the source interface has to
        // be released on this path too.
        if (!texture->Load(sourceTexture)) {
            sourceTexture->Release();
            return false;
        }
        texture->mKeyedPercent = source.mKeyedPercent;
        texture->mHasColorKey = source.mHasColorKey;
        texture->mHasAlpha = source.mHasAlpha;
        texture->mMipMapped = source.mMipMapped;
        texture->mTransparentColor = source.mTransparentColor;
        sourceTexture->Release();
        texture->GetSurfaceDesc();
        return true;
    } catch (const RendererError& error) {
        error.Log("TextureManager::CreateTextureFromSurface() failed during ");
        // Only the references held locally are dropped here. What the texture has already taken
        // stays with it until its own ReleaseTexture.
        if (sourceTexture)
            sourceTexture->Release();
        if (palette)
            palette->Release();
        ThrowRendererError(kCreateFromSurfaceRethrowLine,
                           "TextureManager::CreateTextureFromSurface()", error.mResult);
    }
}

bool TextureManager::LoadAnimatedTexture(AnimatedTexture* texture, Surface& first, int shrink) {
    // Frames from an earlier load go first, so that the new ones are numbered from 0.
    texture->ReleaseFrames();
    if (!CreateTextureFromSurface(texture, first))
        return false;
    MaterialProperties properties;
    if (FindProperties(texture->mFileName, properties)) {
        texture->mFrameTime = properties.mFrameTime;
        // Any mode other than 1 is stored as 0.
        texture->mMode = properties.mAnimationMode == 1 ? 1 : 0;
    }
    texture->AddFrame(first.mSurface, nullptr); // a reference of its own: `first` goes away
    const Filename& own = texture->mFileName;
    for (int i = 0; i < properties.mFrameNames.GetCount(); ++i) {
        // The list gives only frame names; directory and drive come from the texture itself, so
        // the frames are looked for beside the first image.
        Filename frameName = properties.mFrameNames[i];
        frameName.SetDirectory(own.GetDirectory());
        frameName.SetDrive(own.GetDrive());
        auto* frame = new Surface;
        // A frame that cannot be loaded goes through the same red fallback as any texture, so one
        // missing image need not stop the animation from loading.
        LoadSurfaceForTexture(*frame, frameName, shrink);
        texture->AddFrame(frame->mSurface, frame);
        if (frame->mSurface)
            texture->Load(frame->mSurface);
    }
    // Every frame went through the texture; show the first again so the index matches.
    if (texture->GetFrameCount() > 1)
        texture->Load(texture->mFrameTextures[0]);
    texture->mFrame = 0;
    texture->mClock = 0.0f;
    return true;
}

bool TextureManager::LoadAllTexturesPass(int shrink) {
    if (!DeviceReady()) {
        // With no usable device the list is emptied, and true tells LoadAllTextures that there is
        // nothing left to retry.
        ReleaseAll();
        return true;
    }
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        Texture* texture = GetAt(it)->mValue;
        bool inVideoMemory = false;
        LoadTextureSurface(texture, inVideoMemory, shrink);
        // One texture that misses video memory ends the pass, because the caller will load the
        // whole set again at a smaller size.
        if (!inVideoMemory && gRenderer.IsHardwareDevice())
            return false;
        texture->GetHandle();
        // Every material that draws with the texture learns its new handle.
        if (gRenderer.mMaterialManager)
            gRenderer.mMaterialManager->RefreshTextureHandle(*texture);
    }
    return true;
}

void TextureManager::LoadAllTextures() {
    try {
        // The shrink factor doubles with each pass, 1, 2, 4 and so on, until everything fits or
        // kMaxTextureShrink has been tried. All textures share the factor of the pass.
        for (int shrink = 1;; shrink *= 2) {
            if (LoadAllTexturesPass(shrink))
                return;
            if (shrink >= kMaxTextureShrink) {
                // Left in system memory: slow, but every texture still shows.
                LogLine("TextureManager::LoadAllTextures() : textures do not fit in video memory");
                // GetHandle raises an error for a texture without an interface, hence the check.
                for (Iterator it = Begin(); !it.IsAtEnd(); ++it)
                    if (GetAt(it)->mValue->mTexture)
                        GetAt(it)->mValue->GetHandle();
                return;
            }
            // Frees the surfaces of the failed pass before the next one starts; the list entries
            // and file names it needs are kept.
            ReleaseTextureSurfaces();
        }
    } catch (const RendererError& error) {
        error.Log("TextureManager::LoadAllTextures() failed during ");
        ThrowRendererError(kLoadAllTexturesLine, "LoadAllTextures()", error.mResult);
    }
}

void TextureManager::ReleaseAll() {
    DeleteAll();
    // These pointers refer to textures that the list has just deleted, so both must be emptied
    // together or the next animation update would use dead objects.
    mAnimated.SetSize(0);
}

void TextureManager::ReleaseTextureSurfaces() {
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        Texture* texture = GetAt(it)->mValue;
        // Frames hold surfaces of their own, which ReleaseTexture alone would not be asked to
        // free.
        if (auto* animated = dynamic_cast<AnimatedTexture*>(texture))
            animated->ReleaseFrames();
        texture->ReleaseTexture();
    }
}

bool TextureManager::ReloadTexture(Texture* texture) {
    if (!texture || !texture->mTexture)
        return false;
    Surface source;
    // Loaded at full size first to learn the source width. If that is 256 and the texture is 64
    // wide, the image is loaded again with a shrink of 256 / 64 = 4.
    LoadSurfaceForTexture(source, texture->mFileName, 1);
    // A texture loaded at a reduced size is reloaded at that size.
    if (source.IsValid() && texture->Width() > 0 && source.Width() > texture->Width())
        LoadSurfaceForTexture(source, texture->mFileName, source.Width() / texture->Width());
    DrawSurface* sourceTexture = nullptr;
    if (!source.IsValid() || Failed(source.mSurface->QueryInterface(&sourceTexture)))
        return false; // "Failed to obtain D3D texture interface for a source texture."
    bool loaded = false;
    try {
        // The pixels go into the existing texture, so its handle is left as it was and materials
        // need no update.
        loaded = texture->Load(sourceTexture);
    } catch (const RendererError&) {
        loaded = false; // "Could not load a source texture into a destination texture."
    }
    sourceTexture->Release();
    return loaded;
}

void TextureManager::UpdateAnimatedTextures(float elapsedSeconds) {
    for (int i = 0; i < mAnimated.GetCount(); ++i) {
        // Caught for each texture separately, so one that fails to advance is logged and the rest
        // still move on.
        try {
            mAnimated[i]->Advance(elapsedSeconds);
        } catch (const RendererError& error) {
            error.Log("AnimatedTexture::Advance() failed during ");
        }
    }
}
