// The creature and structure lists of the information window: what each lists and in which
// order, paging with its titles at both window sizes, the rows a rectangle picks, the refresh
// every two seconds, the lit rows of the selection, and selecting from the list with a click or
// a box through the game interface.

#include "SelectionTestSupport.h"

#include "common/renderer/BitmapFont.h"
#include "ui/InfoView.h"
#include "ui/ObjectListPane.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using selection_test::ScreenPoint;

// Tests the list pages first alone and then through the game interface. Objects go into the fake
// world with Unit and Building; MakeList puts one page into a window of the wanted width, and
// Rebuild or the window's Draw reads the world into the shown ids. Titles, paging and rectangle
// picks all work on those ids, so an object added or lost later shows up only after another read
// or a lookup by id. The last test leaves mView unused and clicks in the interface's own window.
class ObjectListPaneTest : public selection_test::SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        mHost.mStrings["InfoViewPane1"] = "Creatures";
        mHost.mStrings["InfoViewPane2"] = "Structures";
    }
    void TearDown() override {
        // The window goes first, since its page was built with the interface and the host.
        mView.reset();
        SelectionTest::TearDown();
    }
    // A window of its own at the screen width, with one list page in it.
    template <class Pane>
    Pane& MakeList(int32_t screenWidth) {
        // Assigning the new window destroys the old one with its page, so a reference from an
        // earlier MakeList is dead after this.
        mView = std::make_unique<InfoView>(screenWidth, &mHost);
        auto pane = std::make_unique<Pane>(mView->GetSharedFrame(), mIntf, mHost);
        // The reference is taken before the pointer is moved away. It stays good because only
        // ownership moves, not the page itself.
        Pane& made = *pane;
        // Both kinds of list go into the same slot, so a creature list sits in the structures slot
        // here.
        mView->InstallPane(InfoView::kStructuresPane, std::move(pane));
        mView->SelectPane(InfoView::kStructuresPane);
        return made;
    }
    void Buildings(int32_t count, int32_t owner = 1, int32_t firstId = 100) {
        for (int32_t i = 0; i < count; ++i)
            Building(firstId + i, owner, float(i), 0.0f);
    }
    // The ids of the player's objects in list order that carry the bits.
    std::vector<int32_t> ListOrder(int32_t player, uint32_t bits) {
        std::vector<int32_t> ids;
        // Reads the fake world's own order, so the tests don't assume how new objects are placed
        // in it.
        for (GameThing* object : mWorld.mPlayerObjects[player])
            if (object->ObjectTypeBits & bits)
                ids.push_back(object->s.mId);
        return ids;
    }

    std::unique_ptr<InfoView> mView;
};

TEST_F(ObjectListPaneTest, PagesHoldEighteenRowsOrNineAndTheTitleCountsThem) {
    struct Case {
        int32_t screenWidth;
        int32_t buildings;
        std::vector<std::string> titles; // page by page
        std::vector<size_t> rows;
    };
    // A single page has no number in its title, and neither has an empty list. 19 buildings make
    // 18 + 1 rows in the big window and 9 + 9 + 1 in the small one.
    const Case cases[] = {
        {640, 0, {"Structures"}, {0}},
        {640, 18, {"Structures"}, {18}},
        {640, 19, {"Structures 1/2", "Structures 2/2"}, {18, 1}},
        {320, 9, {"Structures"}, {9}},
        {320, 19, {"Structures 1/3", "Structures 2/3", "Structures 3/3"}, {9, 9, 1}},
    };
    for (const Case& c : cases) {
        // Objects and player lists are cleared together, so nothing from the last case is listed.
        mHost.mObjects.clear();
        mWorld.mPlayerObjects.clear();
        Buildings(c.buildings);
        StructuresPane& list = MakeList<StructuresPane>(c.screenWidth);
        const std::string label =
            std::to_string(c.buildings) + " at " + std::to_string(c.screenWidth);
        const std::vector<int32_t> all = ListOrder(1, type_bits::kBuilding);
        for (size_t page = 0; page < c.titles.size(); ++page) {
            if (page > 0)
                list.Scroll(0, 32, true);
            list.Rebuild();
            EXPECT_EQ(list.GetTitle(), c.titles[page]) << label;
            ASSERT_EQ(list.GetShownIds().size(), c.rows[page]) << label;
            if (!list.GetShownIds().empty()) {
                // The first id on a page is at page times rows per page: page 2 of the small
                // window starts at 2 * 9 = 18, the last of 19.
                EXPECT_EQ(list.GetShownIds().front(), all[page * size_t(list.GetRowsPerPage())])
                    << "rows keep the list's order: " << label;
            }
        }
        list.Scroll(0, 32, true);
        // One more scroll on the last page must leave it there. An empty list also counts as one
        // page, so its page stays 0.
        EXPECT_EQ(list.GetCurrentPage(), int32_t(c.titles.size()) - 1)
            << "no page after the last: " << label;
    }
}

