/*
 * Imitates a renderer's life cycle without drawing. Initialize stores the window and the
 * application's callbacks; Fullscreen and Window then both go through BuildDevice, which calls
 * destroy for an earlier device and create for the new one. ReleaseAll undoes this, and
 * mCreateNesting tells both whether a destroy call is still owed. The switches in mFaults are
 * tested at the start and at each build.
 */
#include "standins/RendererStandin.h"

#include <algorithm>

StandinRenderer gStandinRenderer;

bool StandinRenderer::Initialize(uint8_t flags, platform::Window* window,
                                 StandinDeviceCreateCallback create,
                                 StandinDeviceDestroyCallback destroy) {
    // Releasing first lets the old mDestroy run before it is replaced; it also means that a start
    // which then fails leaves the renderer uninitialised.
    ReleaseAll();
    const bool software = (flags & 6) != 0;
    if (mFaults.failEveryStart || (mFaults.failHardwareStart && !software))
        return false;
    // This mask differs from the one above: flags of 1 set mNoHardware yet still count as a
    // hardware start, while 4 does the reverse.
    mNoHardware = (flags & 3) != 0;
    mWindow = window;
    mCreate = create;
    mDestroy = destroy;
    mInitialized = true;
    return true;
}

bool StandinRenderer::BuildDevice(int32_t width, int32_t height) {
    if (!mInitialized || mFaults.failEveryDisplay ||
        (mFaults.failHardwareDisplay && mCaps.hardware && !mNoHardware))
        return false;
    if (mCreateNesting > 0 && mDestroy) {
        --mCreateNesting;
        if (mDestroy() != 1)
            return false;
    }
    // Readiness and the count are set before the callback, so create already sees IsDeviceReady as
    // true. A failed create keeps its count, and the next build or ReleaseAll calls destroy for
    // it.
    mDeviceReady = true;
    ++mCreateNesting;
    if (mCreate && mCreate(width, height) != 1) {
        mDeviceReady = false;
        return false;
    }
    return true;
}

bool StandinRenderer::Fullscreen(int32_t width, int32_t height, int32_t) {
    return BuildDevice(width, height);
}

bool StandinRenderer::Window(int32_t width, int32_t height) {
    return BuildDevice(width, height);
}

void StandinRenderer::ReleaseAll() {
    mDeviceReady = false;
    if (mCreateNesting > 0 && mDestroy) {
        // With a count of 1, lowering it before the call keeps a ReleaseAll made inside the
        // callback from calling destroy again.
        --mCreateNesting;
        mDestroy();
    }
    mCameras.clear();
    mFonts.clear();
    mLoadedTextureLists.clear();
    mCurrentViewport = nullptr;
    mWindow = nullptr;
    mInitialized = false;
    mTextureFormat = 0;
}

bool StandinRenderer::HandleWindowMessage(platform::Window*, uint32_t, platform::WParam,
                                          platform::LParam, bool& handled,
                                          platform::LResult& result) {
    handled = false;
    result = 0;
    return true;
}

bool StandinRenderer::SetDefaultTextureFormat(int format) {
    const auto& formats = mCaps.textureFormats;
    if (std::find(formats.begin(), formats.end(), format) == formats.end())
        return false;
    mTextureFormat = format;
    return true;
}

bool StandinRenderer::GetAvailableVidMem(uint32_t& total, uint32_t& free) const {
    if (!mInitialized) {
        total = free = 0;
        return false;
    }
    total = free = mCaps.freeTextureMemory;
    return true;
}

int32_t StandinRenderer::GetRenderState(RenderStateId id) const {
    const auto it = mRenderStates.find(id);
    // A state that was never set reads as -1.
    return it == mRenderStates.end() ? -1 : it->second;
}

void StandinRenderer::SetDrawCallbacks(StandinSceneDrawCallback scene,
                                       StandinOverlayDrawCallback overlay) {
    mSceneCallback = scene;
    mOverlayCallback = overlay;
}

bool StandinRenderer::LoadTextureList(const char* fileName) {
    mLoadedTextureLists.emplace_back(fileName ? fileName : "");
    return true;
}

bool StandinRenderer::RegisterFont(const char* name, const char*, int32_t, uint32_t, uint32_t) {
    mFonts.emplace_back(name ? name : "");
    return true;
}

void StandinRenderer::AddCamera(const char* key, StandinCamera* camera) {
    mCameras.emplace_back(key ? key : "", std::unique_ptr<StandinCamera>(camera));
}

std::unique_ptr<StandinCamera> StandinRenderer::RemoveCamera(StandinCamera* camera) {
    for (auto it = mCameras.begin(); it != mCameras.end(); ++it) {
        if (it->second.get() == camera) {
            // Ownership moves out before the erase, which would otherwise delete the camera.
            std::unique_ptr<StandinCamera> removed = std::move(it->second);
            mCameras.erase(it);
            if (mCurrentViewport == removed->mViewport.get())
                mCurrentViewport = nullptr;
            return removed;
        }
    }
    return nullptr;
}
