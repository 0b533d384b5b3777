// The command bar: its layout, the menu of each selection, what each command does, the targets
// it waits for, its tooltips and its production display.

#include "CommandBarTestSupport.h"

#include "ai/BuildingAI.h"
#include "ai/OrderRecord.h"

#include <cmath>

namespace {

using namespace commandbar_test;
using namespace command_code;
using Codes = std::vector<int32_t>;

// Tests that depend on what a menu offers or what a thing costs fill mWorld through AddTemplates
// before Start. The costs and radii set there are the figures later tests expect back, so a change
// to one changes the expected tooltips, refusals, placement rings and production progress.
class CommandBarMenus : public CommandBarTest {
protected:
    // Every class the bar names; those listed unavailable stay out of menus.
    void AddTemplates(const std::vector<std::string>& unavailable = {}) {
        // A withheld class still gets its template and is only flagged unavailable, so a lookup by
        // name finds it. The default empty list makes every class available.
        auto available = [&](const char* name) {
            return std::find(unavailable.begin(), unavailable.end(), name) == unavailable.end();
        };
        // The type bit is OR-ed in, so bits the template already carries stay set.
        for (const char* name :
             {"GreenStorage", "BlueStorage", "RedStorage", "GCritBld", "BCritBld", "RCritBld",
              "GunTower1", "GunTower2", "GunTower3", "Mine", "Fence"})
            mWorld.AddTemplate<Building>(name, available(name)).ObjectTypeBits |=
                type_bits::kBuilding;
        // The two radii differ on purpose: placing a plant must show 35 as the ring radius and 250
        // as the check radius, and equal values would hide a swap of the two.
        AnimaPlant& plant = mWorld.AddTemplate<AnimaPlant>("AnimaPlant", available("AnimaPlant"));
        plant.mTapRadius = 250.0f;
        plant.s.mCollisionRadius = 35.0f;
        plant.mCost[1] = 40.0f;
        // The half unit matters. A player holding 100.0 must be refused and one holding exactly
        // 100.5 accepted, while the texts show the cost cut to 100.
        for (const char* name : {"HiveBld1", "HiveBld2", "HiveBld3"}) {
            HiveBld& hive = mWorld.AddTemplate<HiveBld>(name, available(name));
            hive.mCost[0] = 100.5f;
        }
        // The names come from the bar's own table of commands, so the templates stay in step with
        // the codes from kFirstCreature to kLastCreature. The cost of 40 is the base of the
        // production test: 10 paid gives a progress of 0.25.
        for (int32_t code = kFirstCreature; code <= kLastCreature; ++code) {
            const char* name = CommandClassName(code);
            Creature& creature = mWorld.AddTemplate<Creature>(name, available(name));
            creature.p.mRequiredAnima[0] = 40.0f;
        }
        // Runes carry their cost in the third colour alone, so a tooltip that mixed up the colours
        // would not read 0/0/12.
        for (int32_t code = kFirstRuneBldg; code <= kLastRuneBldg; ++code) {
            const char* name = CommandClassName(code);
            Rune& rune = mWorld.AddTemplate<Rune>(name, available(name));
            rune.ObjectTypeBits |= type_bits::kRune;
            rune.mRuneAnima[2] = 12.0f;
        }
        // This must follow the loop that creates GreenStorage. The cast is to a reference, so a
        // template of another type throws instead of giving null. At a rate of 1.5 the 30 set here
        // reads as 45.
        dynamic_cast<Building&>(*mWorld.GetTemplateAt(mWorld.FindTemplateIndex("GreenStorage")))
            .mCost[1] = 30.0f;
    }
};

// Buttons are numbered along the first row and then the second, so i % 7 gives the column and i <
// 7 the row. At 640 wide, button 8 lies at left 37, top 37.
TEST_F(CommandBarMenus, ButtonsLieInTwoRowsOfSevenScaledToTheScreen) {
    struct Case {
        int32_t width, height, w, h, step, secondTop;
    };
    // Half of 37 is 18.5, and the two directions settle it differently: at 320 by 240 the columns
    // step by 18 while the second row starts at 19. That is why step and secondTop are separate
    // fields.
    for (const Case& c : {Case{640, 480, 32, 32, 37, 37}, Case{320, 240, 16, 16, 18, 19}}) {
        mHost.mWidth = c.width;
        mHost.mHeight = c.height;
        Start();
        for (int i = 0; i < CommandBar::kButtonCount; ++i) {
            const platform::Rect& r = Bar().GetButton(i).rect;
            const int32_t top = i < 7 ? 0 : c.secondTop;
            EXPECT_EQ(r.left, c.step * (i % 7)) << c.width << " button " << i;
            EXPECT_EQ(r.top, top) << c.width << " button " << i;
            EXPECT_EQ(r.right - r.left, c.w);
            EXPECT_EQ(r.bottom - r.top, c.h);
        }
        // Each screen size needs a fresh start, so the interface is shut down before the next pass
        // calls Start again.
        mIntf.Shutdown();
    }
}

// Only the first id decides. With {12, 10} the other player's unit leads and the bar offers no
// commands, although unit 10 is the player's own; with {10, 11} the plain unit leads and the
// engineer behind it does not bring up the engineer's menu.
TEST_F(CommandBarMenus, TheModeFollowsTheFirstSelectedObject) {
    AddTemplates();
    Start();
    Unit(10, 1, "ABA");
    Unit(11, 1, "AAA", true);
    Unit(12, 2, "ABA");
    Structure(20, 1, "GCritBld");
    Structure(21, 1, "BCritBld");
    Structure(22, 1, "RCritBld");
    Structure(23, 1, "GreenStorage");
    Hive(24);
    struct Case {
        std::vector<int32_t> selection;
        int32_t mode;
    };
    // Id 77 belongs to no object here. A selection led by such an id counts as an empty one and
    // gives the spell menu.
    const Case cases[] = {{{}, CommandBar::kSpellMenu},        {{12, 10}, CommandBar::kNoCommands},
                          {{10, 11}, CommandBar::kUnitMenu},   {{11}, CommandBar::kEngineerMenu},
                          {{20}, CommandBar::kGreenBirthMenu}, {{21}, CommandBar::kBlueBirthMenu},
                          {{22}, CommandBar::kRedBirthMenu},   {{23}, CommandBar::kBuildingMenu},
                          {{24}, CommandBar::kHiveMenu},       {{77}, CommandBar::kSpellMenu}};
    for (const Case& c : cases) {
        Select(c.selection);
        EXPECT_EQ(Bar().GetMode(), c.mode)
            << "first " << (c.selection.empty() ? 0 : c.selection[0]);
    }
}

// An engineer's page is the plain unit's list with 80, 86 and 85 worked in and a build code at the
// end. The order of the codes is part of the check, as it is the order of the buttons.
TEST_F(CommandBarMenus, UnitsAndEngineersGetTheirOrdersAndTheirBuildMenuOfTheirClass) {
    AddTemplates();
    Start();
    Unit(10, 1, "ABA");
    Select({10});
    EXPECT_EQ(Bar().GetCodes(), (Codes{1, 77, 83, 78, 79, 84, 81, 82, 87, 88}));
    struct Case {
        const char* cls;
        int32_t buildCode;
    };
    // The class name picks the build code: AAA gives 2, AAB gives 3 and AAC gives 4. A name
    // outside these three, such as XYZ, falls to 4 as well.
    for (const Case& c : {Case{"AAA", 2}, Case{"AAB", 3}, Case{"AAC", 4}, Case{"XYZ", 4}}) {
        Unit(11, 1, c.cls, true);
        Select({11});
        EXPECT_EQ(Bar().GetCodes(),
                  (Codes{1, 77, 83, 78, 79, 84, 80, 81, 82, 86, 85, 87, 88, c.buildCode}))
            << c.cls;
        EXPECT_EQ(Bar().GetButton(13).code, c.buildCode);
    }
}

// Each grade keeps what the grade below offers and adds its own: grade 1 adds 7, 13 and 10 to
// grade 0, and grade 2 adds 8, 14 and 11 to grade 1. The additions stand beside their own kind,
// not at the end of the list.
TEST_F(CommandBarMenus, BuildMenusOfferTheGradesAvailableClasses) {
    AddTemplates({"Fence"});
    Start();
    struct Case {
        int32_t grade;
        Codes codes;
    };
    const Case cases[] = {
        {0, {5, 6, 12, 15, 9, 89}},
        {1, {5, 6, 7, 12, 13, 15, 9, 10, 89}},
        {2, {5, 6, 7, 8, 12, 13, 14, 15, 9, 10, 11, 89}},
    };
    for (const Case& c : cases) {
        // The grade is added both to the command and to the mode, so the three build commands and
        // the three build pages must each stay consecutive and in the same order.
        Bar().ExecuteCommand(kBuildMenuA + c.grade);
        EXPECT_EQ(Bar().GetMode(), CommandBar::kBuildMenu0 + c.grade);
        EXPECT_EQ(Bar().GetCodes(), c.codes) << "grade " << c.grade;
        // GetCodes passes over empty buttons: grade 0 lists six codes, yet its cancel sits on
        // button 13. The place therefore needs a check of its own.
        EXPECT_EQ(Bar().GetButton(13).code, kCancel);
    }
}

// Withholding ACC and BAA takes out codes 29 and 30, the last of the first colour and the first of
// the second. This shows that both ends of a range are filtered, not just its middle.
TEST_F(CommandBarMenus, BirthBuildingsProduceTheirColourOnlyOnceBuilt) {
    AddTemplates({"ACC", "BAA"});
    Start();
    struct Case {
        const char* cls;
        float progress;
        Codes codes;
    };
    // A building at 0.5 offers only 87, while one at 0.999 already produces. The test for a
    // finished building thus allows for a progress that stops just short of 1.
    const Case cases[] = {
        {"GCritBld", 0.5f, {87}},
        {"GCritBld", 0.999f, {87, 24, 25, 26, 27, 28}},
        {"BCritBld", 1.0f, {87, 31, 32, 33, 34, 35, 36, 37, 38}},
        {"RCritBld", 1.0f, {87, 39, 40, 41, 42, 43, 44, 45, 46, 47}},
    };
    for (const Case& c : cases) {
        Structure(20, 1, c.cls, c.progress);
        Select({20});
        EXPECT_EQ(Bar().GetCodes(), c.codes) << c.cls << " at " << c.progress;
    }
}

// A half-built hive offers nothing, not even the spell of its stored rune. Once finished, it drops
// the button of each withheld class: HiveBld1 without HiveBld2 and AAA loses 18 and 21, and keeps
// 20 and 54.
TEST_F(CommandBarMenus, EachHiveGradeProducesUpgradesAndOffersItsSpells) {
    struct Case {
        const char* cls;
        float progress;
        std::vector<std::string> unavailable;
        Codes codes;
    };
    const Case cases[] = {
        {"HiveBld1", 0.5f, {}, {}},
        {"HiveBld1", 1.0f, {}, {21, 20, 18, 54}},
        {"HiveBld1", 1.0f, {"HiveBld2", "AAA"}, {20, 54}},
        {"HiveBld2", 1.0f, {}, {21, 22, 20, 19, 54}},
        {"HiveBld2", 1.0f, {"HiveBld3"}, {21, 22, 20, 54}},
        {"HiveBld3", 1.0f, {}, {21, 22, 23, 20, 54}},
        {"HiveBld3", 1.0f, {"AAC"}, {21, 22, 20, 54}},
    };
    for (const Case& c : cases) {
        // Availability differs from row to row, so the templates are dropped and added anew before
        // Start, and the interface is shut down at the end of the pass.
        mWorld.mTemplates.clear();
        AddTemplates(c.unavailable);
        Start();
        Hive(30, c.cls, c.progress);
        StoredRune(40, 0, 1, 0);
        Select({30});
        EXPECT_EQ(Bar().GetCodes(), c.codes) << c.cls << " at " << c.progress;
        mIntf.Shutdown();
    }
}

// Spell codes follow from rune kind and level: a kind starts at 54 + 3 * kind and offers one code
// for each level, up to three. Kind 2 at level 1 gives 60, and kind 5 at level 2 gives 69 and 70.
TEST_F(CommandBarMenus, SpellsFollowTheSummedLevelOfEachRuneKind) {
    AddTemplates();
    Start();
    Select({});
    EXPECT_TRUE(Bar().GetCodes().empty()) << "no hive, no spells";
    Hive(30);
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> runes; // kind, level
        Codes codes;
    };
    // Two level 1 runes of kind 0 count as one of level 2. Level 7 of kind 4 stops at three
    // spells, 66 to 68. The runes 5, 3, 4 come out in order of kind, not of slot, and kind 9 has
    // no spells at all.
    const Case cases[] = {
        {{{0, 2}}, {54, 55}},
        {{{0, 1}, {0, 1}}, {54, 55}},
        {{{0, 3}, {2, 1}}, {54, 55, 56, 60}},
        {{{5, 2}, {3, 1}, {4, 7}}, {63, 66, 67, 68, 69, 70}},
        {{{9, 3}}, {}},
    };
    for (const Case& c : cases) {
        auto& hive = dynamic_cast<HiveBld&>(*mWorld.mHive);
        // The slots are emptied first, since levels are summed over the whole hive and runes left
        // from the row before would raise the result.
        std::fill(std::begin(hive.mRuneSlots), std::end(hive.mRuneSlots), 0u);
        for (size_t i = 0; i < c.runes.size(); ++i)
            StoredRune(40 + int32_t(i), c.runes[i].first, c.runes[i].second, int(i));
        Select({});
        EXPECT_EQ(Bar().GetCodes(), c.codes);
    }
}

