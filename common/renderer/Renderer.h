#pragma once
// The one global renderer: owns the display driver, the 3D device and its buffers, the display
// modes and devices found at start-up, the render-state block, the cameras, fonts and resource
// managers, and runs each frame. It keeps the device alive across window resizes and rebuilds
// it between the application's destroy and create callbacks.
//
// Callers reach it through gRenderer. Operations that can fail return false after logging; the
// graphics objects and flags are public because the surface, texture, material, font and bitmap
// code works directly on them.

#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "common/renderer/RenderStates.h"
#include "foundation/DynamicArray.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"
#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/DrawTypes.h"
#include "platform/graphics/Result.h"
#include "platform/window/WindowMessages.h"

#include <cstdint>

namespace platform {
class DirectDraw;
class Direct3D;
class Device3D;
class DrawSurface;
class DrawClipper;
class DrawPalette;
class Window;
} // namespace platform

class Camera;
class Viewport;
class Surface;
class Texture;
class Material;
class MaterialManager;
class TextureManager;
class BitmapManager;
class Font;
class ModelDataManager;

// Called after every device build with the new size, and before every rebuild or teardown.
// Both answer 1 for success.
using DeviceCreateCallback = uint8_t (*)(int32_t width, int32_t height);
using DeviceDestroyCallback = uint8_t (*)();
// Draws the 3D scene through a camera (null when the camera map is empty).
using SceneDrawCallback = void (*)(Camera* camera);
// Draws the 2D overlays on the back buffer before the present.
using PostDrawCallback = void (*)();

inline constexpr int kMaxDisplayModes = 50;
inline constexpr int kMaxDevices = 5;
// Posted-message slots beyond this are refused: a slot number is a screen line, not a size.
inline constexpr int kMaxPostedMessageSlots = 64;

struct DisplayMode {
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBitsPerPixel = 0;
    uint8_t mFlags = 0;
};

struct DeviceRecord {
    char mName[30] = {};
    char mDescription[50] = {};
    platform::DeviceDesc mDesc; // the hardware description for a hardware device
    platform::Guid mGuid;
    uint8_t mHardware = 0;   // the hardware description has a colour model
    uint8_t mCanTexture = 0; // perspective-correct texturing
    uint8_t mHasZBuffer = 0; // any Z-buffer depth
    uint8_t mCanRenderInWindow = 0;
};

struct PostedMessage {
    int32_t mX = -1; // -1: slot never used
    int32_t mY = 0;
    String mText;
    uint8_t mPending = 0; // drawn at the next frame, then cleared
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- Start-up, devices and display modes ---------------------------------------------
    // Flag bit 0: system memory only and no hardware; bit 1: no hardware.
    bool Initialize(uint8_t flags, platform::Window* window, DeviceCreateCallback createCallback,
                    DeviceDestroyCallback destroyCallback);
    bool Fullscreen(int32_t width, int32_t height, int32_t bitsPerPixel);
    bool Window(int32_t width, int32_t height);
    void ReleaseAll();
    bool GetAvailableVidMem(uint32_t& total, uint32_t& free, uint32_t caps);
    // Applies the default render states to a new device.
    void SetRenderState();

    // Creates a surface the way every renderer surface is made: system memory added when the
    // system-memory flag is set, then the second interface queried. Stores the last result.
    platform::HResult CreateSurface(platform::SurfaceDesc& desc, platform::DrawSurface** surface,
                                    platform::DrawSurface** surface3);

