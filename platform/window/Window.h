#pragma once
// Top-level windows on SDL, shaped like the window services the game was designed against: a
// class registered by name with its window procedure, windows created from a class, shown,
// minimised and destroyed. The graphics layer presents into the SDL window of a Window.

#include "platform/window/WindowMessages.h"

#include <cstdint>

struct SDL_Window;

namespace platform {

// Window styles and class styles the game uses.
inline constexpr uint32_t WS_POPUP = 0x80000000u;      // no frame: full screen
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;    // shown at creation
inline constexpr uint32_t WS_THICKFRAME = 0x00040000u; // the user may resize it
inline constexpr uint32_t CS_DBLCLKS = 0x8;            // second clicks become double clicks

// Error codes left by a failed call, for GetLastError.
inline constexpr uint32_t kErrorVideoUnavailable = 1;
inline constexpr uint32_t kErrorClassAlreadyExists = 1410;
inline constexpr uint32_t kErrorClassDoesNotExist = 1411;
inline constexpr uint32_t kErrorCannotCreateWindow = 1400;

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    const char* className = "";
};

// A picture shown in a window: the part of the window it covers and its own size.
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0; // window pixels; width 0: one to one
    int pictureWidth = 0, pictureHeight = 0;
};

class Window {
public:
    Window(SDL_Window* sdlWindow, WindowProcedure procedure, uint32_t classStyle, uint32_t style);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* GetSdlWindow() const { return mSdlWindow; }
    uint32_t GetSdlWindowId() const { return mSdlWindowId; }
    WindowProcedure GetProcedure() const { return mProcedure; }
    bool WantsDoubleClicks() const { return (mClassStyle & CS_DBLCLKS) != 0; }
    bool IsFullScreen() const { return (mStyle & WS_POPUP) != 0; }

    // Mouse positions are reported in picture pixels. The presenter tells where it put the
    // picture: full screen scales it to the desktop and centres it, so a position is carried
    // back the same way, and one outside the picture goes to its nearest edge.
    void SetPictureArea(const PictureArea& area) { mPictureArea = area; }
    const PictureArea& GetPictureArea() const { return mPictureArea; }
    int ToLogicalX(int windowX) const;
    int ToLogicalY(int windowY) const;
    // The other way: the window pixel at the middle of a picture pixel.
    int ToWindowX(int logicalX) const;
    int ToWindowY(int logicalY) const;

private:
    SDL_Window* mSdlWindow;
    uint32_t mSdlWindowId;
    WindowProcedure mProcedure;
    uint32_t mClassStyle;
    uint32_t mStyle;
    PictureArea mPictureArea; // empty: positions as the window reports them
};

// Where the presenter last put the picture in an SDL window of ours; nothing for another.
void SetPresentedPictureArea(SDL_Window* sdlWindow, const PictureArea& area);

// Registers a class by name; starts the video driver the first time, since a class is of no
// use without it. False (GetLastError tells why) when the name is taken or video cannot start.
bool RegisterClass(const WindowClass& windowClass);
bool IsClassRegistered(const char* className);

// A window of a registered class with the given client area; WS_POPUP makes it cover the
// desktop instead. Null on failure (GetLastError tells why).
Window* CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                     int width, int height);
// Sends WM_DESTROY, drops the window's pending messages and frees it.
void DestroyWindow(Window* window);

enum class ShowCommand { Normal, Minimize, Restore };
void ShowWindow(Window* window, ShowCommand command);
void UpdateWindow(Window* window); // sends WM_PAINT at once

// The first window created and not yet destroyed; signals and quit events are sent to it.
Window* GetMainWindow();
Window* FindWindowBySdlId(uint32_t sdlWindowId);

void GetDesktopSize(int& width, int& height);
void ShowCursor(bool show);
void CaptureMouse(Window* window);
void ReleaseMouseCapture();
// Moves the pointer to a point of the window's picture; the move arrives as WM_MOUSEMOVE.
void SetCursorPos(Window* window, int x, int y);

uint32_t GetLastError();
void SetLastError(uint32_t code);

} // namespace platform