// The gap at 50 is the withheld WillRune; cancel still closes the list. A formation is numbered
// from the first formation code, so 74 - 72 gives formation 2.
TEST_F(CommandBarMenus, RuneBuildingsAndFormationsEndWithCancel) {
    AddTemplates({"WillRune"});
    Start();
    Bar().ExecuteCommand(kRuneMenu);
    EXPECT_EQ(Bar().GetCodes(), (Codes{48, 49, 51, 52, 53, 89}));
    Bar().ExecuteCommand(kFormations);
    EXPECT_EQ(Bar().GetCodes(), (Codes{72, 73, 74, 75, 76, 89}));
    Bar().ExecuteCommand(74);
    EXPECT_EQ(mIntf.GetFormation(), 2);
}

// Escape first ends a command that waits, then leaves a page with a back button for the
// selection's own page; on a page without one it leaves the bar alone.
TEST_F(CommandBarMenus, EscapeEndsTheWaitThenGoesBackFromEveryPageWithABackButton) {
    AddTemplates();
    Start();
    Unit(10, 1, "AAA", true);
    Select({10});
    // All five pages lead straight back to the engineer's page, whichever command would normally
    // have opened them, because the way back depends on the selection and not on the page before.
    for (int32_t page : {int32_t(CommandBar::kBuildMenu0), CommandBar::kBuildMenu0 + 1,
                         int32_t(CommandBar::kBuildMenu2), int32_t(CommandBar::kRuneBuildingMenu),
                         int32_t(CommandBar::kFormationMenu)}) {
        Bar().SetMode(page);
        EXPECT_TRUE(Bar().OnEscape()) << page;
        EXPECT_EQ(Bar().GetMode(), CommandBar::kEngineerMenu) << page;
    }
    // With a command waiting on a page that has a back button, two presses are needed: the first
    // ends only the wait and the second leaves the page. A third finds nothing to do and returns
    // false.
    Bar().SetMode(CommandBar::kBuildMenu0);
    Bar().ExecuteCommand(5); // a plant waits for its place
    // Clearing the sounds here means that the list compared below holds only what the first Escape
    // played.
    mHost.mSounds.clear();
    EXPECT_TRUE(Bar().OnEscape());
    EXPECT_EQ(Bar().GetPendingCode(), 0);
    EXPECT_FALSE(mIntf.IsPlacing());
    EXPECT_EQ(Bar().GetMode(), CommandBar::kBuildMenu0) << "the page stays for another choice";
    EXPECT_EQ(mHost.mSounds, std::vector{GameIntfHost::PanelSound::kCancel});
    EXPECT_TRUE(Bar().OnEscape());
    EXPECT_EQ(Bar().GetMode(), CommandBar::kEngineerMenu);
    EXPECT_FALSE(Bar().OnEscape()) << "the engineer's page has no back button";
    EXPECT_EQ(Bar().GetMode(), CommandBar::kEngineerMenu);
}

