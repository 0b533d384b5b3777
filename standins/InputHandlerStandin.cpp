#include "standins/InputHandlerStandin.h"

#include "platform/window/MessageQueue.h"

namespace {

const InputCallbackTable* gCurrentTable = nullptr;

void Call(int slot, int32_t a, int32_t b) {
    if (gCurrentTable && gCurrentTable->slots[slot])
        gCurrentTable->slots[slot](a, b);
}

} // namespace

void SetInputCallbacks(const InputCallbackTable* table) {
    gCurrentTable = table;
}

namespace {

// The slots a mouse-button message calls, in order (-1: none).
struct ButtonSlots {
    uint32_t message;
    int first, second;
};

constexpr ButtonSlots kButtonSlots[] = {
    {platform::WM_LBUTTONDOWN, kInputLeftPress, -1},
    {platform::WM_LBUTTONUP, kInputLeftRelease, kInputLeftClick},
    {platform::WM_RBUTTONDOWN, kInputRightPress, -1},
    {platform::WM_RBUTTONUP, kInputRightRelease, kInputRightClick},
    {platform::WM_LBUTTONDBLCLK, kInputLeftDoubleClick, -1},
    {platform::WM_RBUTTONDBLCLK, kInputRightDoubleClick, -1},
    {platform::WM_MBUTTONDOWN, kInputMiddlePress, -1},
    {platform::WM_MBUTTONUP, kInputMiddleClick, -1},
};

} // namespace

bool InputHandler::HandleWindowMessage(uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam) {
    using namespace platform;
    for (const ButtonSlots& button : kButtonSlots) {
        if (button.message != message)
            continue;
        Call(button.first, PointX(lParam), PointY(lParam));
        if (button.second >= 0)
            Call(button.second, PointX(lParam), PointY(lParam));
        return true;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        mPointerX = PointX(lParam);
        mPointerY = PointY(lParam);
        Call(kInputMouseMove, mPointerX, mPointerY);
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!(lParam & kKeyPreviousStateBit)) // repeats are not presses
            Call(kInputKeyPress, GameKeyCodeFromLParam(lParam) | (IsControlDown() ? 0x100 : 0), 0);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Call(kInputKeyRelease, GameKeyCodeFromLParam(lParam), 0);
        return true;
    case WM_CHAR:
        Call(kInputCharacter, static_cast<int32_t>(wParam), 0);
        return true;
    default:
        return false;
    }
}
