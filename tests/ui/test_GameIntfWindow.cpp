// The game interface's mouse over the information window: a click picks the page's object or
// its world point, Control with a press zooms and centres the page, double clicks zoom all the
// way or follow the page's object, and the sight-circle key reaches only the big map.

#include "InfoPaneTestSupport.h"
#include "SelectionTestSupport.h"

#include "ui/GameScreenInput.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using infopane_test::RecordingPane;
using platform::VK_CONTROL;

class GameIntfWindowTest : public selection_test::SelectionTest {
protected:
    // A recording page in every slot; the window opens on the page of the slot.
    void SetUp() override {
        SelectionTest::SetUp();
        InfoView& view = *mIntf.GetInfoView();
        for (uint32_t slot = 0; slot < InfoView::kPaneCount; ++slot) {
            auto pane = std::make_unique<RecordingPane>(view.GetSharedFrame(), mLog, int32_t(slot));
            mPanes[slot] = pane.get();
            view.InstallPane(slot, std::move(pane));
        }
    }
    void Open(int32_t page) {
        mIntf.ShowInfoPage(page);
        ASSERT_TRUE(mIntf.IsPanelShown());
        mLog.clear();
    }
    void ClickWindow(int32_t x, int32_t y) {
        mIntf.OnLButtonDown(mIntf.GetPanelLeft() + x, y);
        mIntf.OnLButtonUp(mIntf.GetPanelLeft() + x, y);
    }

    std::vector<std::string> mLog;
    RecordingPane* mPanes[InfoView::kPaneCount] = {};
};

TEST_F(GameIntfWindowTest, AClickPicksThePagesObjectElseItsWorldPointForTheSelection) {
    Unit(5, 1, 0, 0);
    Unit(6, 1, 3, 0);
    Open(GameIntf::kBigMapPage);
    RecordingPane& map = *mPanes[InfoView::kBigMapPane];

    map.mPickId = 6;
    ClickWindow(40, 50);
    EXPECT_EQ(Selected(), std::vector<int32_t>{6});
    EXPECT_EQ(mLog, std::vector<std::string>{"0 rect"}) << "an object: no world point";

    mLog.clear();
    map.mPicksObjects = false;
    ClickWindow(40, 50);
    EXPECT_EQ(mLog, (std::vector<std::string>{"0 rect", "0 world"}));
    ASSERT_FALSE(mWorld.mOrders.empty()) << "the selection goes to the point";
    EXPECT_EQ(mWorld.mOrders.back().order.mPoint.x, 40.0f);
    EXPECT_EQ(mWorld.mOrders.back().order.mPoint.y, 50.0f);

    const size_t orders = mWorld.mOrders.size();
    mIntf.ClearSelection();
    ClickWindow(40, 50); // nothing selected: the camera goes there, no order
    EXPECT_EQ(mWorld.mOrders.size(), orders);

    mLog.clear();
    Hold(VK_CONTROL, true);
    ClickWindow(40, 50);
    Hold(VK_CONTROL, false);
    EXPECT_EQ(mLog, (std::vector<std::string>{"0 zoom 0 40 50", "0 scroll 40 50 0"}))
        << "Control at the press zooms and centres, and the release picks nothing";
}

TEST_F(GameIntfWindowTest, ControlPressesOutsideTheWindowAndPlainPressesReachNoPage) {
    Open(GameIntf::kStructuresPage);
    Hold(VK_CONTROL, true);
    mIntf.OnLButtonDown(mIntf.GetPanelLeft() - 1, 50);
    mIntf.OnLButtonUp(mIntf.GetPanelLeft() - 1, 50);
    Hold(VK_CONTROL, false);
    EXPECT_EQ(mLog, std::vector<std::string>{}) << "the world's click";
    mIntf.OnLButtonDown(mIntf.GetPanelLeft() + 9, 50);
    EXPECT_EQ(mLog, std::vector<std::string>{});
}

TEST_F(GameIntfWindowTest, AButtonHeldWithControlOverTheWindowZoomsEachFrame) {
    Open(GameIntf::kBigMapPage);
    const int32_t x = mIntf.GetPanelLeft() + 30, y = 40;
    const InputCallbackTable none{};
    const InputCallbackTable* before = GetInputCallbacks();
    SetInputCallbacks(&none); // the pointer moves only while a screen takes input
    mHost.mInput.HandleWindowMessage(platform::WM_MOUSEMOVE, 0,
                                     platform::LParam(uint32_t(x) | (uint32_t(y) << 16)));
    SetInputCallbacks(before);
    Hold(VK_CONTROL, true);
    mIntf.OnLButtonDown(x, y);
    mLog.clear();
    mIntf.Draw();
    mIntf.Draw();
    mIntf.OnLButtonUp(x, y);
    mIntf.OnRButtonDown(x, y);
    mIntf.Draw();
    mIntf.OnRButtonUp(x, y);
    Hold(VK_CONTROL, false);
    mIntf.Draw();
    EXPECT_EQ(mLog,
              (std::vector<std::string>{"0 zoom 30 -1 -1", "0 zoom 30 -1 -1", "0 zoom -30 -1 -1"}));
}

TEST_F(GameIntfWindowTest, DoubleClicksZoomAllTheWayWithControlElseAskForThePagesObject) {
    Unit(7, 1, 0, 0);
    Open(GameIntf::kBigMapPage);
    const int32_t x = mIntf.GetPanelLeft() + 30;

    Hold(VK_CONTROL, true);
    mIntf.OnLButtonDown(x, 40);
    mIntf.OnLButtonUp(x, 40);
    mLog.clear();
    mIntf.OnLButtonDblClk(x, 40);
    EXPECT_EQ(mLog, (std::vector<std::string>{"0 toggle on", "0 zoom 999999 -1 -1"}));
    mLog.clear();
    mIntf.OnRButtonDown(x, 40);
    mIntf.OnRButtonUp(x, 40);
    mIntf.OnRButtonDblClk(x, 40);
    EXPECT_EQ(mLog, (std::vector<std::string>{"0 toggle on", "0 zoom -999999 -1 -1"}));
    Hold(VK_CONTROL, false);

    mPanes[InfoView::kBigMapPane]->mPickId = 7;
    mIntf.OnLButtonDown(x, 40);
    mIntf.OnLButtonUp(x, 40);
    mLog.clear();
    mIntf.OnLButtonDblClk(x, 40);
    // Without Control the camera follows the object the page picks (the camera finds it through
    // the running server, which this test has not).
    EXPECT_EQ(mLog, std::vector<std::string>{"0 rect"});
}

TEST_F(GameIntfWindowTest, TheSightCircleKeyTogglesOnlyTheBigMap) {
    Open(GameIntf::kLogPage);
    DispatchKeyEvent(99);
    EXPECT_EQ(mLog, std::vector<std::string>{});
    Open(GameIntf::kBigMapPage);
    DispatchKeyEvent(99);
    EXPECT_EQ(mLog, std::vector<std::string>{"0 toggle off"});
}

} // namespace