TEST_F(ObjectListPaneTest, CreaturesOfAnAllyWhoLetsUsCommandFollowOurOwnAndNoOthers) {
    Unit(1, 1, 0, 0);
    Unit(2, 1, 1, 0);
    Building(3, 1, 2, 0);
    Unit(20, 2, 0, 5); // commands: listed after ours
    Unit(30, 3, 0, 6); // shares sight only
    Unit(40, 4, 0, 7); // an enemy
    Unit(50, 5, 0, 8); // lets us command, but only players 1 to 4 are asked
    // The entries run from the other player to player 1, as it is the owner who grants. Bit 8
    // admits units to the list; bit 4 alone doesn't, as player 3 shows.
    mWorld.mAlliances[{2, 1}] = 8 | 2;
    mWorld.mAlliances[{3, 1}] = 4 | 2;
    mWorld.mAlliances[{4, 1}] = 1;
    mWorld.mAlliances[{5, 1}] = 8;
    CreaturesPane& creatures = MakeList<CreaturesPane>(640);
    creatures.Rebuild();
    // Unit 2 comes before unit 1 because the page keeps the world's order, and the ally's unit
    // follows the whole of our own group.
    EXPECT_EQ(creatures.GetShownIds(), (std::vector<int32_t>{2, 1, 20}));
    EXPECT_EQ(creatures.GetTitle(), "Creatures");

    StructuresPane& structures = MakeList<StructuresPane>(640);
    structures.Rebuild();
    // The building was left out of the creature list and is the only entry here.
    EXPECT_EQ(structures.GetShownIds(), std::vector<int32_t>{3});
    EXPECT_EQ(structures.GetShownPlayer(), 1);
}

TEST_F(ObjectListPaneTest, OnlyAPressedMoveTurnsAPageAndAShorterListLowersIt) {
    Buildings(40); // three pages
    StructuresPane& list = MakeList<StructuresPane>(640);
    list.Rebuild();
    struct Step {
        int32_t dx, dy;
        bool pressed;
        int32_t page;
        bool dirty;
    };
    // Pages run from 0 to 2. Right and down go forward, left and up go back, and (5, -3) goes
    // forward although its y part points up. A move that leaves the page as it was must not ask
    // for a redraw.
    const Step steps[] = {
        {0, 32, false, 0, false}, {0, 0, true, 0, false},     {0, 32, true, 1, true},
        {32, 0, true, 2, true},   {32, 0, true, 2, false},    {-32, 0, true, 1, true},
        {0, -32, true, 0, true},  {-32, -32, true, 0, false}, {5, -3, true, 1, true},
    };
    for (const Step& s : steps) {
        list.Rebuild(); // clears nothing itself: the window's draw does
        const bool was = list.IsDirty();
        list.Scroll(s.dx, s.dy, s.pressed);
        EXPECT_EQ(list.GetCurrentPage(), s.page) << s.dx << "," << s.dy << " " << s.pressed;
        // Only a flag that the scroll itself raised counts; one that was up before, as may be on
        // the first round, is ignored.
        EXPECT_EQ(list.IsDirty() && !was, s.dirty) << s.dx << "," << s.dy << " " << s.pressed;
        Surface screen;
        ASSERT_TRUE(screen.CreateOffscreen(640, 480));
        mView->Draw(&screen, 308, 0); // clears the dirty flag
    }
    list.Scroll(0, 32, true);
    list.Scroll(0, 32, true);
    EXPECT_EQ(list.GetCurrentPage(), 2);
    // Five buildings fit on one page, so page 2 no longer exists and Rebuild has to lower it to 0.
    mWorld.mPlayerObjects[1].resize(5);
    list.Rebuild();
    EXPECT_EQ(list.GetCurrentPage(), 0);
    EXPECT_EQ(list.GetLastPage(), 0);
    EXPECT_EQ(list.GetTitle(), "Structures");
}

