#pragma once
// The program's one top-level window: its class, creation, window procedure, activation and
// the keyboard hook that keeps the desktop's task-switch keys away from the game.

#include "platform/window/WindowMessages.h"

// Registers the class "Vorlanx" once per process; later calls succeed at once.
bool RegisterWindowClass();
// Full screen covers the desktop; otherwise a framed window with the game's screen size as its
// client area at (100, 100). Null on failure (logged).
platform::Window* CreateMainWindow(bool fullScreen);

platform::LResult WindowProc(platform::Window* window, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);
void OnActivateApp(platform::Window* window, bool active);
void SetKeyboardHook(bool install);
platform::LResult KeyboardHookProc(int code, platform::WParam wParam, platform::LParam lParam);

// Captures the mouse for the main window while a button is held.
void CaptureMouse();
// Removes the keyboard hook and minimises the window (it stays until DestroyMainWindow).
void CloseMainWindow(platform::Window* window);
// Frees the main window at the end of a pass, after the renderer has let go of it.
void DestroyMainWindow();

// Where the sound code's CD-audio notices go: posted to the window (context) as MM_MCINOTIFY,
// from whichever thread the device reports on.
void PostMediaNotice(void* window, uint32_t code, uint32_t deviceId);

// The enter actions of the logo and intro screens.
bool PlayLogoMovie();
bool PlayIntroMovie();
