#pragma once
// The display driver: display modes, cooperative level, surfaces within a video-memory budget,
// clippers and palettes, and the way into the three-dimensional half (QueryDirect3D).

#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/Presenter.h"

#include <vector>

struct SDL_Window;

namespace platform {

class Direct3D;

using DriverEnumFn = bool (*)(const Guid* guid, const char* description, const char* name,
                              void* context);
using DisplayModeEnumFn = bool (*)(const SurfaceDesc* mode, void* context);

// Lists the display drivers: the primary one (null identifier) and, when the environment
// offers it, a second driver with 3D caps.
HResult DirectDrawEnumerate(DriverEnumFn callback, void* context);
// Opens a driver: null for the primary.
HResult DirectDrawCreate(const Guid* guid, DirectDraw** out);

extern const Guid GUID_SecondaryDriver;

class DirectDraw : public RefCounted {
public:
    HResult QueryInterface(DirectDraw** out); // the second-generation interface: this object
    HResult QueryDirect3D(Direct3D** out);

    HResult GetCaps(DriverCaps* hardware, DriverCaps* emulation) const;
    HResult GetDisplayMode(SurfaceDesc* out) const;
    HResult EnumDisplayModes(std::uint32_t flags, const SurfaceDesc* filter, void* context,
                             DisplayModeEnumFn callback) const;
    HResult SetCooperativeLevel(SDL_Window* window, std::uint32_t flags);
    HResult SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel);
    HResult RestoreDisplayMode();
    HResult GetAvailableVidMem(const SurfaceCaps* caps, std::uint32_t* total,
                               std::uint32_t* free) const;

    HResult CreateSurface(const SurfaceDesc* desc, DrawSurface** out);
    HResult CreateClipper(std::uint32_t flags, DrawClipper** out);
    HResult CreatePalette(std::uint32_t caps, const PaletteEntry* entries, DrawPalette** out);

    // Test seams.
    void MarkAllSurfacesLost();
    void SetVideoMemoryBudget(std::uint32_t bytes) { budget_ = bytes; }
    std::uint32_t VideoMemoryUsed() const { return videoUsed_; }

    bool IsFullscreen() const { return fullscreen_; }
    SDL_Window* Window() const { return window_; }
    bool IsSecondary() const { return secondary_; }
    std::uint32_t ModeWidth() const { return modeWidth_; }
    std::uint32_t ModeHeight() const { return modeHeight_; }

    // Presentation of the primary, called by surfaces.
    void Present(const DrawSurface& primary);

private:
    friend class DrawSurface;
    friend HResult DirectDrawCreate(const Guid*, DirectDraw**);
    explicit DirectDraw(bool secondary);
    ~DirectDraw() override;

    DrawSurface* NewSurface(const SurfaceDesc& desc, PixelKind kind, bool wantVideo,
                            bool mustBeVideo, HResult& result);
    void Forget(DrawSurface* surface);
    bool Charge(DrawSurface* surface, std::uint32_t bytes);
    void Refund(DrawSurface* surface);

    bool secondary_;
    SDL_Window* window_ = nullptr;
    std::uint32_t coopFlags_ = 0;
    bool fullscreen_ = false;
    std::uint32_t modeWidth_ = 0, modeHeight_ = 0, modeBpp_ = 0; // 0: the desktop
    std::uint32_t budget_ = 0;
    std::uint32_t videoUsed_ = 0;
    bool primaryExists_ = false;
    std::vector<DrawSurface*> surfaces_;
    Presenter presenter_;
};

} // namespace platform
