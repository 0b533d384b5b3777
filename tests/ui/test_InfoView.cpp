// The information window: its geometry at both screen sizes, the borders round the interior,
// which page is current and when a page is rebuilt, and the page operations reaching only the
// page being shown.

#include "CommandBarTestSupport.h"
#include "InfoPaneTestSupport.h"

#include "common/renderer/BitmapFont.h"
#include "ui/InfoView.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using commandbar_test::CommandHost;
using infopane_test::RecordingPane;

// Exercises the information window with recording pages, which write every operation they get to
// one shared log with their slot number in front, so the log tells which page was reached. The
// host hands out pictures by name through plain pointers, while the fixture owns the surfaces. The
// borders are painted when the view is made, so pictures have to be registered before Make is
// called. A new view starts on the big map's slot.
class InfoViewTest : public surface_test::SurfaceTest {
protected:
    void TearDown() override {
        // The host's plain pointers go first, so that none is left pointing at a surface destroyed
        // on the next line.
        mHost.mBitmaps.clear();
        mBitmaps.clear(); // before the renderer goes
        SurfaceTest::TearDown();
    }
    std::unique_ptr<InfoView> Make(int32_t screenWidth) {
        mHost.mWidth = screenWidth;
        return std::make_unique<InfoView>(screenWidth, &mHost);
    }
    RecordingPane& Install(InfoView& view, uint32_t index) {
        auto pane = std::make_unique<RecordingPane>(view.GetSharedFrame(), mLog, int32_t(index));
        // Taken before the move. Moving the unique_ptr hands over ownership but leaves the page
        // where it is, so the reference holds for as long as the view keeps the page.
        RecordingPane& installed = *pane;
        view.InstallPane(index, std::move(pane));
        return installed;
    }
    // A solid picture of one pixel value.
    Surface* Solid(const std::string& name, int32_t width, int32_t height, uint32_t value) {
        auto surface = std::make_unique<Surface>();
        EXPECT_TRUE(surface->CreateOffscreen(width, height));
        const platform::Rect whole{0, 0, width, height};
        surface->Fill(&whole, value);
        mHost.mBitmaps[name] = surface.get();
        // Keeps the surface alive for the host, which has only the pointer. The move does not
        // change the surface's address.
        mBitmaps.push_back(std::move(surface));
        return mBitmaps.back().get();
    }

    CommandHost mHost;
    std::vector<std::string> mLog;
    std::vector<std::unique_ptr<Surface>> mBitmaps;
};

// The window is the interior with a border on both sides: 320 + 2 * 6 = 332 and 160 + 2 * 3 = 166.
// The size does not grow with the screen: a width of 800 gets the small window, just as 320 does.
TEST_F(InfoViewTest, TheWindowIs332SquareAtFullSizeAnd166InLowResolution) {
    struct Case {
        int32_t screenWidth;
        bool high;
        int32_t border, interior, window, lineHeight;
    };
    const Case cases[] = {
        {640, true, 6, 320, 332, 16},
        {320, false, 3, 160, 166, 8},
        {800, false, 3, 160, 166, 8},
    };
    for (const Case& c : cases) {
        auto view = Make(c.screenWidth);
        const InfoFrame& frame = view->GetFrame();
        EXPECT_EQ(frame.highResolution, c.high) << c.screenWidth;
        EXPECT_EQ(frame.border, c.border) << c.screenWidth;
        EXPECT_EQ(frame.width, c.interior) << c.screenWidth;
        EXPECT_EQ(frame.height, c.interior) << c.screenWidth;
        EXPECT_EQ(frame.LineHeight(), c.lineHeight) << c.screenWidth;
        ASSERT_NE(frame.surface, nullptr) << c.screenWidth;
        EXPECT_EQ(frame.surface->Width(), c.window) << c.screenWidth;
        EXPECT_EQ(frame.surface->Height(), c.window) << c.screenWidth;
    }
}

TEST_F(InfoViewTest, TheFourBordersFrameTheInteriorAndAnOversizedOneIsLeftOut) {
    for (int32_t screenWidth : {640, 320}) {
        // Drops the pictures of the previous size, so that the second round finds only its own.
        mHost.mBitmaps.clear();
        const InfoFrame geometry = InfoFrame::ForScreenWidth(screenWidth);
        const int32_t b = geometry.border, w = geometry.width, side = geometry.WindowSize();
        // The first two strips span the whole side, corners included; the other two cover only the
        // height of the interior.
        Solid("bigmapborder1.bmp", side, b, 0x1111);
        Solid("bigmapborder2.bmp", side, b, 0x2222);
        Solid("bigmapborder3.bmp", b, w, 0x3333);
        Solid("bigmapborder4.bmp", b + 1, w, 0x4444); // one pixel too wide: would run outside
        auto view = Make(screenWidth);
        Surface& window = *view->GetFrame().surface;
        EXPECT_EQ(Pixel16(window, side / 2, 0), 0x1111) << screenWidth;
        EXPECT_EQ(Pixel16(window, side / 2, side - 1), 0x2222) << screenWidth;
        EXPECT_EQ(Pixel16(window, 0, side / 2), 0x3333) << screenWidth;
        // Still clear, so the strip that is too wide was left out as a whole and not cut to fit.
        EXPECT_EQ(Pixel16(window, side - 1, side / 2), 0) << screenWidth;
        EXPECT_EQ(Pixel16(window, b, b), 0) << "the interior stays clear";
    }
}

