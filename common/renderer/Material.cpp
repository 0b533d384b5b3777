/*
 * Keeps a material's colours, power, ramp size and texture handle in a local record and passes it
 * to Direct3D on request. The setters change the record alone; Update sends it. Create and Release
 * both reset the record, so values have to be set after Create and followed by Update.
 */
#include "common/renderer/Material.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Texture.h"
#include "platform/graphics/Direct3D.h"

#include <algorithm>

namespace {

constexpr float kByteScale = 0.003921569f; // 1/255

platform::ColorValue ToColorValue(int r, int g, int b, int a) {
    return {r * kByteScale, g * kByteScale, b * kByteScale, a * kByteScale};
}

std::uint32_t ToByte(float value) {
    // Truncates instead of rounding: 0.5 * 255 = 127.5 gives 127. The clamp keeps an out-of-range
    // component from spilling into its neighbours when GetDiffuseARGB packs the bytes.
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value * 255.0f), 0, 255));
}

} // namespace

Material::Material() {
    mDesc.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    mDesc.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
}

Material::~Material() {
    // Several materials can share a texture, whose back pointer names just one of them. It is
    // cleared only if it names this one, so another material's link survives.
    if (mTexture && mTexture->mMaterial == this)
        mTexture->mMaterial = nullptr; // the texture outlives its binding material
    Release();
}

bool Material::Create() {
    // Drops any Direct3D material already held, so a repeated Create does not leak it.
    Release();
    mDesc = platform::MaterialDesc{};
    mDesc.rampSize = 1;
    if (!gRenderer.mDirect3D || platform::Failed(gRenderer.mDirect3D->CreateMaterial(&mMaterial)) ||
        !mMaterial)
        return false;
    return platform::Succeeded(mMaterial->GetHandle(gRenderer.mDevice, &mHandle));
}

void Material::SetDiffuse(int r, int g, int b, int a) {
    mDesc.diffuse = ToColorValue(r, g, b, a);
}
void Material::SetAmbient(int r, int g, int b, int a) {
    mDesc.ambient = ToColorValue(r, g, b, a);
}
void Material::SetSpecular(int r, int g, int b, int a) {
    mDesc.specular = ToColorValue(r, g, b, a);
}

void Material::GetDiffuse(float& r, float& g, float& b, float& a) const {
    r = mDesc.diffuse.r;
    g = mDesc.diffuse.g;
    b = mDesc.diffuse.b;
    a = mDesc.diffuse.a;
}

void Material::GetAmbient(float& r, float& g, float& b, float& a) const {
    r = mDesc.ambient.r;
    g = mDesc.ambient.g;
    b = mDesc.ambient.b;
    a = mDesc.ambient.a;
}

void Material::GetDiffuseARGB(std::uint32_t& argb) const {
    argb = ToByte(mDesc.diffuse.a) << 24 | ToByte(mDesc.diffuse.r) << 16 |
           ToByte(mDesc.diffuse.g) << 8 | ToByte(mDesc.diffuse.b);
}

bool Material::Update() {
    return mMaterial && platform::Succeeded(mMaterial->SetMaterial(&mDesc));
}

void Material::Release() {
    if (mMaterial)
        mMaterial->Release();
    // Clearing the pointer makes a second Release harmless, as when the destructor runs after an
    // explicit one.
    mMaterial = nullptr;
    mHandle = 0;
    mDesc = platform::MaterialDesc{};
    mDesc.size = 0;
}
