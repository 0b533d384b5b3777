/*
 * Keeps the registered window classes and the open windows in two lists and turns window calls
 * into SDL calls. A class must be registered before CreateWindow can use its name; both steps
 * start video if needed and leave a code in gLastError on failure. Open windows stay in gWindows
 * until DestroyWindow, so incoming SDL window ids can be matched to them and the oldest one serves
 * as the main window. The presenter stores a picture area in each window, and mouse positions are
 * scaled through it in both directions.
 */
#include "platform/window/Window.h"

#include "platform/window/KeyboardState.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VideoDriver.h"

#include <SDL.h>
#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// The name is a copy of its own, since WindowClass holds just a pointer to the caller's text.
struct RegisteredClass {
    std::string name;
    WindowClass windowClass;
};

std::vector<RegisteredClass> gClasses;
std::vector<Window*> gWindows; // in creation order
uint32_t gLastError = 0;

// A null name is looked up as the empty name, matching how RegisterClass stores it. The result
// points into gClasses, so a later registration may invalidate it.
const RegisteredClass* FindClass(const char* name) {
    for (const RegisteredClass& c : gClasses)
        if (c.name == (name ? name : ""))
            return &c;
    return nullptr;
}

} // namespace

Window::Window(SDL_Window* sdlWindow, WindowProcedure procedure, uint32_t classStyle,
               uint32_t style)
    : mSdlWindow(sdlWindow), mSdlWindowId(SDL_GetWindowID(sdlWindow)), mProcedure(procedure),
      mClassStyle(classStyle), mStyle(style) {}

Window::~Window() {
    if (mSdlWindow)
        SDL_DestroyWindow(mSdlWindow);
}

namespace {

// A window position carried into the picture that covers `size` window pixels from `start`.
int ToPicture(int position, int start, int size, int pictureSize) {
    if (size <= 0 || pictureSize <= 0)
        return position;
    // With a picture 800 wide shown 1440 wide from x 240, window x 960 gives 720 * 800 / 1440 =
    // 400. Window x 100 gives a negative result and is clamped to 0, and 1700 gives 811 and is
    // clamped to 799. The 64-bit product cannot overflow.
    const int64_t inside = static_cast<int64_t>(position - start) * pictureSize / size;
    return static_cast<int>(std::clamp<int64_t>(inside, 0, pictureSize - 1));
}

} // namespace

int Window::ToLogicalX(int windowX) const {
    const PictureArea& a = mPictureArea;
    return ToPicture(windowX, a.x, a.width, a.pictureWidth);
}

int Window::ToLogicalY(int windowY) const {
    const PictureArea& a = mPictureArea;
    return ToPicture(windowY, a.y, a.height, a.pictureHeight);
}

namespace {

// A picture position carried back into the `size` window pixels from `start`.
int FromPicture(int position, int start, int size, int pictureSize) {
    // The division below rounds up because ToPicture rounds down. With 800 picture pixels over
    // 1440 window pixels, position 401 gives offset 722, which maps back to 401, while 721 would
    // map to 400. Positions are not clamped here.
    if (size <= 0 || pictureSize <= 0)
        return position;
    // The first window pixel that ToPicture carries to the position.
    return start + static_cast<int>((int64_t(position) * size + pictureSize - 1) / pictureSize);
}

} // namespace

int Window::ToWindowX(int logicalX) const {
    const PictureArea& a = mPictureArea;
    return FromPicture(logicalX, a.x, a.width, a.pictureWidth);
}

int Window::ToWindowY(int logicalY) const {
    const PictureArea& a = mPictureArea;
    return FromPicture(logicalY, a.y, a.height, a.pictureHeight);
}

void SetPresentedPictureArea(SDL_Window* sdlWindow, const PictureArea& area) {
    if (Window* window = sdlWindow ? FindWindowBySdlId(SDL_GetWindowID(sdlWindow)) : nullptr)
        window->SetPictureArea(area);
}

