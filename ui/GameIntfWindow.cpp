// The information window's share of the mouse: clicks and boxes on its pages pick the objects
// the page shows or the world point under a map, Control with a button zooms, and double clicks
// follow a page's object or zoom all the way. Points reach the pages in window coordinates.

#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/MapKnowledge.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"

namespace {

// The information window's mouse region starts here, as a share of the screen width.
constexpr float kWindowRegionShare = 0.48125f;
constexpr int32_t kHeldZoomStep = 30;
constexpr int32_t kWholeZoom = 999999;
constexpr float kMapPointHeight = 10.0f;

} // namespace

bool GameIntf::InWindowRegion(int32_t x) const {
    return mInfoShown && mInfoView &&
           float(x) >= float(mHost.GetScreenWidth()) * kWindowRegionShare;
}

void GameIntf::CentreMapOnUnlessMapShown(const GameThing& object) {
    if (mInfoView && mInfoView->GetCurrentPane() != InfoView::kBigMapPane)
        CentreMapOn(object.s.mPosition.x, object.s.mPosition.y);
}

void GameIntf::PageClick(int32_t x, int32_t y) {
    if (!mInfoView || mLeft.control)
        return;
    const int32_t windowX = x - GetPanelLeft();
    std::vector<int32_t> ids;
    if (mInfoView->GetObjectsInRect(ids, windowX, y, windowX, y))
        if (GameThing* object = mHost.FindObject(ids.front())) {
            CentreMapOnUnlessMapShown(*object);
            if (!mPointTarget || mObjectTarget) {
                OnTargetObject(object);
                return;
            }
        }
    Vector3 point;
    if (!mInfoView->ScreenToWorld(point, windowX, y))
        return;
    if (mPointTarget || !mSelection.empty())
        OnTargetGround(point);
    else if (!mObjectTarget && mKnowledge)
        mKnowledge->GoToMapPoint(point.x, point.y, kMapPointHeight);
}

void GameIntf::WindowBoxSelect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t panelLeft = GetPanelLeft();
    std::vector<int32_t> ids;
    if (!mInfoView->GetObjectsInRect(ids, left - panelLeft, top, right - panelLeft, bottom))
        return;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        if (const GameThing* object = mHost.FindObject(*id))
            CentreMapOnUnlessMapShown(*object);
        AddToSelection(*id);
    }
}

void GameIntf::WindowPress(int32_t x, int32_t y) {
    if (!InWindowRegion(x) || !ControlHeld())
        return;
    const int32_t windowX = x - GetPanelLeft();
    mInfoView->Zoom(0, windowX, y);
    mInfoView->Scroll(windowX, y, false);
}

void GameIntf::ZoomWhileHeld() {
    InputHandler* input = mHost.GetInput();
    if (!input || !InWindowRegion(input->GetPointerX()))
        return;
    if (mLeft.held && mLeft.control)
        mInfoView->Zoom(kHeldZoomStep, -1, -1);
    else if (mRight.held && mRight.control)
        mInfoView->Zoom(-kHeldZoomStep, -1, -1);
}

bool GameIntf::WindowDoubleClick(int32_t x, int32_t y, bool left) {
    if (mHost.IsPaused() || !mInfoShown || !mInfoView || (left && !InWindowRegion(x)))
        return false;
    const ButtonPress& press = left ? mLeft : mRight;
    if (press.control) {
        mInfoView->Toggle(true);
        mInfoView->Zoom(left ? kWholeZoom : -kWholeZoom, -1, -1);
        return true;
    }
    if (!left)
        return false;
    const int32_t windowX = x - GetPanelLeft();
    std::vector<int32_t> ids;
    Spectre* camera = mHost.GetLocalSpectre();
    if (camera && mInfoView->GetObjectsInRect(ids, windowX, y, windowX, y))
        camera->FollowObject(ids.front());
    return true;
}
