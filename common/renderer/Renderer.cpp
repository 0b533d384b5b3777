#include "common/renderer/Renderer.h"

#include "common/renderer/Camera.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/RendererManagers.h"
#include "common/renderer/Surface.h"

Renderer gRenderer;

Renderer::Renderer()
    : mFrontBuffer(new Surface()), mBackBuffer(new Surface()), mZBuffer(new Surface()) {
    mRenderStates.Reset();
    SetGamma(1.0f);
    CreateManagers();
}

Renderer::~Renderer() {
    // At process exit the application that gave the callbacks may be gone already.
    mDestroyCallback = nullptr;
    mCreateCallback = nullptr;
    ReleaseAll();
    DeleteManagers();
    delete mFrontBuffer;
    delete mBackBuffer;
    delete mZBuffer;
}

void Renderer::ThrowOnFailure(int32_t line, const char* text, platform::HResult result) {
    mLastResult = result;
    if (platform::Failed(result))
        ThrowRendererError(line, text, result);
}

void Renderer::CreateManagers() {
    DeleteManagers();
    mTextureManager = NewTextureManager();
    mMaterialManager = NewMaterialManager();
    mFonts = new Mapping<String, Font*>();
    mBitmapManager = NewBitmapManager();
}

void Renderer::DeleteManagers() {
    // Materials go before their textures: a texture remembers only the last material bound to
    // it, so a second material of the same picture (an effect's ".bmp" and ".tga" names share
    // one texture) would otherwise look at a texture already freed.
    DeleteMaterialManager(mMaterialManager);
    mMaterialManager = nullptr;
    DeleteTextureManager(mTextureManager);
    mTextureManager = nullptr;
    DeleteBitmapManager(mBitmapManager);
    mBitmapManager = nullptr;
    DeleteFonts(mFonts);
    mFonts = nullptr;
}

void Renderer::DeleteCameraMap() {
    if (!mCameras)
        return;
    mCameras->DeleteAll();
    delete mCameras;
    mCameras = nullptr;
}

void Renderer::AddCamera(const char* key, Camera* camera) {
    if (!camera)
        return;
    if (!mCameras)
        mCameras = new Mapping<String, Camera*>();
    const String wanted(key);
    bool stored = false;
    for (auto it = mCameras->Begin(); !it.IsAtEnd();) {
        auto current = it;
        ++it;
        const auto* pair = mCameras->GetAt(current);
        if (pair->mKey != wanted)
            continue;
        if (pair->mValue == camera) {
            stored = true;
            continue;
        }
        Camera* old = pair->mValue;
        mCameras->RemoveAt(current);
        delete old;
    }
    if (!stored)
        mCameras->Add(wanted, camera);
}

bool Renderer::DeleteCamera(Camera* camera) {
    if (!mCameras || !camera)
        return false;
    for (auto it = mCameras->Begin(); !it.IsAtEnd(); ++it) {
        if (mCameras->GetAt(it)->mValue == camera) {
            mCameras->RemoveAt(it);
            delete camera;
            return true;
        }
    }
    return false;
}

void SetIdentityMatrix(Matrix44& out) {
    out = Matrix44();
}
