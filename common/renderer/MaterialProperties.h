#pragma once
// The per-texture settings that a texture-list block declares, found again by the texture's
// base name whenever the texture is loaded, converted or bound.

#include "foundation/DynamicArray.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"

#include <cstdint>

struct MaterialProperties {
    std::uint8_t mLightR = 255, mLightG = 255, mLightB = 255;
    std::uint8_t mHasColorKey = 0;
    std::uint8_t mColorKeyR = 255, mColorKeyG = 255, mColorKeyB = 255;
    std::uint8_t mFlip = 1;
    std::uint8_t mBlow = 1;
    std::uint8_t mTransparent = 0;
    std::uint8_t mTransparency = 55;
    float mIlluminate = 0.0f;
    std::int32_t mTextureFormatIndex = -1; // -1: the current texture format
    std::int32_t mMipLevels = 0;
    std::uint8_t mScrolling = 0;
    std::int32_t mScrollMode = 0;
    float mScrollU = 0.0f, mScrollV = 0.0f;
    std::uint8_t mAnimated = 0;
    float mFrameTime = 0.5f;
    std::int32_t mAnimationMode = 0; // 1: back and forth, else loop
    DynamicArray<String> mFrameNames{1};
    std::uint8_t mFlag = 0;
};

// Records by texture base name. Keys are lower case and lookups lower-case the name, so
// "Bitmaps\Grass.BMP" finds the block written for grass.bmp; the first declaration wins.
class MaterialPropertiesManager : public Mapping<String, MaterialProperties> {
public:
    void AddProperties(const String& baseName, const MaterialProperties& properties);
    // Looks up the base name of a file name, whatever its directory, extension and case.
    bool FindProperties(const String& fileName, MaterialProperties& out) const;
};

// The lower-cased base name (no directory, no extension): the key of textures, bitmaps and
// texture-list blocks.
String TextureKey(const String& fileName);
