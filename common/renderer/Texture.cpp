/*
 * Ties a surface to its Direct3D texture interface and handle, and turns failed calls into
 * renderer errors. Load copies pixels in, GetHandle then fetches the handle that materials draw
 * with, and ReleaseTexture undoes both.
 */
#include "common/renderer/Texture.h"

#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "foundation/Debugger.h"

namespace {
constexpr std::int32_t kGetHandleLine = 94;
constexpr std::int32_t kLoadLine = 71;
// The one load failure that callers handle themselves.
constexpr platform::HResult kLoadRefused = 0x8876023Fu;
} // namespace

Texture::~Texture() {
    // The material may have been given another texture since, so its pointer is cleared only while
    // it still names this one.
    if (mMaterial && mMaterial->mTexture == this)
        mMaterial->mTexture = nullptr;
    // Other materials of the same base name may draw with it too.
    if (gRenderer.mMaterialManager)
        gRenderer.mMaterialManager->ForgetTexture(this);
    ReleaseTexture();
}

void Texture::GetHandle() {
    const platform::HResult result =
        mTexture ? mTexture->GetHandle(gRenderer.mDevice, &mHandle) : platform::DDERR_GENERIC;
    if (platform::Succeeded(result))
        return;
    // Cleared before raising, so a caller that catches the error finds no old handle here.
    mHandle = 0;
    gDebugger << "Texture [" << mFileName << "] failed in DetermineHandle" << '\n' << std::flush;
    gDebugger.Flush();
    ThrowRendererError(kGetHandleLine, "GetHandle()", result);
}

bool Texture::Load(platform::DrawSurface* source) {
    // A missing interface counts as a real failure and raises; it does not return false.
    const platform::HResult result =
        mTexture ? mTexture->Load(source) : platform::DDERR_INVALIDOBJECT;
    if (result == kLoadRefused)
        return false;
    if (platform::Failed(result))
        ThrowRendererError(kLoadLine, "Load()", result);
    return true;
}

void Texture::ReleaseTexture() {
    if (mTexture)
        mTexture->Release();
    mTexture = nullptr;
    mHandle = 0;
    ReleaseSurface();
}