// Target mode and cursor go with the kind of target. Commands that wait for a point alone have
// mode 0 and cursor 1; those that accept an object have a mode above 0 and cursor 2 or 3. Code 80
// registers the bar for both kinds at once.
TEST_F(CommandBarMenus, EachCommandRunsAtOnceOrWaitsForItsTarget) {
    AddTemplates();
    Start();
    Unit(10, 1, "AAA", true);
    Select({10});
    struct Case {
        int32_t code;
        bool point, object;
        int32_t targetMode, cursor;
    };
    const Case cases[] = {
        {1, true, false, 0, 1},  {79, true, false, 0, 1}, {5, true, false, 0, 1},
        {6, true, false, 0, 1},  {17, true, false, 0, 1}, {69, true, false, 0, 1},
        {54, false, true, 6, 3}, {59, false, true, 6, 3}, {68, false, true, 6, 3},
        {57, false, true, 7, 2}, {61, false, true, 7, 2}, {65, false, true, 3, 3},
        {86, false, true, 3, 3}, {78, false, true, 3, 3}, {80, true, true, 2, 3},
        {83, false, true, 5, 2}, {85, false, true, 1, 3},
    };
    for (const Case& c : cases) {
        // Each row starts with nothing waiting, so a target left registered by the row before
        // cannot pass for this row's own.
        Bar().CancelPending();
        Bar().ExecuteCommand(c.code);
        EXPECT_EQ(Bar().GetPendingCode(), c.code);
        EXPECT_EQ(mIntf.GetPointTarget() == &Bar(), c.point) << c.code;
        EXPECT_EQ(mIntf.GetObjectTarget() == &Bar(), c.object) << c.code;
        EXPECT_EQ(Bar().GetTargetMode(), c.targetMode) << c.code;
        EXPECT_EQ(Bar().GetTargetCursor(), c.cursor) << c.code;
        EXPECT_EQ(mHost.mCursor, c.cursor) << c.code;
    }
    // The plant is the case with two radii: the ring takes the template's collision radius and the
    // check its tap radius.
    Bar().ExecuteCommand(5);
    EXPECT_TRUE(mIntf.IsPlacing());
    EXPECT_FLOAT_EQ(mIntf.GetRingRadius(), 35.0f);
    EXPECT_FLOAT_EQ(mIntf.GetCheckRadius(), 250.0f);
    // Cancelling has to undo everything the command set up: the placement, the registered target
    // and the host's cursor. A leftover target would send the next click to a command that has
    // ended.
    Bar().CancelPending();
    EXPECT_FALSE(mIntf.IsPlacing());
    EXPECT_EQ(mIntf.GetPointTarget(), nullptr);
    EXPECT_EQ(mHost.mCursor, 0);
}

