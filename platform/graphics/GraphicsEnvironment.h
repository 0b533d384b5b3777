#pragma once
// Process-wide settings and test seams of the graphics layer: the display modes, drivers and
// devices it pretends to have, the video-memory budget, fault injection and the call recorder
// that every new device reports to.

#include "platform/graphics/Result.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class CallRecorder;

enum class GraphicsOp : std::uint8_t {
    EnumerateDrivers,
    CreateDirectDraw,
    GetCaps,
    GetDisplayMode,
    EnumDisplayModes,
    SetCooperativeLevel,
    SetDisplayMode,
    RestoreDisplayMode,
    GetAvailableVidMem,
    CreateSurface,
    CreateClipper,
    CreatePalette,
    SetHWnd,
    GetAttachedSurface,
    AddAttachedSurface,
    GetSurfaceDesc,
    Lock,
    Unlock,
    Restore,
    Flip,
    Blt,
    BltFast,
    SetColorKey,
    GetColorKey,
    SetPalette,
    SetClipper,
    GetDC,
    QueryInterface,
    EnumDevices,
    CreateDevice,
    CreateViewport,
    CreateMaterial,
    AddViewport,
    DeleteViewport,
    SetCurrentViewport,
    BeginScene,
    EndScene,
    SetTransform,
    SetRenderState,
    SetLightState,
    EnumTextureFormats,
    DrawPrimitive,
    DrawIndexedPrimitive,
    SetViewport,
    Clear,
    SetBackground,
    SetMaterial,
    GetMaterialHandle,
    GetTextureHandle,
    LoadTexture,
    Count
};

const char* GraphicsOpName(GraphicsOp op);

// Fails chosen calls with chosen codes. Call numbers count from 1 since the rule was added.
class FaultInjector {
public:
    void FailNthCall(GraphicsOp op, int nth, HResult code);
    void FailEveryCall(GraphicsOp op, HResult code);
    void Clear();

    // Counts the call and answers the injected failure, or DD_OK.
    HResult Check(GraphicsOp op);
    int CallCount(GraphicsOp op) const { return calls_[Index(op)]; }

private:
    struct Rule {
        GraphicsOp op;
        int callNumber; // 0 = every call
        int seen;
        HResult code;
    };
    static std::size_t Index(GraphicsOp op) { return static_cast<std::size_t>(op); }
    std::vector<Rule> rules_;
    std::array<int, static_cast<std::size_t>(GraphicsOp::Count)> calls_{};
};

struct DisplayModeInfo {
    std::uint32_t width = 0, height = 0, bitsPerPixel = 16;
};

struct GraphicsConfig {
    DisplayModeInfo desktop{1024, 768, 16};
    std::vector<DisplayModeInfo> displayModes{
        {320, 240, 16}, {640, 480, 16}, {800, 600, 16}, {1024, 768, 16}, {1280, 1024, 16}};
    // A second display driver with its own identifier and 3D caps, as a separate 3D card.
    bool offerSecondaryDriver = false;
    bool offerHardwareDevice = true;
    bool offerRgbDevice = true;
    // The RGB device reports no alpha-blend factors and needs power-of-two textures, so that
    // callers' software branches run; the rasteriser itself can do both on either device.
    bool limitSoftwareDevice = true;
    std::uint32_t videoMemoryBytes = 32u * 1024 * 1024;
    std::uint32_t maxTextureSize = 1024;
};

struct GraphicsEnvironment {
    GraphicsConfig config;
    FaultInjector faults;
    CallRecorder* recorder = nullptr; // attached to every device created afterwards
    bool rasterize = true;            // false: devices record but draw nothing
    bool vectorKernels = true;        // false: the rasteriser's scalar reference kernels only
    std::uint64_t presentCount = 0;   // presents, headless ones included
};

GraphicsEnvironment& Graphics();
// Back to the defaults: tests call this first.
void ResetGraphicsEnvironment();

} // namespace platform
