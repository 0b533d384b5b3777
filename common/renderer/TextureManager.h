#pragma once
// Owns every texture by name, keeps the device's table of texture formats and the current one,
// reloads all textures when the device or format changes (shrinking them all while video memory
// runs short) and advances the animated textures.

#include "common/renderer/RendererEnumeration.h"
#include "foundation/DynamicArray.h"
#include "foundation/Filename.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"
#include "platform/graphics/DrawTypes.h"

#include <cstdint>

class AnimatedTexture;
class Surface;
class Texture;
struct MaterialProperties;

// Halving stops here: a texture shrunk this far fits anywhere, and the divisor cannot overflow.
constexpr int kMaxTextureShrink = 1024;

class TextureManager : public Mapping<String, Texture*> {
public:
    TextureManager() = default;
    ~TextureManager() override;

    // The texture under the lower-cased base name, created and loaded on first use (or always
    // with forceNew); null after a logged failure.
    Texture* GetTexture(const Filename& name, bool forceNew = false);
    // These raise RendererError when a graphics call fails; the two bool ones answer false
    // for a copy the device refused (the caller may retry smaller).
    void LoadTextureSurface(Texture* texture, bool& inVideoMemory, int shrink);
    bool CreateTextureFromSurface(Texture* texture, Surface& source);
    bool LoadAnimatedTexture(AnimatedTexture* texture, Surface& first, int shrink);
    void LoadAllTextures();
    // Loads a file, or the solid colour a "Color..." name gives, into a system-memory surface
    // with the texture's settings; a file that cannot be loaded becomes plain red.
    void LoadSurfaceForTexture(Surface& surface, const Filename& name, int shrink);

    void ReleaseAll();
    void ReleaseTextureSurfaces();
    bool ReloadTexture(Texture* texture);

    bool EnumerateTextureFormats();
    bool ChangeTextureFormats(int index);
    bool SetTextureFormat(int choice);
    // Index of the first format that matches all five, or -1.
    int FindTextureFormat(bool palettised, int red, int green, int blue, int alpha) const;
    // The current texture format, or null before the formats are known.
    const platform::PixelFormat* GetCurrentFormat() const;

    void UpdateAnimatedTextures(float elapsedSeconds);

    TextureFormatTable mFormats;
    std::int32_t mCurrentFormat = -1;
    platform::SurfaceDesc* mCurrentFormatDesc = nullptr;
    std::int32_t mShrink = 1;
    DynamicArray<AnimatedTexture*> mAnimated{5};
    std::uint8_t mAnimatedBusy = 0;

private:
    bool FindProperties(const String& fileName, MaterialProperties& out) const;
    bool LoadAllTexturesPass(int shrink);
    bool LoadImageForTexture(Surface& surface, const Filename& name, int shrink,
                             const MaterialProperties* properties);
};