bool RegisterClass(const WindowClass& windowClass) {
    // The name is tested before video is started, so a duplicate fails without touching the
    // driver.
    if (FindClass(windowClass.className)) {
        gLastError = kErrorClassAlreadyExists;
        return false;
    }
    if (!StartVideo()) {
        gLastError = kErrorVideoUnavailable;
        return false;
    }
    gClasses.push_back({windowClass.className ? windowClass.className : "", windowClass});
    return true;
}

bool IsClassRegistered(const char* className) {
    return FindClass(className) != nullptr;
}

Window* CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                     int width, int height) {
    const RegisteredClass* registered = FindClass(className);
    if (!registered) {
        gLastError = kErrorClassDoesNotExist;
        return nullptr;
    }
    if (!StartVideo()) { // video may have been stopped since the class was registered
        gLastError = kErrorVideoUnavailable;
        return nullptr;
    }
    Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // A popup covers the desktop, so its requested position is dropped, and it does not become
    // resizable even if WS_THICKFRAME is also set.
    if (style & WS_POPUP) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        x = y = 0;
    } else if (style & WS_THICKFRAME) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* sdlWindow =
        SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1), flags);
    if (!sdlWindow) {
        gLastError = kErrorCannotCreateWindow;
        return nullptr;
    }
    auto* window = new Window(sdlWindow, registered->windowClass.procedure,
                              registered->windowClass.style, style);
    // Once in the list, the window can be found by its SDL id. It becomes the main window if no
    // older one is open.
    gWindows.push_back(window);
    // Keys whose release went with an earlier window are not down for this one.
    ResetKeyboardState();
    return window;
}

void DestroyWindow(Window* window) {
    // The pointer is only compared here, so null or an already destroyed window is ignored without
    // being read.
    auto it = std::find(gWindows.begin(), gWindows.end(), window);
    if (it == gWindows.end())
        return;
    // The window is still listed and whole while its procedure handles WM_DESTROY. Its pending
    // messages are dropped afterwards, which covers those posted by that handler, and before the
    // delete, so none is left pointing at freed memory.
    SendMessage(window, WM_DESTROY, 0, 0);
    // Searched again because the procedure may have created or destroyed other windows, which
    // would invalidate the earlier iterator.
    gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
    RemoveMessagesFor(window);
    delete window;
}

void ShowWindow(Window* window, ShowCommand command) {
    if (!window)
        return;
    SDL_Window* sdl = window->GetSdlWindow();
    switch (command) {
    case ShowCommand::Normal:
        SDL_ShowWindow(sdl);
        // Without a window manager nothing hands the window the focus, so it is activated
        // here the way a desktop activates a newly shown window.
        if (IsHeadless())
            PostMessage(window, WM_ACTIVATEAPP, 1, 0);
        break;
    case ShowCommand::Minimize:
        SDL_MinimizeWindow(sdl);
        break;
    case ShowCommand::Restore:
        SDL_RestoreWindow(sdl);
        break;
    }
}

void UpdateWindow(Window* window) {
    if (window)
        SendMessage(window, WM_PAINT, 0, 0);
}

Window* GetMainWindow() {
    return gWindows.empty() ? nullptr : gWindows.front();
}

Window* FindWindowBySdlId(uint32_t sdlWindowId) {
    for (Window* window : gWindows)
        if (window->GetSdlWindowId() == sdlWindowId)
            return window;
    return nullptr;
}

void GetDesktopSize(int& width, int& height) {
    SDL_DisplayMode mode;
    // Without video, or if SDL cannot report the mode, callers still get a usable size of 640 by
    // 480.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = 640;
        height = 480;
    }
}

void ShowCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void CaptureMouse(Window* window) {
    if (window && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseMouseCapture() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
}

// Takes picture coordinates, the same kind that mouse messages report, and scales them to window
// pixels for SDL.
void SetCursorPos(Window* window, int x, int y) {
    if (window && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WarpMouseInWindow(window->GetSdlWindow(), window->ToWindowX(x), window->ToWindowY(y));
}

uint32_t GetLastError() {
    return gLastError;
}

void SetLastError(uint32_t code) {
    gLastError = code;
}

} // namespace platform
