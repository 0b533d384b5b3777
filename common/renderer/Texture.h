#pragma once
// A surface that Direct3D maps onto triangles: pixels are loaded into a system-memory surface,
// then copied into a texture surface the device manages; its handle goes into the material
// that binds it.

#include "common/renderer/Surface.h"
#include "platform/graphics/D3DTypes.h"

#include <cstdint>

class Material;

class Texture : public Surface {
public:
    Texture() = default;
    ~Texture() override;

    // Takes the handle for the current device; raises RendererError on failure.
    void GetHandle();
    // Copies a source texture into this one. False only for a failed load the caller may retry
    // smaller; raises RendererError for any other failure.
    bool Load(platform::DrawSurface* source);
    // Releases the Direct3D texture and the surface; the texture stays with its file name.
    void ReleaseTexture();

    std::int32_t mUnused[3] = {};
    platform::DrawSurface* mTexture = nullptr; // the texture interface of the surface; owned
    platform::TextureHandle mHandle = 0;
    Material* mMaterial = nullptr; // the material that binds it; not owned
    std::int32_t mReserved = 0;
};