TEST_F(InfoViewTest, SelectingAnotherPageRebuildsItOnItsNextDrawAndTheSameOneChangesNothing) {
    auto view = Make(640);
    RecordingPane& map = Install(*view, InfoView::kBigMapPane);
    RecordingPane& list = Install(*view, InfoView::kCreaturesPane);
    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(640, 480));

    EXPECT_EQ(view->GetCurrentPane(), uint32_t(InfoView::kBigMapPane));
    // 308 is 640 - 332, which puts the window against the right edge of the screen.
    view->Draw(&screen, 308, 0);
    view->Draw(&screen, 308, 0);
    EXPECT_EQ(map.mRebuilds, 1) << "drawn again without a change: no rebuild";

    view->SelectPane(InfoView::kBigMapPane);
    // Selecting the page already shown must not mark it, or each such call would cost a rebuild.
    EXPECT_FALSE(map.IsDirty());
    view->SelectPane(InfoView::kCreaturesPane);
    EXPECT_TRUE(list.IsDirty());
    view->Draw(&screen, 308, 0);
    EXPECT_EQ(list.mRebuilds, 1);
    EXPECT_EQ(map.mRebuilds, 1) << "only the current page draws";

    view->SelectPane(InfoView::kBigMapPane);
    EXPECT_TRUE(map.IsDirty()) << "back to a page: rebuilt even if nothing changed";
    // kPaneCount is one past the last slot. The call is ignored and the current page stays.
    view->SelectPane(InfoView::kPaneCount);
    EXPECT_EQ(view->GetCurrentPane(), uint32_t(InfoView::kBigMapPane)) << "out of range";
}

// Two pages are installed but only slot 2 is selected, so a "0" at the start of a log entry would
// mean that an operation went to the wrong page.
TEST_F(InfoViewTest, PageOperationsReachOnlyTheCurrentPageAndAnEmptySlotAnswersNothing) {
    auto view = Make(640);
    Install(*view, InfoView::kBigMapPane);
    Install(*view, InfoView::kStructuresPane);
    view->SelectPane(InfoView::kStructuresPane);

    std::vector<int32_t> ids;
    Vector3 point;
    view->Scroll(-32, 0, true);
    view->Zoom(30, -1, -1);
    EXPECT_TRUE(view->GetObjectsInRect(ids, 7, 8, 9, 10));
    EXPECT_TRUE(view->ScreenToWorld(point, 11, 12));
    view->Toggle(false);
    EXPECT_EQ(mLog, (std::vector<std::string>{"2 scroll -32 0 1", "2 zoom 30 -1 -1", "2 rect",
                                              "2 world", "2 toggle off"}));
    // The page's answers have to come back through the view into the caller's variables, not just
    // its return value.
    EXPECT_EQ(ids, std::vector<int32_t>{207});
    EXPECT_EQ(point.z, 2.0f);

    mLog.clear();
    // Emptied so that the check at the end can tell whether an empty slot adds any ids.
    ids.clear();
    // An empty slot can be selected. Operations on it then do nothing, and the two queries return
    // false and leave the list of ids as it was.
    view->SelectPane(InfoView::kObjectivesPane); // nothing installed there
    view->Scroll(0, 32, true);
    view->Zoom(-30, 0, 0);
    view->Toggle(true);
    EXPECT_FALSE(view->GetObjectsInRect(ids, 0, 0, 100, 100));
    EXPECT_FALSE(view->ScreenToWorld(point, 0, 0));
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(ids.empty());

    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(640, 480));
    view->Draw(&screen, 308, 0); // an empty slot shows the bare window
}

// The slot is already current when the second page arrives, so no SelectPane call marks it. It
// still has to be built on its first draw, or the window would go on showing the old page's
// picture.
TEST_F(InfoViewTest, APageInstalledLaterReplacesTheSlotAndIsRebuiltFirst) {
    auto view = Make(320);
    RecordingPane& first = Install(*view, InfoView::kMessageLogPane);
    view->SelectPane(InfoView::kMessageLogPane);
    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(320, 240));
    view->Draw(&screen, 154, 0);
    EXPECT_EQ(first.mRebuilds, 1);
    // The view now holds the new page in this slot, so the reference to the first one must not be
    // used from here on.
    RecordingPane& second = Install(*view, InfoView::kMessageLogPane);
    EXPECT_EQ(view->GetPane(InfoView::kMessageLogPane), &second);
    view->Draw(&screen, 154, 0);
    EXPECT_EQ(second.mRebuilds, 1);
    // An index out of range gives null, so callers can test the result.
    EXPECT_EQ(view->GetPane(InfoView::kPaneCount), nullptr);
}

} // namespace
