// Every call the renderer makes into the texture, material, bitmap and font code.

#include "common/renderer/RendererManagers.h"

#include "common/renderer/BitmapManager.h"
#include "common/renderer/Font.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/RendererRelease.h"
#include "common/renderer/Texture.h"
#include "common/renderer/TextureManager.h"
#include "common/renderer/Viewport.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/DrawSurface.h"

TextureManager* NewTextureManager() {
    return new TextureManager();
}

// The managers are deleted here because their classes are complete in this file. Deleting through
// a mere forward declaration is undefined when the class has a destructor to run.
void DeleteTextureManager(TextureManager* manager) {
    delete manager;
}

MaterialManager* NewMaterialManager() {
    return new MaterialManager();
}

void DeleteMaterialManager(MaterialManager* manager) {
    delete manager;
}

BitmapManager* NewBitmapManager() {
    return new BitmapManager();
}

void DeleteBitmapManager(BitmapManager* manager) {
    delete manager;
}

void DeleteFonts(Mapping<String, Font*>* fonts) {
    if (!fonts)
        return;
    fonts->DeleteAll();
    delete fonts;
}

// A null material sets handle 0 as the background.
bool Viewport::SetBackgroundMaterial(Material* material) {
    return SetBackground(material ? material->GetHandle() : 0);
}

// The counterpart of RestoreManagerSurfaces(). The managers themselves stay alive, so they can
// load their surfaces again later.
void Renderer::ReleaseManagerSurfaces() {
    if (mTextureManager)
        mTextureManager->ReleaseTextureSurfaces();
    if (mBitmapManager)
        mBitmapManager->ReleaseSurfaces();
}

// An error raised while loading textures leaves this method at once, and the bitmaps are then not
// reloaded.
void Renderer::RestoreManagerSurfaces() {
    if (mTextureManager)
        mTextureManager->LoadAllTextures(); // raises RendererError
    if (mBitmapManager)
        mBitmapManager->ReloadAll();
}

// The last step of RestoreSurfaces(), run before each scene. Without a texture manager there is
// nothing to restore, which counts as success.
bool Renderer::RestoreLostTextures() {
    if (!mTextureManager)
        return true;
    for (auto it = mTextureManager->Begin(); !it.IsAtEnd(); ++it) {
        const auto* pair = mTextureManager->GetAt(it);
        Texture* texture = pair->mValue;
        // A texture that could not be placed has no surface to lose.
        if (!texture || !texture->mSurface)
            continue;
        if (texture->mSurface->IsLost() != platform::DDERR_SURFACELOST)
            continue;
        // Restore() brings back the surface's memory but not its pixels, so the texture has to be
        // loaded again straight after. Failure of either step ends the walk, leaving later
        // textures for another frame.
        if (!texture->Restore())
            return false;
        if (!mTextureManager->ReloadTexture(texture)) {
            gDebugger << "ReloadTextureSurface() failed for texture " << pair->mKey << '\n'
                      << std::flush;
            gDebugger.Flush();
            return false;
        }
    }
    return true;
}

void Renderer::EnumerateTextureFormats() {
    if (!mTextureManager)
        return;
    // Emptied before the device is examined, so that a device which cannot texture is not left
    // with the formats of the one before it.
    mTextureManager->mFormats.mCount = 0;
    if (!mCurrentDevice || !mCurrentDevice->mCanTexture)
        return;
    if (!mTextureManager->EnumerateTextureFormats()) {
        // The render states were bound to this device by CreateDevice(), so they are unbound
        // before it is released and do not keep a dangling pointer. The error then ends the build.
        mRenderStates.Bind(nullptr, false);
        ReleaseInterface(mDevice);
        ThrowRendererError(__LINE__, "CreateDevice() : EnumerateTextureFormats()", 0);
    }
}

// Does nothing unless the current device can texture. Textures without mTexture are passed over,
// and an error from one texture stops the walk before the rest.
void Renderer::RefreshTextureHandles() {
    if (!mTextureManager || !mCurrentDevice || !mCurrentDevice->mCanTexture)
        return;
    for (auto it = mTextureManager->Begin(); !it.IsAtEnd(); ++it) {
        Texture* texture = mTextureManager->GetAt(it)->mValue;
        if (texture && texture->mTexture)
            texture->GetHandle(); // raises RendererError
    }
}

// The old material goes first, so a failure here leaves mBackgroundMaterial null and not pointing
// at a stale one. The colour is opaque black.
void Renderer::CreateBackgroundMaterial() {
    DeleteBackgroundMaterial();
    auto* material = new Material();
    material->SetDiffuse(0, 0, 0, 255);
    // The new material stays in a local until both steps succeed; the member never points at a
    // half-made one.
    if (!material->Create() || !material->Update()) {
        delete material;
        return;
    }
    mBackgroundMaterial = material;
}

// Setting the pointer to null makes a second call harmless.
void Renderer::DeleteBackgroundMaterial() {
    delete mBackgroundMaterial;
    mBackgroundMaterial = nullptr;
}

void Renderer::DrawWithFont(Font* font, const char* text, int32_t x, int32_t y, Surface& target) {
    font->DrawString(text, x, y, target);
}

bool Renderer::SetTextureFormat(int choice) {
    return mTextureManager && mTextureManager->SetTextureFormat(choice);
}

// This and the other forwarding methods accept a missing manager: they return null or false, or do
// nothing, so callers need no check of their own before start-up or after teardown.
Material* Renderer::GetMaterial(const String& name, bool withTexture) {
    return mMaterialManager ? mMaterialManager->GetMaterial(name, withTexture) : nullptr;
}

bool Renderer::ReleaseMaterial(Material* material) {
    return mMaterialManager && mMaterialManager->ReleaseMaterial(material);
}

// The colour is opaque, with alpha fixed at 255.
Material* Renderer::GetColorMaterial(int red, int green, int blue) {
    return mMaterialManager ? mMaterialManager->GetColorMaterial(Color(red, green, blue, 255))
                            : nullptr;
}

Surface* Renderer::GetBitmap(const char* fileName, bool videoMemory) {
    return mBitmapManager ? mBitmapManager->Get(Filename(fileName), videoMemory) : nullptr;
}

// A bitmap from GetBitmap() goes back to the manager here and must not be deleted by the caller.
void Renderer::ReleaseBitmap(Surface* bitmap) {
    if (mBitmapManager)
        mBitmapManager->Release(bitmap);
}
