/*
 * Turns SDL events into window messages, appended to the caller's list in the order they arise.
 * Key, text and mouse events of an unknown window go to the main window, while window events of an
 * unknown window are dropped. A key passes the hook before anything is appended for it. The mouse
 * buttons held are remembered between calls and sent with each mouse message, so events must be
 * handed over in the order they happened.
 */
#include "platform/window/EventTranslation.h"

#include "platform/window/KeyTable.h"
#include "platform/window/Window.h"

#include <SDL.h>

namespace platform {
namespace {

// Set by a press and cleared by a release in TranslateButton; moves read it, so a drag arrives as
// moves with the button's bit set.
WParam gButtonsHeld = 0; // MK_ bits of the mouse buttons down

// Null only when the id is unknown and there is no main window either; callers then drop the
// event.
Window* TargetWindow(uint32_t sdlWindowId) {
    Window* window = FindWindowBySdlId(sdlWindowId);
    return window ? window : GetMainWindow();
}

// Each KMOD_ mask covers the left and the right key, so either one sets the flag.
KeyModifiers ModifiersOf(uint16_t mod) {
    return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0};
}

// SDL's mouse events carry no modifiers, so Shift and Control are read as they stand at the time
// of translation, not of the event.
WParam MouseWParam() {
    const KeyModifiers mods = ModifiersOf(static_cast<uint16_t>(SDL_GetModState()));
    return gButtonsHeld | (mods.shift ? MK_SHIFT : 0) | (mods.control ? MK_CONTROL : 0);
}

// Keys whose press also types a control character.
int ControlCharacterOf(uint8_t virtualKey) {
    switch (virtualKey) {
    case 0x08: // backspace
    case 0x09: // tab
    case 0x0D: // enter
    case 0x1B: // escape
        return virtualKey;
    default:
        return -1;
    }
}

// Yields one key message and, for the few keys in ControlCharacterOf, a WM_CHAR after it. A key
// missing from the table is dropped before the hook sees it.
void TranslateKey(const SDL_KeyboardEvent& key, KeyHookCall hook, std::vector<WindowMessage>& out) {
    const KeyInfo* info = FindKeyBySdlScancode(key.keysym.scancode);
    Window* window = TargetWindow(key.windowID);
    if (!info || !window)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    const KeyModifiers mods = ModifiersOf(key.keysym.mod);
    // A release always reports the key as down before; a press does so only when it is an
    // automatic repeat.
    const bool wasDown = down ? key.repeat != 0 : true;
    const LParam lParam = PackKeyLParam(info->scanCode, info->extended, mods.alt, wasDown, !down);
    // Swallowing here drops the control character along with the key message, since neither has
    // been appended yet.
    if (hook && hook(info->virtualKey, lParam, mods))
        return;
    // Alt held, or F10 by itself, selects the system messages: Alt+Enter gives WM_SYSKEYDOWN and,
    // because of the Alt test below, no WM_CHAR.
    const bool system = mods.alt || info->virtualKey == VK_F10;
    const uint32_t message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The known bit tells ApplyKeyMessage that the other bits are real; without it, the modifiers
    // sent here would be ignored there.
    const uint8_t modifiers = kMessageModifiersKnown | (mods.control ? kMessageControl : 0) |
                              (mods.shift ? kMessageShift : 0) | (mods.alt ? kMessageAlt : 0);
    out.push_back({window, message, info->virtualKey, lParam, modifiers});
    // SDL reports typed text in separate events that leave these control characters out, so their
    // WM_CHAR is made from the key press. Repeats count as presses and type the character again.
    const int character = ControlCharacterOf(info->virtualKey);
    if (down && character >= 0 && !mods.alt && !mods.control)
        out.push_back({window, WM_CHAR, static_cast<WParam>(character), lParam & 0xFFFFFFFF});
}

// One WM_CHAR per character that fits in Latin-1; others have no code the game could use.
void TranslateText(const SDL_TextInputEvent& text, std::vector<WindowMessage>& out) {
    Window* window = TargetWindow(text.windowID);
    if (!window)
        return;
    // Read as unsigned, so that bytes from 0x80 up compare and shift as positive numbers.
    const auto* p = reinterpret_cast<const unsigned char*>(text.text);
    while (*p) {
        uint32_t code;
        int length;
        if (*p < 0x80) {
            code = *p;
            length = 1;
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            // Joins five bits of the first byte and six of the second: 0xC3 0xA9 gives 0xC0 | 0x29
            // = 0xE9.
            code = (uint32_t(*p & 0x1F) << 6) | (p[1] & 0x3F);
            length = 2;
        } else {
            code = 0x100; // not Latin-1: skip the whole sequence
            length = 1;
            // The terminator is no continuation byte, so this cannot run past the end of the text.
            // The three bytes 0xE2 0x82 0xAC are skipped as one character.
            while ((p[length] & 0xC0) == 0x80)
                ++length;
        }
        // Two-byte sequences can also lie beyond Latin-1: 0xC4 0x80 gives 0x100 and is dropped
        // here.
        if (code < 0x100)
            out.push_back({window, WM_CHAR, code, 1});
        p += length;
    }
}

// 0 marks a button without a message; TranslateButton then leaves the event out and the held
// buttons unchanged.
WParam ButtonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

// The down message of a button; up is one more and double click two more.
uint32_t ButtonDownMessage(WParam bit) {
    return bit == MK_LBUTTON ? WM_LBUTTONDOWN : bit == MK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

void TranslateButton(const SDL_MouseButtonEvent& button, std::vector<WindowMessage>& out) {
    Window* window = TargetWindow(button.windowID);
    const WParam bit = ButtonBit(button.button);
    if (!window || bit == 0)
        return;
    const uint32_t downMessage = ButtonDownMessage(bit);
    uint32_t message;
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        // The held buttons change before MouseWParam reads them, so a down message includes its
        // own button and an up message does not.
        gButtonsHeld |= bit;
        // Every second click of a series is a double click, as with a desktop's timing.
        const bool doubleClick =
            window->WantsDoubleClicks() && button.clicks >= 2 && button.clicks % 2 == 0;
        // The double click replaces the down message instead of following it: for a window that
        // wants them, clicks 1 to 4 arrive as down, double, down, double.
        message = doubleClick ? downMessage + 2 : downMessage;
    } else {
        gButtonsHeld &= ~bit;
        message = downMessage + 1;
    }
    out.push_back({window, message, MouseWParam(),
                   PackPoint(window->ToLogicalX(button.x), window->ToLogicalY(button.y))});
}

// There is no fallback to the main window here, or the close or resize of an unknown window would
// be taken for the main window's own.
void TranslateWindowEvent(const SDL_WindowEvent& event, std::vector<WindowMessage>& out) {
    Window* window = FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    int width = 0, height = 0;
    // Maximize and restore events carry no size, so it is asked of the window; size changes and
    // moves bring their numbers in data1 and data2.
    SDL_GetWindowSize(window->GetSdlWindow(), &width, &height);
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({window, WM_SIZE, SIZE_RESTORED, PackPoint(event.data1, event.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({window, WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.push_back({window, WM_SIZE, SIZE_MAXIMIZED, PackPoint(width, height)});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({window, WM_SIZE, SIZE_RESTORED, PackPoint(width, height)});
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.push_back({window, WM_MOVE, 0, PackPoint(event.data1, event.data2)});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({window, WM_PAINT, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({window, WM_ACTIVATEAPP, 1, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({window, WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({window, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace

void TranslateEvent(const SDL_Event& event, KeyHookCall hook, std::vector<WindowMessage>& out) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, hook, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, out);
        break;
    case SDL_MOUSEMOTION:
        if (Window* window = TargetWindow(event.motion.windowID))
            out.push_back({window, WM_MOUSEMOVE, MouseWParam(),
                           PackPoint(window->ToLogicalX(event.motion.x),
                                     window->ToLogicalY(event.motion.y))});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, out);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_QUIT: // the desktop session or the last window asks the program to end
        // Sends a close and not WM_QUIT, so the window's procedure decides what follows. Without a
        // main window the request is dropped.
        if (Window* window = GetMainWindow())
            out.push_back({window, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

// Without this, a button held while the old window went away would still show as down in the new
// window's mouse messages.
void ResetTranslationState() {
    gButtonsHeld = 0;
}

} // namespace platform