// The upgrade goes to the server only when the player holds what the next stage costs; else
// the player hears the refusal and reads what it would cost.
TEST_F(CommandBarMenus, AHiveUpgradeThePlayerCannotPayForIsRefusedWithItsCost) {
    AddTemplates();
    Start();
    Hive(30);
    Select({30});
    // The refusal fills the format with the name of the next stage, HiveBld2, not of the hive as
    // it stands, followed by the three costs as whole numbers.
    mHost.mStrings = {{"HiveUpgradeCannotPay", "%s needs %d green %d blue %d red"},
                      {"HiveBld2", "Great hive"}};
    struct Case {
        float green;
        bool sent;
    };
    // Holding exactly the cost is enough. The last row comes after an accepted one, to show that a
    // success does not let the next attempt through unpaid.
    for (const Case& c : {Case{100.0f, false}, Case{100.5f, true}, Case{0.0f, false}}) {
        mWorld.mUpgrades.clear();
        mHost.mSounds.clear();
        // The message list keeps its lines across the rows, so the new line is found by its
        // distance from the count taken before the command.
        const uint32_t linesBefore = mIntf.GetMessageList()->Count();
        mHost.mAnima = {c.green, 0.0f, 0.0f};
        Bar().ExecuteCommand(kUpgradeHive2);
        EXPECT_EQ(mWorld.mUpgrades.size(), c.sent ? 1u : 0u) << c.green;
        if (c.sent)
            continue;
        EXPECT_EQ(mHost.mSounds, std::vector{GameIntfHost::PanelSound::kRefusal}) << c.green;
        ASSERT_EQ(mIntf.GetMessageList()->Count(), linesBefore + 1) << c.green;
        int32_t colour = 0;
        EXPECT_STREQ(mIntf.GetMessageList()->Get(linesBefore, colour),
                     "Great hive needs 100 green 0 blue 0 red")
            << c.green;
    }
}

// The upgrade's button looks greyed, every other row black, while the player cannot pay.
TEST_F(CommandBarMenus, AnUpgradeThePlayerCannotPayForLooksGreyed) {
    AddTemplates();
    Start();
    Hive(30);
    Select({30});
    int index = -1;
    for (int i = 0; i < CommandBar::kButtonCount; ++i)
        if (Bar().GetButton(i).code == kUpgradeHive2)
            index = i;
    // The test must stop here if no button was found, because index would still be -1 and the
    // lines below use it to fetch a button.
    ASSERT_GE(index, 0) << "the hive's bar offers the upgrade";
    const platform::Rect& button = Bar().GetButton(index).rect;
    Surface screen;
    ASSERT_TRUE(screen.CreateOffscreen(640, 480));
    const platform::Rect whole{0, 0, 640, 480};
    const auto white = uint16_t(screen.ColorToValue(255, 255, 255, 0));
    const auto black = uint16_t(screen.ColorToValue(0, 0, 0, 0));
    for (const float green : {100.0f, 100.5f}) {
        const bool greyed = green < 100.5f;
        // The screen starts white on each pass, so black left by the greyed pass cannot show up in
        // the second one, where the player can pay.
        screen.Fill(&whole, white);
        mHost.mAnima = {green, 0.0f, 0.0f};
        // Drawing at 0, 0 makes the button's own rectangle valid as screen coordinates for the
        // pixel checks below.
        Bar().Draw(&screen, 0, 0);
        const int x = button.left + button.Width() / 2;
        EXPECT_EQ(Pixel16(screen, x, button.top), greyed ? black : white) << green;
        EXPECT_EQ(Pixel16(screen, x, button.top + 1), white) << green;
        EXPECT_EQ(Pixel16(screen, x, button.top + 2), greyed ? black : white) << green;
        EXPECT_EQ(Pixel16(screen, x, button.bottom + 1), white) << "only the button " << green;
    }
}