TEST_F(ObjectListPaneTest, ARectanglePicksTheRowsItCoversAndTheTitleAlonePicksNothing) {
    Buildings(5);
    StructuresPane& list = MakeList<StructuresPane>(640);
    list.Rebuild();
    const std::vector<int32_t> rows = list.GetShownIds();
    const int32_t top = list.ListTop(); // 38
    ASSERT_EQ(top, 38);
    // The list isn't rebuilt after this, so row 3 still holds the id while the host no longer
    // knows the object.
    mHost.mObjects.erase(rows[3]); // vanished since the rebuild
    struct Case {
        int32_t x1, y1, x2, y2;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {100, 6, 300, top - 1, {}},                                 // the title
        {100, top, 100, top, {rows[0]}},                            // one pixel of the first row
        {100, top + 15, 100, top + 15, {rows[0]}},                  // its last pixel
        {100, top + 16, 120, top + 3 * 16 + 2, {rows[1], rows[2]}}, // row 3 is gone
        {0, 0, 400, 400, {rows[0], rows[1], rows[2], rows[4]}},     // all, as far as rows go
        {0, top, 5, top + 40, {}},                                  // left of the interior
        {326, top, 400, top + 40, {}},                              // right of it
        {100, 326, 120, 400, {}},                                   // below it
        {100, top + 5 * 16, 120, top + 9 * 16, {}},                 // empty rows
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        // The return value tells whether any row was picked, so it is false for a rectangle that
        // covers only empty rows.
        EXPECT_EQ(list.GetObjectsInRect(ids, c.x1, c.y1, c.x2, c.y2), !c.ids.empty())
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(ids, c.ids) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(ObjectListPaneTest, InLowResolutionTheListStartsSixteenRowsHigherInASmallerWindow) {
    Buildings(3);
    StructuresPane& list = MakeList<StructuresPane>(320);
    list.Rebuild();
    ASSERT_EQ(list.ListTop(), 19);
    const std::vector<int32_t> rows = list.GetShownIds();
    std::vector<int32_t> ids;
    EXPECT_FALSE(list.GetObjectsInRect(ids, 50, 18, 60, 18)) << "the title's last row";
    EXPECT_TRUE(list.GetObjectsInRect(ids, 50, 19 + 16, 60, 19 + 16));
    EXPECT_EQ(ids, std::vector<int32_t>{rows[1]});
    ids.clear();
    EXPECT_FALSE(list.GetObjectsInRect(ids, 163, 19, 200, 40)) << "right of the interior";
}

TEST_F(ObjectListPaneTest, AShownListIsReadAgainAfterTwoSecondsAndAnAbsentPlayerIsNamed) {
    platform::SetSteppedTicksForTesting(true);
    Buildings(2);
    MakeList<StructuresPane>(640);
    auto& list = *static_cast<StructuresPane*>(mView->GetPane(InfoView::kStructuresPane));
    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(640, 480));
    mView->Draw(&screen, 308, 0);
    EXPECT_EQ(list.GetShownIds().size(), 2u);
    Building(7, 1, 9, 9);
    // The new building doesn't mark the list dirty, so only the passing of time can bring it in.
    // The limit is exclusive: 2000 ticks are too few and 2001 are enough.
    platform::AdvanceTicksForTesting(2000);
    mView->Draw(&screen, 308, 0);
    EXPECT_EQ(list.GetShownIds().size(), 2u) << "two seconds: not yet";
    platform::AdvanceTicksForTesting(1);
    mView->Draw(&screen, 308, 0);
    EXPECT_EQ(list.GetShownIds().size(), 3u);

    mWorld.mActive.clear();
    // The clock hasn't moved since the last read, so the dirty flag is what makes this draw read
    // the player again.
    list.SetDirty();
    mView->Draw(&screen, 308, 0);
    EXPECT_EQ(list.GetTitle(), "No player #1");
    EXPECT_TRUE(list.GetShownIds().empty());
}

TEST_F(ObjectListPaneTest, SelectedRowsAreLitBesideTheirPictures) {
    Buildings(3);
    StructuresPane& list = MakeList<StructuresPane>(640);
    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(640, 480));
    mView->Draw(&screen, 308, 0);
    // The first draw was needed to fill the shown ids; this selects the middle row of the three.
    mIntf.mSelection = {list.GetShownIds()[1]};
    const platform::Rect whole{0, 0, 640, 480};
    // Wiped to 0 so that what the first draw left can't be taken for the result of the second.
    screen.Fill(&whole, 0);
    mView->Draw(&screen, 308, 0);
    // The window starts at 308, with a border of 6 and a picture 16 wide, so this is 100 pixels
    // into the text part. The middle of row 0 is 38 + 8 = 46, and that of row 1 is 62.
    const int32_t x = 308 + 6 + 16 + 100, rowMiddle = list.ListTop() + 8;
    EXPECT_EQ(Pixel16(screen, x, rowMiddle), 0) << "row 0 is not selected";
    EXPECT_EQ(Pixel16(screen, x, rowMiddle + 16), BitmapFont::PackColor(0x402000));
    EXPECT_EQ(Pixel16(screen, 308 + 6 + 8, rowMiddle + 16), 0) << "the picture's square";
}

