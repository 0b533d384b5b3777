// The game interface's pointer handling: hovering over the panel, clicks offered to the panel's
// controls, and the press times that turn a held button into a drag.

#include "platform/Ticks.h"
#include "platform/window/KeyboardState.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"

namespace {

constexpr uint32_t kBoxDragMilliseconds = 501;
constexpr uint32_t kRightDragMilliseconds = 250;

} // namespace

bool GameIntf::ShiftHeld() const {
    // GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the
    // value negative.
    return platform::GetKeyState(platform::VK_SHIFT) < 0;
}

bool GameIntf::ControlHeld() const {
    return platform::GetKeyState(platform::VK_CONTROL) < 0;
}

int32_t GameIntf::PanelY(int32_t y) const {
    // With a view height of 342, screen row 400 is panel row 58; rows over the view come out
    // negative.
    return y - mHost.GetViewHeight();
}

GIControl* GameIntf::ControlAt(int32_t x, int32_t panelY) const {
    // Where controls overlap, the earlier one in the list wins.
    for (GIControl* control : mControls)
        if (control->Contains(x, panelY))
            return control;
    return nullptr;
}

void GameIntf::OnMouseMove(int32_t x, int32_t y) {
    const int32_t viewHeight = mHost.GetViewHeight();
    // The test on the flag limits this to one repaint when the pointer comes back up into the
    // view.
    if (y < viewHeight && x < mHost.GetScreenWidth() && mRedraw[3]) {
        mRedraw[3] = 0;
        Invalidate();
    }
    // The strip reaches 31 rows into the view: with a height of 342 it starts at row 311. In that
    // overlap the flag is cleared above and set again here.
    if (y > viewHeight - 32) {
        mRedraw[3] = 1;
        Invalidate();
    }
    HoverPanel(x, PanelY(y));
    if (y < viewHeight)
        UpdateCursor(x, y);
}

void GameIntf::HoverPanel(int32_t x, int32_t panelY) {
    if (mHovered && !mHovered->Contains(x, panelY)) {
        // Just the rollover state is undone; a button that has since gone into another state keeps
        // it.
        if (mHovered->mState == InterfaceButton::kRollover)
            mHovered->mState = InterfaceButton::kNormal;
        mHovered = nullptr;
        mPanelRedraw = 1;
        Invalidate();
    }
    const bool playing = mHost.GetInputMode() == InputHandler::kPlaying;
    GIControl* control = ControlAt(x, panelY);
    if (!control) {
        // The index is compared first so that moving about over empty space does not recompose the
        // panel each time.
        if (mCommandBar && mCommandBar->mHoverIndex != -1) {
            mCommandBar->mHoverIndex = -1;
            mPanelRedraw = 1;
            Invalidate();
        }
        if (mChatLine)
            mChatLine->Clear();
        return;
    }
    auto* button = dynamic_cast<InterfaceButton*>(control);
    if (button && button->mState == InterfaceButton::kNormal) {
        button->mState = InterfaceButton::kRollover;
        mHovered = button;
        mPanelRedraw = 1;
    }
    // Zeroed first, so a control that writes no tooltip leaves an empty text, and the chat line is
    // cleared instead of showing stale characters.
    char tooltip[GIControl::kTooltipSize + 4] = {};
    control->GetTooltip(x, panelY, tooltip);
    if (control != mCommandBar && mCommandBar)
        mCommandBar->mHoverIndex = -1;
    if (playing && mChatLine) {
        if (tooltip[0])
            mChatLine->SetText(tooltip);
        else
            mChatLine->Clear();
    }
    Invalidate();
}

void GameIntf::RecordPress(ButtonPress& press, int32_t x, int32_t y) {
    if (mHost.IsPaused())
        return;
    press.held = 1;
    press.time = mHost.GetPressTicks();
    press.x = x;
    press.y = y;
    // Control is noted at the moment of the press; DragStep reads this copy, so letting go of the
    // key later does not turn the press into a box.
    press.control = ControlHeld() ? 1 : 0;
}

bool GameIntf::OfferToControls(bool (GIControl::*handler)(int32_t, int32_t), int32_t x, int32_t y) {
    const int32_t panelY = PanelY(y);
    if (mHost.IsPaused() || panelY < 0)
        return false; // the world: selection
    // A control's click may rebuild the list (a page button): walk a copy.
    for (GIControl* control : std::vector<GIControl*>(mControls))
        if ((control->*handler)(x, panelY))
            return true;
    return false;
}