// These commands need no target, so their effect can be read from mWorld straight after
// ExecuteCommand. The records are cleared between steps where a count or the latest entry would
// otherwise include earlier ones.
TEST_F(CommandBarMenus, ImmediateCommandsOrderTheSelection) {
    AddTemplates();
    Start();
    Unit(10, 1, "ABA").s.mPosition = Vector3(10, 0, 0);
    Unit(11, 1, "ABA").s.mPosition = Vector3(30, 20, 0);
    Hive(30);
    Select({10, 11, 30});
    struct Case {
        int32_t code;
        int32_t kind;
    };
    for (const Case& c : {Case{77, order_kind::kHoldPosition}, Case{81, order_kind::kScatter},
                          Case{88, order_kind::kGuardObject}}) {
        mWorld.mOrders.clear();
        Bar().ExecuteCommand(c.code);
        ASSERT_FALSE(mWorld.mOrders.empty()) << c.code;
        EXPECT_EQ(mWorld.mOrders.back().order.mKind, c.kind) << c.code;
        EXPECT_EQ(mWorld.mOrders.back().road, OrderRoad::Set);
    }
    mWorld.mOrders.clear();
    Bar().ExecuteCommand(kGroup);
    // The units stand at (10, 0) and (30, 20), so their mean is (20, 10). Each gets its own order
    // because their places differ, and the selected hive gets none.
    ASSERT_EQ(mWorld.mOrders.size(), 2u) << "each unit its place round the mean";
    Bar().ExecuteCommand(kSelfDestruct);
    EXPECT_EQ(mWorld.mEvents, (std::vector<std::pair<int32_t, uint8_t>>{{10, 1}, {11, 1}}))
        << "the hive never destroys itself";
    Select({30});
    // The funds must be set before the upgrade command, which compares them with the cost of 100.5
    // and would otherwise refuse.
    mHost.mAnima = {200.0f, 0.0f, 0.0f}; // what the next stage costs
    Bar().ExecuteCommand(kUpgradeHive2);
    EXPECT_EQ(mWorld.mUpgrades, std::vector<int32_t>{30});
    mWorld.mOrders.clear();
    // Production joins the building's queue instead of replacing its orders, and names the class
    // by its template index.
    Bar().ExecuteCommand(kFirstCreature);
    ASSERT_EQ(mWorld.mOrders.size(), 1u);
    EXPECT_EQ(mWorld.mOrders[0].road, OrderRoad::Queue);
    EXPECT_EQ(mWorld.mOrders[0].order.mKind, order_kind::kBuild);
    EXPECT_EQ(mWorld.mOrders[0].order.mTargetId, mWorld.FindTemplateIndex("AAA"));
    // No rune is stored in this hive, yet the request still goes out: ExecuteCommand does not look
    // for a rune first. Kind 16 is that of rune kind 5 at level 2, 5 * 3 + 1.
    Bar().ExecuteCommand(kSpawnGreenFountain);
    ASSERT_EQ(mWorld.mRunes.size(), 1u);
    EXPECT_EQ(mWorld.mRunes[0].kind, 16u);
    EXPECT_EQ(mWorld.mRunes[0].player, 1u);
}

// The return value says whether the bar took the click, not whether a command ran: an empty button
// returns true without a sound, and a point outside returns false.
TEST_F(CommandBarMenus, ClicksRunButtonsAndRightClicksTakeOneOutOfTheQueue) {
    AddTemplates();
    Start();
    Hive(30);
    Select({30});
    EXPECT_TRUE(ClickButton(13)) << "an empty button takes the click";
    EXPECT_TRUE(mHost.mSounds.empty());
    EXPECT_FALSE(Bar().OnLButtonUp(0, 0)) << "outside the bar";
    mWorld.mOrders.clear();
    EXPECT_TRUE(ClickButton(IndexOf(kFirstCreature)));
    ASSERT_EQ(mWorld.mOrders.size(), 1u);
    EXPECT_EQ(mHost.mSounds.back(), GameIntfHost::PanelSound::kClick);
    // The right click does not erase the recorded order; it sends a second one for the same
    // template by the Cancel road, which is why the count rises to two.
    EXPECT_TRUE(ClickButton(IndexOf(kFirstCreature), true));
    ASSERT_EQ(mWorld.mOrders.size(), 2u);
    EXPECT_EQ(mWorld.mOrders[1].road, OrderRoad::Cancel);
    EXPECT_EQ(mWorld.mOrders[1].order.mTargetId, mWorld.FindTemplateIndex("AAA"));
    ClickButton(IndexOf(kRuneMenu));
    EXPECT_EQ(Bar().GetMode(), CommandBar::kRuneBuildingMenu);
    ClickButton(13);
    EXPECT_EQ(mHost.mSounds.back(), GameIntfHost::PanelSound::kCancel);
    EXPECT_EQ(Bar().GetMode(), CommandBar::kHiveMenu) << "back to the selection's menu";

    Structure(20, 1, "GreenStorage");
    Select({20});
    // The right click sends 0 as the event's second value, where kSelfDestruct sends 1 for each
    // unit.
    ClickButton(0, true);
    EXPECT_EQ(mWorld.mEvents, (std::vector<std::pair<int32_t, uint8_t>>{{20, 0}}));
}

// The pressed button follows the waiting command. Since kMoveTo waits for a point only, the object
// target registered for kAttack must be gone after the switch.
TEST_F(CommandBarMenus, AClickOnAWaitingCommandPressesItsButton) {
    AddTemplates();
    Start();
    Unit(10, 1, "AAA", true);
    Select({10});
    ClickButton(IndexOf(kAttack));
    EXPECT_EQ(Bar().GetPressedButton(), IndexOf(kAttack));
    ClickButton(IndexOf(kMoveTo));
    EXPECT_EQ(Bar().GetPendingCode(), kMoveTo) << "the new command replaces the old";
    EXPECT_EQ(mIntf.GetObjectTarget(), nullptr);
    EXPECT_EQ(Bar().GetPressedButton(), IndexOf(kMoveTo));
}

