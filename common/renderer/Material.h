#pragma once
// A Direct3D material handed out by name: its colours, and optionally the texture it binds.

#include "foundation/Color.h"
#include "foundation/Filename.h"
#include "platform/graphics/D3DTypes.h"

#include <cstdint>

namespace platform {
class Material3D;
}
class Texture;

class Material {
public:
    Material();
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Creates the Direct3D material and takes its handle; false on failure.
    bool Create();
    void SetColor(int r, int g, int b, int a) { SetDiffuse(r, g, b, a); }
    void SetDiffuse(int r, int g, int b, int a);
    void SetAmbient(int r, int g, int b, int a);
    void SetSpecular(int r, int g, int b, int a);
    void GetDiffuse(float& r, float& g, float& b, float& a) const;
    void GetAmbient(float& r, float& g, float& b, float& a) const;
    void GetDiffuseARGB(std::uint32_t& argb) const;
    void SetPower(float power) { mDesc.power = power; }
    void SetRampSize(std::uint32_t size) { mDesc.rampSize = size; }
    void SetTextureHandle(platform::TextureHandle handle) { mDesc.texture = handle; }
    // Hands the record to the Direct3D material; false on failure.
    bool Update();
    void Release();

    platform::MaterialHandle GetHandle() const { return mHandle; }

    Texture* mTexture = nullptr; // not owned
    Filename mName;              // lower case
    platform::Material3D* mMaterial = nullptr;
    platform::MaterialHandle mHandle = 0;
    platform::MaterialDesc mDesc;
    Color mLightColor{0, 0, 0, 255};
    float mIlluminate = 0.0f;
    std::int32_t mAlpha = 255;
    std::int32_t mTwoSided = 0;
    std::int32_t mReserved = 0;
    std::int32_t mMaterialNumber = 0;
    float mKeyedPercent = 0.0f;
    std::uint8_t mMipMapped = 0;
};