void GameIntf::OnLButtonDown(int32_t x, int32_t y) {
    // Leftover drag state is cleared even while paused, although RecordPress then records nothing.
    mBoxDrag = mRightDrag = 0;
    RecordPress(mLeft, x, y);
    if (!mHost.IsPaused())
        WindowPress(x, y);
}

void GameIntf::OnLButtonUp(int32_t x, int32_t y) {
    if (mHost.IsPaused())
        return;
    // A box takes the place of a click. Without a recorded press the release selects nothing, as
    // after a double click, which clears held itself.
    if (mBoxDrag)
        BoxSelect(x, y);
    else if (mLeft.held)
        ClickAt(x, y);
    mLeft.held = 0;
    mBoxDrag = 0;
    RefreshPanel();
}

void GameIntf::OnRButtonDown(int32_t x, int32_t y) {
    if (mHost.IsPaused())
        return;
    mBoxDrag = mRightDrag = 0;
    // Recorded before the window test below, because DragStep uses this press to scroll the
    // information window.
    RecordPress(mRight, x, y);
    if (mInfoShown && x >= GetPanelLeft())
        return; // the window's own right button
    // The right button held over the view turns the camera with the mouse.
    mMouseLook = 1;
    mHost.SetMenuCursor(false);
    mHost.CaptureMouse();
}

void GameIntf::OnRButtonUp(int32_t x, int32_t y) {
    // Done whether or not the game is paused, so a pause during the press cannot leave the mouse
    // captured and the menu cursor hidden.
    if (mMouseLook) {
        mMouseLook = 0;
        mHost.ReleaseCapture();
        mHost.SetMenuCursor(true);
    }
    // Read before it is reset below: a press that became a drag must not also count as a right
    // click on the panel.
    const bool dragged = mRightDrag != 0;
    mRight.held = 0;
    mRightDrag = 0;
    if (!dragged)
        OfferToControls(&GIControl::OnRButtonUp, x, y); // a right click in the view orders nothing
    RefreshPanel();
}

void GameIntf::OnLButtonDblClk(int32_t x, int32_t y) {
    mBoxDrag = 0;
    mLeft.held = 0;
    if (y > mHost.GetViewHeight()) {
        // The panel's controls take double clicks in 640 x 480 units.
        const int32_t width = mHost.GetScreenWidth(), height = mHost.GetScreenHeight();
        if (mHost.IsPaused() || width <= 0 || height <= 0)
            return;
        // On a 1280 x 960 screen with a view height of 684, a double click at (1004, 700) is
        // passed on as (502, 8).
        const int32_t x640 = x * 640 / width, y480 = PanelY(y) * 480 / height;
        for (GIControl* control : std::vector<GIControl*>(mControls))
            if (control->OnLButtonDblClk(x640, y480))
                return;
    } else if (!WindowDoubleClick(x, y, true) && !(mInfoShown && x >= GetPanelLeft()))
        WorldClick(x, y); // another click on the world
}

void GameIntf::OnRButtonDblClk(int32_t x, int32_t y) {
    mRightDrag = 0;
    mRight.held = 0;
    WindowDoubleClick(x, y, false);
}

// Called once per drawing pass. The left button comes first: while its box is active the right
// drag is not advanced.
void GameIntf::DragStep() {
    const uint32_t now = mHost.GetPressTicks();
    InputHandler* input = mHost.GetInput();
    const int32_t cursorX = input ? input->GetPointerX() : mLeft.x;
    const int32_t cursorY = input ? input->GetPointerY() : mLeft.y;
    // The limit is inclusive: a press at 1000 is still a click at 1500 and becomes a box at 1501.
    // The right button needs more than 250.
    if (mLeft.held && !mLeft.control &&
        platform::TickDifference(now, mLeft.time) >= kBoxDragMilliseconds) {
        if (!mBoxDrag) {
            mBoxDrag = 1;
            mHost.CaptureMouse();
        }
        return;
    }
    if (!mRight.held || platform::TickDifference(now, mRight.time) <= kRightDragMilliseconds)
        return;
    if (!mRightDrag) {
        mRightDrag = 1;
        mHost.CaptureMouse();
        // Starting from the place of the press means the movement made during the waiting time
        // counts in the first scroll.
        mDragX = mRight.x;
        mDragY = mRight.y;
    }
    if (mInfoShown && mInfoView && !ControlHeld() && !mMouseLook)
        mInfoView->Scroll(4 * (cursorX - mDragX), 4 * (cursorY - mDragY), true);
    // Updated even when nothing was scrolled, so the window does not jump once Control is
    // released.
    mDragX = cursorX;
    mDragY = cursorY;
}