TEST_F(CommandBarMenus, PlacingABuildingChecksTheSpotAndShiftKeepsPlacing) {
    AddTemplates();
    Start();
    Unit(10, 1, "AAA", true);
    Select({10});
    // The build page has to be open before IndexOf(6) can find the button.
    Bar().ExecuteCommand(kBuildMenuA);
    ClickButton(IndexOf(6));
    ASSERT_EQ(Bar().GetPendingCode(), 6);
    // The spots tried here differ only in x, and the one below zero is refused. A refusal leaves
    // the command, its target and the order list as they were, so the player can simply click
    // again.
    mIntf.OnTargetGround(Vector3(-50, 0, 0));
    EXPECT_EQ(mHost.mSounds.back(), GameIntfHost::PanelSound::kRefusal);
    EXPECT_EQ(Bar().GetPendingCode(), 6) << "a refused spot keeps the command";
    EXPECT_EQ(mIntf.GetPointTarget(), &Bar());
    EXPECT_TRUE(mWorld.mOrders.empty());

    // Shift does two things: it keeps the command waiting, and it sends the order by the Queue
    // road so that the sites are built one after another. Without it the order goes by Set and the
    // placement ends.
    HoldShift(true);
    mIntf.OnTargetGround(Vector3(50, 0, 0));
    ASSERT_EQ(mWorld.mOrders.size(), 1u);
    const Order& order = mWorld.mOrders[0].order;
    EXPECT_EQ(order.mKind, order_kind::kBuild);
    EXPECT_EQ(order.mTargetId, mWorld.FindTemplateIndex("GreenStorage"));
    EXPECT_EQ(order.mPoint.x, 50.0f);
    EXPECT_EQ(mWorld.mOrders[0].ids, std::vector<uint32_t>{10});
    EXPECT_EQ(mWorld.mOrders[0].road, OrderRoad::Queue);
    EXPECT_EQ(Bar().GetPendingCode(), 6) << "Shift places another";
    HoldShift(false);
    mIntf.OnTargetGround(Vector3(150, 0, 0));
    EXPECT_EQ(mWorld.mOrders.size(), 2u);
    EXPECT_EQ(mWorld.mOrders[1].road, OrderRoad::Set);
    EXPECT_EQ(Bar().GetPendingCode(), 0);
    EXPECT_EQ(mIntf.GetPointTarget(), nullptr);
    EXPECT_FALSE(mIntf.IsPlacing());
    EXPECT_EQ(mHost.mCursor, 0);
}

// The bar turns the hive after the world has spawned it, so the test supplies the object to be
// returned and reads the heading from it. A camera heading of 0.5 gives 0.5 + pi, about 3.6416.
TEST_F(CommandBarMenus, AHiveIsSpawnedFacingAwayFromTheCamera) {
    AddTemplates();
    Start();
    HiveBld spawned;
    mWorld.mSpawnResult = &spawned;
    mHost.mSpectre->mHeading = 0.5f;
    Bar().ExecuteCommand(kHive);
    mIntf.OnTargetGround(Vector3(-5, 0, 0));
    EXPECT_TRUE(mWorld.mSpawns.empty());
    mIntf.OnTargetGround(Vector3(5, 7, 0));
    ASSERT_EQ(mWorld.mSpawns.size(), 1u);
    EXPECT_EQ(mWorld.mSpawns[0].army, 1);
    EXPECT_EQ(mWorld.mSpawns[0].className, "HiveBld1");
    EXPECT_NEAR(spawned.vs.mHeading, 0.5f + 3.14159265f, 1e-4f);
}

TEST_F(CommandBarMenus, ObjectTargetsAreCheckedByCommand) {
    AddTemplates();
    Start();
    Unit(10, 1, "AAA", true);
    Creature& enemy = Unit(50, 2, "ABA");
    enemy.SetFlagsWord(enemy.GetFlagsWord() | 0x4000);
    Creature& friendUnit = Unit(51, 1, "ABA");
    GameThing& crystal = Place<VObject>(60, 0, "Crystal", type_bits::kAnimaCrystal);
    Rune& held = Place<Rune>(61, 0, "BattleRune", type_bits::kRune);
    // The rune is already carried by unit 51, and this is the state in which command 85 refuses
    // it.
    held.mCarrierId = 51;
    Hive(30);
    StoredRune(40, 0, 3, 0);
    Select({10});
    struct Case {
        int32_t code;
        GameThing* target;
        bool accepted;
        bool refusalSound;
        bool stillPending;
    };
    // A rejected target can end in three ways: 83 on a friend is silent and keeps waiting, 80 on
    // an enemy plays the refusal and ends, and 54 on an enemy plays the refusal but keeps waiting.
    // The three flags are separate for this reason.
    const Case cases[] = {
        {83, &friendUnit, false, false, true}, {83, &enemy, true, false, false},
        {80, &enemy, false, true, false},      {80, &crystal, true, false, false},
        {85, &held, false, true, false},       {54, &enemy, false, true, true},
        {54, &friendUnit, true, false, false}, {57, &friendUnit, false, true, true},
        {57, &enemy, true, false, false},      {78, &crystal, true, false, false},
    };
    for (const Case& c : cases) {
        Bar().CancelPending();
        Bar().ExecuteCommand(c.code);
        // The records are cleared after the command has started, so that only the answer to the
        // target counts. An accepted target shows up as either an order or a rune request,
        // depending on the command.
        mHost.mSounds.clear();
        mWorld.mOrders.clear();
        mWorld.mRunes.clear();
        mIntf.OnTargetObject(c.target);
        const bool acted = !mWorld.mOrders.empty() || !mWorld.mRunes.empty();
        EXPECT_EQ(acted, c.accepted) << c.code << " on " << c.target->s.mId;
        EXPECT_EQ(!mHost.mSounds.empty(), c.refusalSound) << c.code << " on " << c.target->s.mId;
        EXPECT_EQ(Bar().GetPendingCode() == c.code, c.stillPending)
            << c.code << " on " << c.target->s.mId;
    }
    // Command 54 runs once more to look inside the request: kind 0 is the first spell, and the
    // stored rune's id goes along with the target's.
    Bar().CancelPending();
    Bar().ExecuteCommand(54);
    mIntf.OnTargetObject(&friendUnit);
    ASSERT_EQ(mWorld.mRunes.size(), 1u);
    EXPECT_EQ(mWorld.mRunes[0].kind, 0u);
    EXPECT_EQ(mWorld.mRunes[0].target, 51u);
    EXPECT_EQ(mWorld.mRunes[0].rune, 40u);
}