TEST_F(ObjectListPaneTest, TheActivityFollowsTheFirstTaskType) {
    struct Case {
        int32_t type;
        const char* key;
    };
    const Case cases[] = {
        {0, "InfoViewFollow"}, {3, "InfoViewRune"},          {6, "InfoViewRune"},
        {8, nullptr},          {12, "InfoViewAttack"},       {14, "InfoViewAnima"},
        {17, "InfoViewMove"},  {24, "InfoViewHoldPosition"}, {25, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        const char* key = ObjectListPane::ActivityKey(c.type);
        // Null means no activity is shown. It is compared as a dash, because a std::string can't
        // be made from a null pointer.
        EXPECT_EQ(std::string(key ? key : "-"), std::string(c.key ? c.key : "-")) << c.type;
    }
}

// Through the game interface: the creatures page from its key, a click on a row selects that
// unit alone, a box over rows adds them.
TEST_F(ObjectListPaneTest, AClickOnARowSelectsItsUnitAndABoxOverRowsSelectsThem) {
    for (int32_t id = 1; id <= 4; ++id)
        Unit(id, 1, float(id), 0);
    mIntf.ShowInfoPage(GameIntf::kCreaturesPage);
    ASSERT_EQ(mIntf.GetInfoView()->GetCurrentPane(), uint32_t(InfoView::kCreaturesPane));
    // The page reads its list when it is drawn, so the ids below depend on this call.
    mIntf.Draw();
    auto* list =
        static_cast<ObjectListPane*>(mIntf.GetInfoView()->GetPane(InfoView::kCreaturesPane));
    const std::vector<int32_t> rows = list->GetShownIds();
    ASSERT_EQ(rows.size(), 4u);
    const int32_t left = mIntf.GetPanelLeft(), top = list->ListTop();

    // Four pixels into row 1. Pressing and releasing at the same point makes a click, not a box.
    mIntf.OnLButtonDown(left + 100, top + 16 + 4);
    mIntf.OnLButtonUp(left + 100, top + 16 + 4);
    EXPECT_EQ(Selected(), std::vector<int32_t>{rows[1]});

    // The box runs from 2 to 35 pixels below the list's top, and 35 / 16 = 2, so it touches rows
    // 0, 1 and 2. Row 1 is already selected and must not appear twice.
    Box(ScreenPoint{left + 60, top + 2}, ScreenPoint{left + 200, top + 2 * 16 + 3});
    EXPECT_EQ(Selected(), (std::vector<int32_t>{rows[2], rows[1], rows[0]}))
        << "added from the last row up";

    mIntf.OnLButtonDown(left + 100, 10); // the title
    mIntf.OnLButtonUp(left + 100, 10);
    // The title covers no row, so the click picks nothing and must not clear the three selected
    // units either.
    EXPECT_EQ(Selected().size(), 3u) << "a click on the title changes nothing";
}

} // namespace
