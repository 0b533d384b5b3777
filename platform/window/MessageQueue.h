#pragma once
// The window-message queue: SDL events are translated into window messages when the queue runs
// dry, messages posted by the program (from any thread) wait in the same queue, and a dispatch
// hands each to its window's procedure.

#include "platform/window/WindowMessages.h"

namespace platform {

// Takes the next message, translating pending SDL events first when the queue is empty. A
// SIGINT or SIGTERM received since the last look becomes WM_CLOSE for the main window.
bool PeekMessage(WindowMessage& message);
// Calls the window's procedure; a message without a window (WM_QUIT) goes nowhere.
LResult DispatchMessage(const WindowMessage& message);
// Calls the window's procedure at once, bypassing the queue.
LResult SendMessage(Window* window, uint32_t message, WParam wParam, LParam lParam);

// Appends to the queue; safe from any thread.
void PostMessage(Window* window, uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);

// Drops, without dispatching, every queued message whose id lies in [first, last], after
// translating what SDL has pending.
void RemoveMessages(uint32_t first, uint32_t last);
// Drops every queued message of a window that is going away.
void RemoveMessagesFor(Window* window);

// A keyboard hook sees every key message before it is queued (code 0, virtual key, lParam)
// and swallows it by returning non-zero. One hook at a time.
using KeyboardHookProcedure = LResult (*)(int code, WParam wParam, LParam lParam);
bool SetKeyboardHook(KeyboardHookProcedure hook);
bool RemoveKeyboardHook();
LResult CallNextHook(int code, WParam wParam, LParam lParam);
// Whether a Control key is down: as of the key being hooked inside a hook, else now.
bool IsControlDown();

} // namespace platform