TEST_F(CommandBarMenus, TeleportTakesAUnitThenAPoint) {
    AddTemplates();
    Start();
    Creature& unit = Unit(51, 1, "ABA");
    Hive(30);
    // Kind 3 at level 3 allows the third spell of its kind, which gives the request its kind of
    // 11: 3 * 3 + 2.
    StoredRune(40, 3, 3, 0);
    Bar().ExecuteCommand(kTeleport);
    // The first click sends nothing. The bar keeps the unit, trades its object target for a point
    // target and changes the cursor, while the pending code stays the same until the point
    // arrives.
    mIntf.OnTargetObject(&unit);
    EXPECT_EQ(Bar().GetPendingCode(), kTeleport);
    EXPECT_EQ(mIntf.GetPointTarget(), &Bar());
    EXPECT_EQ(mIntf.GetObjectTarget(), nullptr);
    EXPECT_EQ(mHost.mCursor, 1);
    mIntf.OnTargetGround(Vector3(7, 8, 0));
    ASSERT_EQ(mWorld.mRunes.size(), 1u);
    EXPECT_EQ(mWorld.mRunes[0].kind, 11u);
    EXPECT_EQ(mWorld.mRunes[0].target, 51u);
    EXPECT_EQ(mWorld.mRunes[0].rune, 40u);
    EXPECT_EQ(mWorld.mRunes[0].position.x, 7.0f);
    EXPECT_EQ(Bar().GetPendingCode(), 0);
}

TEST_F(CommandBarMenus, TooltipsShowKeysAndCostsAtThePlayersRate) {
    AddTemplates();
    Start();
    mHost.mStrings = {{"BuildThingWithCost", "%s: %d/%d/%d"},
                      {"GreenStorage", "Anima store"},
                      {"HiveBld1", "Hive"},
                      {"AAA", "Tender"},
                      {"BattleRune", "Battle rune"},
                      {"CTRL_Stop", "Stop"},
                      {"CTRL_Guard", "Guard"},
                      {"RuneCmdIncSpeed", "Speed %d of %d"},
                      {"RuneCmdIncArmor", "Armour %d of %d"},
                      {"CmdBarCancel", "Back"}};
    mHost.mKeyNames = {{88, "S"}};
    // The rate applies to buildings and creatures but not to hives or runes: 30 becomes 45 and 40
    // becomes 60, while 100.5 reads as 100 and 12 stays 12.
    mHost.mRate = 1.5f;
    Hive(30);
    // A rune of level 2 gives the second number of the spell texts. The first is the level the
    // spell itself belongs to, so 54 reads 1 of 2 and 55 reads 2 of 2.
    StoredRune(40, 0, 2, 0);
    struct Case {
        int32_t code;
        std::string text;
    };
    // Code 78 has a text but no key name, so its tooltip leaves out the brackets that 77 shows.
    const Case cases[] = {
        {6, "Anima store: 0/45/0"},  {17, "Hive: 100/0/0"}, {21, "Tender: 60/0/0"},
        {48, "Battle rune: 0/0/12"}, {77, "Stop (S)"},      {78, "Guard"},
        {54, "Speed 1 of 2"},        {55, "Armour 2 of 2"}, {89, "Back"},
    };
    for (const Case& c : cases) {
        Bar().SetMode(CommandBar::kNoCommands);
        // The code is written straight into the first button, so each tooltip can be read without
        // building the menu that would offer it. The empty mode set before keeps the other buttons
        // out of the way.
        const_cast<CommandBar::Button&>(Bar().GetButton(0)).code = c.code;
        char text[GIControl::kTooltipSize + 4] = {};
        const platform::Rect& bar = Bar().GetRect();
        Bar().GetTooltip(bar.left + 2, bar.top + 2, text);
        EXPECT_EQ(std::string(text), c.text) << c.code;
        EXPECT_EQ(Bar().mHoverIndex, 0);
    }
    mWorld.mTemplates.clear();
    char text[GIControl::kTooltipSize + 4] = {};
    const_cast<CommandBar::Button&>(Bar().GetButton(0)).code = 6;
    Bar().GetTooltip(Bar().GetRect().left + 2, Bar().GetRect().top + 2, text);
    EXPECT_STREQ(text, "") << "no template, no tooltip";
}

TEST_F(CommandBarMenus, ALongTooltipIsCutToItsBuffer) {
    AddTemplates();
    Start();
    mHost.mStrings = {{"CTRL_Stop", std::string(400, 'x')}};
    Unit(10, 1, "ABA");
    Select({10});
    // The four spare bytes start as zero and lie beyond the limit, so text written past
    // kTooltipSize would lengthen the string and fail the check.
    char text[GIControl::kTooltipSize + 4] = {};
    const platform::Rect& r = Bar().GetButton(IndexOf(kStop)).rect;
    Bar().GetTooltip(Bar().GetRect().left + r.left, Bar().GetRect().top + r.top, text);
    EXPECT_EQ(std::string(text).size(), size_t(GIControl::kTooltipSize));
}