    void CreateDirectDraw();
    void RememberWindowsMode();
    void EnumerateDisplayModes();
    void CreateDirect3D();
    void EnumerateDirect3DDevices();
    int FindDevice(uint32_t depthFlags) const; // index into the device table, or -1
    void PickDriverAndMode(int& deviceIndex, int& modeIndex, bool windowed, int32_t width,
                           int32_t height, int32_t bitsPerPixel);
    int FindDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) const;
    bool SetCoopLevel(platform::Window* window, bool fullscreen);
    void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);
    bool RestoreDisplayMode();
    void SetWindowSize(int32_t width, int32_t height);
    void CreateBuffers(int32_t width, int32_t height, bool fullscreen, bool hardware);
    void CheckForPalettized();
    void CreateZBuffer(int32_t width, int32_t height, const DeviceRecord& device);
    void CreateDevice(int deviceIndex);
    // Buffers, palette, Z-buffer and device for one build, in that order.
    void CreateDeviceObjects(int32_t width, int32_t height, bool fullscreen, int deviceIndex);
    void ClearBuffers();
    void CallDeviceDestroyCallback();
    void CallDeviceCreateCallback(int32_t width, int32_t height);

    const DeviceRecord* GetCurrentDevice() const { return mCurrentDevice; }
    bool IsHardwareDevice() const { return mCurrentDevice && mCurrentDevice->mHardware; }
    bool IsDeviceReady() const { return mDeviceReady != 0; }

    // --- The frame -------------------------------------------------------------------------
    uint8_t Render();
    void SetDrawCallback(SceneDrawCallback callback) { mSceneDrawCallback = callback; }
    void SetPostDrawCallback(PostDrawCallback callback) { mPostDrawCallback = callback; }
    // Null for a refused slot (negative or beyond kMaxPostedMessageSlots).
    PostedMessage* PostMessage(const char* text, int32_t slot);
    void DrawText(const char* text, int32_t x, int32_t y, const char* fontName,
                  Surface* target = nullptr);
    bool Flip();
    bool RestoreSurfaces();
    bool BeginScene();
    bool EndScene();
    bool ClearViewport();
    uint8_t PostRender();

    // --- Viewports and cameras -------------------------------------------------------------
    Viewport* CreateViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void ReleaseViewport(Viewport* viewport);
    void SetCurrentViewport(Viewport* viewport);
    // The view from the camera (or from the origin when null), then the scene-draw callback.
    void SetCameraMatrices(Camera* camera);
    // Adds under the key; the map owns the camera. One camera a key: a camera already stored
    // under the key is deleted, so that a device rebuild whose create callback adds its camera
    // again never leaves the old one drawing.
    void AddCamera(const char* key, Camera* camera);
    // Unlinks and deletes the camera; false when the map does not hold it.
    bool DeleteCamera(Camera* camera);

    // --- Matrices, picking, drawing, screenshot, gamma -------------------------------------
    bool SetProjectionMatrix();
    void SetNearPlane(float distance);
    void SetFarPlane(float distance);
    void SetFieldOfView(float radians);
    void SetAspectRatio(float aspect);
    void BuildPerspectiveMatrix(Matrix44& out) const;
    bool SetViewMatrix(const Matrix43& view);
    bool SetWorldMatrix(const Matrix44& world);
    bool SetWorldMatrix43(const Matrix43& world);
    void SetMatrix(const Matrix43& matrix, platform::TransformState state);
    void SetMatrix4(const Matrix44& matrix, platform::TransformState state);
    bool SetViewFromOrientation(const Vector3& position, const Quat& orientation);
    bool SetViewFromDirection(const Vector3& position, const Vector3& direction, const Vector3& up);
    void GetPickRay(Vector3& direction, const Viewport& viewport, int32_t x, int32_t y) const;
    bool SetTexture(Texture* texture);
    bool SetMaterial(Material* material);
    platform::HResult DrawIndexedTriangles(const platform::LVertex* vertices, uint32_t vertexCount,
                                           const uint16_t* indices, uint32_t indexCount,
                                           uint32_t flags);
    bool SaveScreenshot(const String& fileName);
    void SetGamma(float gamma);

    // Forwarders to the managers.
    bool SetTextureFormat(int choice);
    Material* GetMaterial(const String& name, bool withTexture);
    bool ReleaseMaterial(Material* material);
    Material* GetColorMaterial(int red, int green, int blue);
    Surface* GetBitmap(const char* fileName, bool videoMemory);
    void ReleaseBitmap(Surface* bitmap);

    // --- Window messages and resizing ------------------------------------------------------
    uint8_t HandleWindowMessage(uint8_t& handled, platform::LResult& result,
                                platform::Window* window, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
    uint8_t HandleWM_SIZE(platform::LResult& result, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam);
    void UpdateWindowRect(platform::Window* window);

    // --- Fields ----------------------------------------------------------------------------
    Material* mBackgroundMaterial = nullptr; // black, alpha 255; remade at every device build

    // Owned managers, made by the constructor and by Initialize.
    MaterialManager* mMaterialManager = nullptr;
    TextureManager* mTextureManager = nullptr;
    // The models layer sits above the renderer and installs its manager here.
    ModelDataManager* mModelDataManager = nullptr;
    Mapping<String, Camera*>* mCameras = nullptr; // owns its cameras
    Mapping<String, Font*>* mFonts = nullptr;     // owns its fonts
    BitmapManager* mBitmapManager = nullptr;

    platform::Window* mWindow = nullptr;

    // Overlays: frame-rate text and posted messages.
    int32_t mFrameRateX = 4;
    int32_t mFrameRateY = 4;
    int32_t mFrameRateInterval = 40; // frames between samples
    DynamicArray<PostedMessage> mPostedMessages{1};
    uint32_t mTrianglesDrawn = 0;
    uint32_t mVerticesDrawn = 0;
    uint32_t mLastSampleTicks = 0;
    int32_t mFramesSinceSample = 0;
    int32_t mFramesPerSecond = 0;
    uint8_t mShowFrameRate = 0;
    uint8_t mShowPostedMessages = 0;

    Viewport* mDefaultViewport = nullptr;
    Viewport* mCurrentViewport = nullptr;

    // The image cache: converted images are kept in this directory while caching is on.
    String mRsbCacheDirectory = ".";
    uint8_t mCacheEnabled = 0;
    // Decisions the application leaves here: no texture memory (system memory only) and
    // software only. They choose Initialize's flags and the texture budget.
    uint8_t mNoTextureMemory = 0;
    uint8_t mSoftwareOnly = 0;
    // Clear while a device is being rebuilt or textures reloaded: a fatal error then does not
    // try to shut the renderer down.
    uint8_t mStarted = 0;
    uint8_t mCpuHasMmx = 0;

    float mGamma = 1.0f;
    uint8_t mGammaRamp[256] = {};

    platform::DirectDraw* mDirectDraw = nullptr;
    platform::DirectDraw* mDirectDraw2 = nullptr;
    platform::Direct3D* mDirect3D = nullptr;
    platform::Device3D* mDevice = nullptr;
    platform::DrawClipper* mClipper = nullptr;
    platform::DrawPalette* mPalette = nullptr;

    int32_t mDisplayModeCount = 0;
    int32_t mCurrentModeIndex = -1;
    DisplayMode mDisplayModes[kMaxDisplayModes];
    DisplayMode* mCurrentMode = nullptr;

    int32_t mWindowsWidth = 0;
    int32_t mWindowsHeight = 0;
    int32_t mWindowsBitsPerPixel = 0;

    int32_t mDeviceCount = 0;
    DeviceRecord mDevices[kMaxDevices];
    int32_t mCurrentDeviceIndex = -1;
    DeviceRecord* mCurrentDevice = nullptr;

    uint8_t mIsPrimary = 1;

    RenderStates mRenderStates;

    // Owned; never null. Their DirectDraw surfaces come and go with the device.
    Surface* mFrontBuffer = nullptr;
    Surface* mBackBuffer = nullptr;
    Surface* mZBuffer = nullptr;
    uint8_t mBackBufferInVideoMemory = 0;

    int32_t mClientX = 0;
    int32_t mClientY = 0;
    uint8_t mFullscreen = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mWindowedWidth = 0;
    int32_t mWindowedHeight = 0;
    int32_t mBufferWidth = 0;
    int32_t mBufferHeight = 0;
    uint8_t mMinimized = 0;
    uint8_t mModeChanging = 0;
    uint8_t mDeviceReady = 0;
    uint8_t mSystemMemory = 0;
    uint8_t mNoHardware = 0;

    DeviceDestroyCallback mDestroyCallback = nullptr;
    DeviceCreateCallback mCreateCallback = nullptr;
    int32_t mCreateNesting = 0; // create calls not yet matched by a destroy

    uint8_t mPalettized = 0;
    uint8_t mPaletteCreated = 0;
    platform::PaletteEntry mPaletteEntries[256] = {};
    platform::PaletteEntry mSystemPalette[256] = {};

    platform::HResult mLastResult = 0;

    SceneDrawCallback mSceneDrawCallback = nullptr;
    PostDrawCallback mPostDrawCallback = nullptr;

    // Projection parameters.
    float mNearPlane = 1.0f;
    float mFarPlane = 500.0f;
    float mFieldOfView = 1.5707963f;
    float mAspect = 1.0f;       // the first aspect factor, set by SetAspectRatio
    float mAspectFactor = 1.0f; // the second
    float mVerticalFactor = -1.0f;
    float mProjectionOffsetX = 0.0f;
    float mProjectionOffsetY = 0.0f;
    Matrix44 mProjectionMatrix;
    Matrix44 mWorldMatrix;
    Matrix44 mViewMatrix;
    Matrix43 mViewTransform; // the last view set from a position and an orientation
    uint8_t mBindTextureWithMaterial = 0;

private:
    void ReleaseDeviceObjects();   // device, Z-buffer, palette, clipper, back and front buffers
    void ReleaseManagerSurfaces(); // textures and bitmaps lose their surfaces
    void RestoreManagerSurfaces(); // and get them back
    bool RestoreLostTextures();
    void EnumerateTextureFormats();
    void RefreshTextureHandles();
    void DrawWithFont(Font* font, const char* text, int32_t x, int32_t y, Surface& target);
    void CreateManagers();
    void DeleteManagers();
    void DeleteBackgroundMaterial();
    void CreateBackgroundMaterial();
    void DeleteCameraMap();
    void FinishDeviceBuild(int32_t width, int32_t height, int32_t callbackWidth,
                           int32_t callbackHeight);
    void FailDeviceBuild();
    void ReleaseForRebuild(); // everything tied to the device, before a new build
    void ReleaseDefaultViewport();
    void ReleaseZBuffer();
    // Camera viewports die with the device: released here, so that those cameras are never
    // drawn through a dead viewport again.
    void DetachCameraViewports();
    bool RunDestroyCallback(); // true when there was nothing to run or it answered 1
    void AttachSurface(Surface& surface, platform::DrawSurface* drawSurface);
    void DrawFrameRate();
    void DrawPostedMessages();
    void WalkCameras();
    void ThrowOnFailure(int32_t line, const char* text, platform::HResult result);
};

extern Renderer gRenderer;

// Frames a second over a sample of `frames` frames that took `elapsedMs`, truncated; computed in
// floating point so that slow samples do not read as 0.
int32_t ComputeFramesPerSecond(uint32_t elapsedMs, int32_t frames);

// The 4x4 product is the math library's MultiplyMatrix4.
void SetIdentityMatrix(Matrix44& out);
