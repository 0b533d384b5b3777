#pragma once
// Stand-in for the renderer until it lands: the start-up, device choice, scene and camera calls
// that the application shell makes, with the least behaviour behind them. A device build calls
// the application's destroy and create callbacks as the real one does, and tests can make the
// hardware or every start fail to drive the shell's fallbacks.

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class StandinCamera;

class StandinViewport {
public:
    StandinViewport(int32_t x, int32_t y, int32_t width, int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height) {}
    virtual ~StandinViewport() = default;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
        mX = x, mY = y, mWidth = width, mHeight = height;
    }
    bool SetBackgroundMaterial() { return mHasBackground = true; }

    int32_t mX, mY, mWidth, mHeight;
    bool mHasBackground = false;
};

using StandinSceneDrawCallback = void (*)(StandinCamera* camera);
using StandinOverlayDrawCallback = void (*)();

class StandinCamera {
public:
    StandinCamera() = default;
    virtual ~StandinCamera() = default;
    void Set(std::unique_ptr<StandinViewport> viewport, const char* name) {
        mViewport = std::move(viewport);
        mName = name ? name : "";
    }

    std::string mName;
    std::unique_ptr<StandinViewport> mViewport; // owned, as the camera gives it back with itself
    StandinSceneDrawCallback mDrawCallback = nullptr;
    float mFieldOfView = 3.14159265f * 0.49751243f;
    float mAspect = 1.0f;
    float mAspectFactor = 1.0f;
    float mFarDistance = 5000.0f;
};

struct RendererDeviceCaps {
    bool hardware = true;
    int32_t minTextureWidth = 1;
    int32_t minTextureHeight = 1;
    bool squareTexturesOnly = false;
    bool powerOfTwoTexturesOnly = false;
    bool blendsAlpha = true;
    uint32_t freeTextureMemory = 32u * 1024 * 1024;
    // Texture formats the device offers: 1 8-bit palettised, 2 565, 3 555.
    std::vector<int> textureFormats{2, 3};
};

// What the stand-in makes fail, for tests of the shell's fallbacks.
struct RendererStandinFaults {
    bool failHardwareStart = false; // Initialize fails unless asked for software (flags & 6)
    bool failEveryStart = false;
    bool failHardwareDisplay = false; // Fullscreen/Window fail on a hardware device
    bool failEveryDisplay = false;
};

enum class RenderStateId { Cull, ShadeMode, PerspectiveCorrect, Specular, TextureFilter };

using StandinDeviceCreateCallback = uint8_t (*)(int32_t width, int32_t height);
using StandinDeviceDestroyCallback = uint8_t (*)();

class StandinRenderer {
public:
    bool Initialize(uint8_t flags, platform::Window* window, StandinDeviceCreateCallback create,
                    StandinDeviceDestroyCallback destroy);
    bool Fullscreen(int32_t width, int32_t height, int32_t bitsPerPixel);
    bool Window(int32_t width, int32_t height);
    void ReleaseAll();
    bool IsInitialized() const { return mInitialized; }
    bool IsDeviceReady() const { return mDeviceReady; }

    // The window-message hook: false when the renderer can no longer be used.
    bool HandleWindowMessage(platform::Window* window, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam, bool& handled, platform::LResult& result);

    const RendererDeviceCaps& GetDeviceCaps() const { return mCaps; }
    bool IsHardwareDevice() const { return mDeviceReady && mCaps.hardware && !mNoHardware; }
    bool SetDefaultTextureFormat(int format);
    int GetDefaultTextureFormat() const { return mTextureFormat; }
    bool GetAvailableVidMem(uint32_t& total, uint32_t& free) const;

    void BeginScene() { ++mSceneDepth; }
    void EndScene() { --mSceneDepth; }
    bool InScene() const { return mSceneDepth > 0; }
    void SetRenderState(RenderStateId id, int32_t value) { mRenderStates[id] = value; }
    int32_t GetRenderState(RenderStateId id) const;
    void SetNearPlane(float distance) { mNearPlane = distance; }
    void SetFarPlane(float distance) { mFarPlane = distance; }
    void SetFieldOfView(float radians) { mFieldOfView = radians; }
    void SetAspectRatio(float aspect) { mAspectRatio = aspect; }
    void SetGamma(float gamma) { mGamma = gamma; }
    void SetFrameRateDisplay(bool on) { mFrameRateDisplay = on; }

    void SetDrawCallbacks(StandinSceneDrawCallback scene, StandinOverlayDrawCallback overlay);
    bool LoadTextureList(const char* fileName);
    bool RegisterFont(const char* name, const char* face, int32_t pointSize, uint32_t textColour,
                      uint32_t transparentColour);

    // The camera map owns its cameras; removing one gives it back to the caller.
    void AddCamera(const char* key, StandinCamera* camera);
    std::unique_ptr<StandinCamera> RemoveCamera(StandinCamera* camera);
    size_t GetCameraCount() const { return mCameras.size(); }
    void SetCurrentViewport(StandinViewport* viewport) { mCurrentViewport = viewport; }

    // Decisions the application leaves on the renderer.
    uint8_t mNoTextureMemory = 0;
    uint8_t mSoftwareOnly = 0;
    uint8_t mCacheEnabled = 0;
    std::string mRsbCacheDirectory = ".";
    int32_t mTextureDownSample = 1; // the texture manager's factor

    // Test seams.
    RendererDeviceCaps mCaps;
    RendererStandinFaults mFaults;
    std::vector<std::string> mLoadedTextureLists;
    std::vector<std::string> mFonts;
    bool mFrameRateDisplay = true;
    float mNearPlane = 1.0f, mFarPlane = 500.0f, mFieldOfView = 1.5707964f, mAspectRatio = 1.0f;
    float mGamma = 1.0f;

private:
    bool BuildDevice(int32_t width, int32_t height);

    bool mInitialized = false;
    bool mDeviceReady = false;
    bool mNoHardware = false;
    int mTextureFormat = 0;
    int mSceneDepth = 0;
    int mCreateNesting = 0;
    platform::Window* mWindow = nullptr;
    StandinDeviceCreateCallback mCreate = nullptr;
    StandinDeviceDestroyCallback mDestroy = nullptr;
    StandinSceneDrawCallback mSceneCallback = nullptr;
    StandinOverlayDrawCallback mOverlayCallback = nullptr;
    StandinViewport* mCurrentViewport = nullptr;
    std::vector<std::pair<std::string, std::unique_ptr<StandinCamera>>> mCameras;
    std::map<RenderStateId, int32_t> mRenderStates;
};

extern StandinRenderer gStandinRenderer;