TEST_F(CommandBarMenus, ProductionCountsTheQueueAndShowsTheProgressOfTheClassBeingMade) {
    AddTemplates();
    Start();
    HiveBld& hive = Hive(30);
    Select({30});
    const int32_t aaa = mWorld.FindTemplateIndex("AAA");
    hive.mAI = std::make_unique<BuildingAI>(30);
    auto& ai = dynamic_cast<BuildingAI&>(*hive.mAI);
    // Eleven orders ask for AAA and the last for AAB, so the count on the AAA button shows whether
    // orders for other classes are left out.
    for (int i = 0; i < 12; ++i) {
        auto order = std::make_unique<Order>();
        order->mKind = order_kind::kBuild;
        order->mTargetId = i < 11 ? aaa : mWorld.FindTemplateIndex("AAB");
        ai.PostOrder(std::move(order));
    }
    ai.QueueTask(std::make_unique<BuildCreature>(30, aaa));
    hive.mProductionIndex = aaa;
    hive.mProductionPrototype = mWorld.GetTemplateAt(aaa);
    // Progress is what has been paid over the prototype's cost times this factor: 10 / (40 * 1) =
    // 0.25.
    hive.mProductionCostFactor = 1.0f;
    hive.mPaid[0] = 10.0f;
    Bar().UpdateProductionQueue(&hive);
    const CommandBar::Button& button = Bar().GetButton(IndexOf(kFirstCreature));
    EXPECT_FLOAT_EQ(button.progress, 0.25f);
    EXPECT_EQ(button.count, 12) << "eleven waiting orders and the task at work";
    // A progress of -1 marks a button with nothing in production, which keeps it apart from 0, a
    // production just begun.
    EXPECT_EQ(Bar().GetButton(IndexOf(kRuneMenu)).progress, -1.0f);
    // A null building resets the display. The reference taken above still shows the change,
    // because the buttons are updated in place.
    Bar().UpdateProductionQueue(nullptr);
    EXPECT_EQ(button.progress, -1.0f);
    EXPECT_EQ(button.count, 0);
}

// The entry is the fraction times the number of frames, rounded down and held between 0 and the
// last frame. For 15 frames 0.5 gives 7.5 and so 7, while 1.0 gives 15 and is held at 14. NAN and
// negative values must end at 0, since converting NAN to an integer is undefined.
TEST(CommandBarFrames, ProgressPicksTheBarFrameFromTheFullEnd) {
    struct Case {
        float progress;
        int entry;
    };
    for (const Case& c : {Case{0.001f, 0}, Case{0.5f, 7}, Case{0.999f, 14}, Case{1.0f, 14},
                          Case{7.0f, 14}, Case{-1.0f, 0}, Case{NAN, 0}})
        EXPECT_EQ(GameIntf::HealthBarEntry(c.progress, 1.0f, 15), c.entry) << c.progress;
    // A maximum of zero has to be caught before the division.
    EXPECT_EQ(GameIntf::HealthBarEntry(5.0f, 0.0f, 14), 0) << "no maximum";
    EXPECT_EQ(GameIntf::HealthBarEntry(50.0f, 100.0f, 14), 7);
}

// Codes 0 and 90 lie just outside the table and must give null for both names. EXPECT_STREQ counts
// two null pointers as equal, so the same check serves for rows with and without a class.
TEST(CommandBarIcons, EveryCodeHasItsIconAndClass) {
    struct Case {
        int32_t code;
        const char* icon;
        const char* cls;
    };
    const Case cases[] = {
        {1, "kMoveTo.bmp", nullptr},
        {5, "kBuildAnimaPlant.bmp", "AnimaPlant"},
        {11, "kBuildRedBirth.bmp", "RCritBld"},
        {17, "kBuildHive.bmp", "HiveBld1"},
        {21, "kBuildAAA.bmp", "AAA"},
        {24, "kBuildABA.bmp", "ABA"},
        {47, "kBuildCCC.bmp", "CCC"},
        {49, "kBuildRuneTransformation.bmp", "TransformRune"},
        {69, "kRuneSpawnHarvester.bmp", "AnimaPlant"},
        {76, "kFormCircle.bmp", nullptr},
        {89, "kCancel.bmp", nullptr},
        {0, nullptr, nullptr},
        {90, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CommandIconName(c.code), c.icon) << c.code;
        EXPECT_STREQ(CommandClassName(c.code), c.cls) << c.code;
    }
}

} // namespace

namespace {

using namespace commandbar_test;

// No templates are added, as these checks read only the mode, the waiting command and the orders.
// With the other player's unit selected, events 85 and 86 change nothing, while 90 opens the
// formations even with an empty selection.
TEST_F(CommandBarTest, CommandKeysRunTheirCommandsWhenTheSelectionAllows) {
    Start();
    Unit(10, 1, "AAB", true);
    Unit(50, 2, "ABA");
    struct Case {
        std::vector<int32_t> selection;
        int32_t event;
        int32_t pending; // the command now waiting, or -1 for a menu or none
        int32_t mode;
    };
    const Case cases[] = {
        {{10}, 85, command_code::kAttack, CommandBar::kEngineerMenu},
        {{50}, 85, 0, CommandBar::kNoCommands},
        {{10}, 87, command_code::kGuard, CommandBar::kEngineerMenu},
        {{10}, 89, command_code::kPatrol, CommandBar::kEngineerMenu},
        {{10}, 84, command_code::kCollect, CommandBar::kEngineerMenu},
        {{10}, 86, 0, CommandBar::kBuildMenu0 + 1},
        {{50}, 86, 0, CommandBar::kNoCommands},
        {{}, 90, 0, CommandBar::kFormationMenu},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        DispatchKeyEvent(c.event);
        EXPECT_EQ(Bar().GetPendingCode(), c.pending) << "event " << c.event;
        EXPECT_EQ(Bar().GetMode(), c.mode) << "event " << c.event;
        // A command left waiting would carry over into the next row and be read as that row's
        // result.
        Bar().CancelPending();
    }
    Select({10});
    // Event 88 stands outside the table because its command runs at once: it leaves an order
    // behind and nothing waiting.
    DispatchKeyEvent(88);
    ASSERT_FALSE(mWorld.mOrders.empty());
    EXPECT_EQ(mWorld.mOrders.back().order.mKind, order_kind::kHoldPosition);
}

} // namespace
