// The unit view: its slots at both screen sizes, the statistics of one object, the portraits of
// a group and the clicks on them.

#include "CommandBarTestSupport.h"

#include "ai/HealTask.h"
#include "ai/SlaveCreatureAI.h"
#include "units/Projectile.h"
#include "world/Fountain.h"
#include "world/ObjectDatabase.h"
#include "world/WorldGame.h"

#include <cmath>

namespace {

using namespace commandbar_test;

// The fixture owns each surface it makes, while mHost.mBitmaps keeps plain pointers to them. A
// picture therefore has to stay alive as long as the interface may still look its name up.
class UnitViewTest : public CommandBarTest {
protected:
    UnitView& View() { return *mIntf.GetUnitView(); }
    // A portrait for every object that names "icon.bmp".
    void GivePortraits() {
        mPortrait = std::make_unique<Surface>();
        ASSERT_TRUE(mPortrait->CreateOffscreen(4, 4));
        mHost.mBitmaps["icon.bmp"] = mPortrait.get();
    }
    // Half health, 50 of 100, and an icon name are set here. The icon name has a picture only
    // after GivePortraits or Picture("icon.bmp", ...) has run.
    Creature& Portrayed(int32_t id, int32_t owner = 1) {
        Creature& unit = Unit(id, owner);
        unit.mIconName = String("icon.bmp");
        unit.vs.mTotalHitPoints = 100;
        unit.vs.mCurHitPoints = 50;
        return unit;
    }
    // The panel is thrown away, because callers want the side effect: Draw writes the ids of the
    // objects it shows into the slots, and the clicks then read them. A test that changes
    // mSelection has to draw again before it looks at a slot.
    void DrawView() {
        Surface panel;
        ASSERT_TRUE(panel.CreateOffscreen(640, 148));
        View().Draw(&panel, 0, 0);
    }
    // A picture of one colour under the name, for the view to blit.
    void Picture(const char* name, uint16_t colour) {
        // The vector holds pointers, so a surface keeps its address when the vector grows, and the
        // plain pointer stored under the name stays good.
        auto& picture = mPictures.emplace_back(std::make_unique<Surface>());
        ASSERT_TRUE(picture->CreateOffscreen(4, 4));
        const platform::Rect whole{0, 0, 4, 4};
        picture->Fill(&whole, colour);
        mHost.mBitmaps[name] = picture.get();
    }
    std::vector<std::unique_ptr<Surface>> mPictures;
    void TearDown() override {
        // The interface goes first, while the pictures it was given still exist. Freeing the
        // surfaces before this would leave it with dangling pointers during its shutdown.
        mIntf.Shutdown();
        mPortrait.reset();
        mPictures.clear();
        CommandBarTest::TearDown();
    }
    std::unique_ptr<Surface> mPortrait;
};

TEST_F(UnitViewTest, SlotsAreFourByTwoAndHalveInLowResolution) {
    struct Case {
        int32_t width, height;
        platform::Rect first, last;
    };
    // Slot 7 is column 3 of row 1, so at 640 it starts at 3 x 37 = 111 and 49. At 320 each edge is
    // halved with half pixels going up: 37 gives 19, 111 gives 56 and 49 gives 25. Slots can thus
    // differ by a pixel, the first being 19 wide and the last 18.
    for (const Case& c : {Case{640, 480, {0, 0, 37, 49}, {111, 49, 148, 98}},
                          Case{320, 240, {0, 0, 19, 25}, {56, 25, 74, 49}}}) {
        mHost.mWidth = c.width;
        mHost.mHeight = c.height;
        Start();
        const platform::Rect& first = View().GetSlot(0).rect;
        const platform::Rect& last = View().GetSlot(7).rect;
        EXPECT_EQ(std::vector<int32_t>({first.left, first.top, first.right, first.bottom}),
                  std::vector<int32_t>({c.first.left, c.first.top, c.first.right, c.first.bottom}))
            << c.width;
        EXPECT_EQ(std::vector<int32_t>({last.left, last.top, last.right, last.bottom}),
                  std::vector<int32_t>({c.last.left, c.last.top, c.last.right, c.last.bottom}))
            << c.width;
        EXPECT_STREQ(View().GetTooltipKey(), "CTRL_UnitView");
        // Each size needs its own Start, as the slots are laid out for the host's size at that
        // time.
        mIntf.Shutdown();
    }
}

TEST_F(UnitViewTest, StatisticsShowArmourAttackHugeHealthSpeedAndAnima) {
    Creature creature;
    creature.ObjectTypeBits |= type_bits::kCreature | type_bits::kMover;
    creature.vs.mCurHitPoints = 75;
    creature.p.mLevel = 3;
    // The attack row takes the maximum less the minimum of each melee attack, 6 - 2 = 4 and 11 - 1
    // = 10, times its rate. That makes 2 + 2.5 = 4.5, times level 3 is 13.5, cut to 13.
    creature.p.mMeleeMinDamage[0] = 2;
    creature.p.mMeleeMaxDamage[0] = 6;
    creature.p.mMeleeMinDamage[1] = 1;
    creature.p.mMeleeMaxDamage[1] = 11;
    creature.mAttackRate[0] = 0.5f;
    creature.mAttackRate[1] = 0.25f;
    creature.ms.mMaxSpeed = 110.9f;
    creature.vs.mResistance.fill(0);
    creature.vs.mResistance[0] = 255; // at most 0.9 of a type is resisted
    const auto rows = UnitView::StatisticsOf(creature);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_STREQ(rows[0].key, "HealthAbbreviation");
    EXPECT_EQ(rows[0].value, 75);
    EXPECT_EQ(rows[1].value, 3);
    EXPECT_EQ(rows[2].value, 13) << "3 x (4 x 0.5 + 10 x 0.25), no missiles";
    EXPECT_STREQ(rows[3].key, "ArmorAbbreviation");
    // The row is the share of damage let through, averaged over eleven types. Ten types let all of
    // it through and the capped one 0.1, so 10.1 / 11 is 91.8 %, cut to 91.
    EXPECT_EQ(rows[3].value, int32_t((10.0 + 0.1) / 11.0 * 100.0));
    EXPECT_STREQ(rows[4].key, "SpeedAbbreviation");
    EXPECT_EQ(rows[4].value, 110);

    // A health of 10000 is too large to show. The row is kept but marked as not shown, so the rows
    // after it keep their index.
    creature.vs.mCurHitPoints = 10000;
    const auto huge = UnitView::StatisticsOf(creature);
    EXPECT_FALSE(huge[0].shown) << "the health row is left empty";
    EXPECT_STREQ(huge[1].key, "LevelAbbreviation") << "the level stays on the second row";

    Fountain fountain;
    fountain.mFountainFlags = 2;
    fountain.mPool = 40.7f;
    fountain.mPoolSize = 100.0f;
    // A fountain gets three rows, with what its pool holds in the last one. The 40.7 is cut to 40,
    // not rounded to 41.
    const auto pool = UnitView::StatisticsOf(fountain);
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_STREQ(pool[2].key, "AnimaAbbreviation");
    EXPECT_EQ(pool[2].value, 40);
}

// Every term is counted exactly: all bytes at 255 make 10, not 9.99...
TEST_F(UnitViewTest, ArmourComesOutExactAtTheResistancesThatGiveIt) {
    // A byte stands for that many 255ths. 204 is 0.8 and lets 20 % through, 153 is 0.6 and lets 40
    // % through, and 230 is already just over the 0.9 cap. Ten capped types and one at zero give
    // (10 x 0.1 + 1) / 11, or 18.
    const struct {
        std::array<uint8_t, VObject::kDamageTypes> resistances;
        int32_t armour;
    } cases[] = {
        {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 10},
        {{230, 240, 250, 255, 230, 240, 250, 255, 230, 240, 250}, 10}, // at most 0.9 counts
        {{204, 204, 204, 204, 204, 204, 204, 204, 204, 204, 204}, 20},
        {{153, 153, 153, 153, 153, 153, 153, 153, 153, 153, 153}, 40},
        {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0}, 18},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
    };
    for (const auto& c : cases) {
        VObject object;
        object.vs.mResistance = c.resistances;
        EXPECT_EQ(UnitView::ArmourValue(object), c.armour) << int(c.resistances[0]);
    }
}

// Own units only: the first task's icon at (137, 28) with the picture of its patient at
// (137, 68); a building that is destroying itself shows the self-destruct icon.
TEST_F(UnitViewTest, ActivityShowsTheTaskTargetAndABuildingsSelfDestruct) {
    Picture("kHeal.bmp", 0x1111);
    Picture("kSuicide.bmp", 0x2222);
    Picture("patient.bmp", 0x3333);
    Picture("icon.bmp", 0x4444);
    Start();
    ObjectDatabase objects;
    DatabaseWorldGame world(&objects);
    // The view finds the patient through the world's object database, by the id in the task. The
    // world is a local here, so the pointer is taken back at the end of the test, before the world
    // goes out of scope.
    SetWorldGame(&world);
    auto* patient = new VObject;
    patient->s.mId = 20;
    patient->mIconName = String("patient.bmp");
    ASSERT_TRUE(objects.AddObject(patient));
    Creature& healer = Portrayed(10);
    healer.mAI = std::make_unique<SlaveCreatureAI>(10);
    static_cast<SlaveCreatureAI&>(*healer.mAI).QueueTask(std::make_unique<HealTask>(10, 20));
    Building& tower = Structure(30, 1, "BBB");
    tower.vs.mPlacement |= VObject::kSelectable;

    Surface panel;
    ASSERT_TRUE(panel.CreateOffscreen(640, 148));
    const platform::Rect whole{0, 0, 640, 148};
    const auto drawSelected = [&](int32_t id) {
        // Clearing to 0 first makes a pixel of 0 mean that nothing was drawn there, and keeps one
        // case's pictures out of the next.
        panel.Fill(&whole, 0);
        mIntf.mSelection = {id};
        View().Draw(&panel, 0, 0);
    };
    // A negative countdown means that the building is not destroying itself. The task and target
    // columns are the colours expected at the two places, 0 for no picture.
    const struct {
        const char* what;
        int32_t id;
        float buildingCountdown;
        uint16_t task, target;
    } cases[] = {
        {"healing", 10, -1.0f, 0x1111, 0x3333},
        {"a building", 30, -1.0f, 0, 0},
        {"a building destroying itself", 30, 1.5f, 0x2222, 0},
    };
    for (const auto& c : cases) {
        tower.mWastingTimer = c.buildingCountdown;
        drawSelected(c.id);
        EXPECT_EQ(Pixel16(panel, 137, 28), c.task) << c.what;
        // The pictures are 4 x 4, so one placed at (137, 28) ends at (140, 31). Testing both
        // corners pins its place and its size, and (136, 67) lies just outside the target's
        // picture.
        EXPECT_EQ(Pixel16(panel, 140, 31), c.task) << c.what;
        EXPECT_EQ(Pixel16(panel, 137, 68), c.target) << c.what;
        EXPECT_EQ(Pixel16(panel, 136, 67), 0) << c.what;
    }
    // The healer's task still names id 20 after the purge, so the view has to cope with an id that
    // no longer leads to an object.
    objects.MarkForRemoval(patient);
    objects.PurgeRemoved(true);
    drawSelected(10);
    EXPECT_EQ(Pixel16(panel, 137, 68), 0) << "a patient that is gone has no picture";
    SetWorldGame(nullptr);
}

TEST_F(UnitViewTest, TheAttackValueSquaresTheMissileRate) {
    Creature shooter;
    Projectile spit;
    spit.mDamage = 10;
    shooter.mProjectilePrototype = &spit;
    shooter.mMissileDamageFactor = 1.5f;
    shooter.mProjPerSecond = 2.0f;
    EXPECT_EQ(shooter.GetMissileDamage(), 15);
    // The missile damage is 10 x 1.5 = 15, and the value comes to 120. Were the rate counted once,
    // it would be 60.
    EXPECT_EQ(UnitView::AttackValue(shooter), 2 * 2 * 2 * 15);
}

TEST_F(UnitViewTest, DotLeadersNeverGoNegativeAndNeedADot) {
    struct Case {
        int32_t width, label, value, dot;
        int32_t dots, valueX;
    };
    // The room between label and value is filled with whole dots and the rest is added before the
    // value. 71 - 30 - 10 = 31 holds ten dots of 3 with 1 over, so the value starts at 30 + 30 + 1
    // + 1 = 62. A label of 80 leaves no room and gives no dots, and a dot of width 0 must not be
    // divided by.
    const Case cases[] = {
        {71, 30, 10, 3, 10, 30 + 30 + 1 + 1},
        {71, 30, 11, 3, 10, 30 + 30 + 0 + 1},
        {71, 80, 10, 3, 0, 81},
        {71, 30, 10, 0, 0, 30 + 31 + 1},
    };
    for (const Case& c : cases) {
        const UnitView::DotLeader row = UnitView::LayOutRow(c.width, c.label, c.value, c.dot);
        EXPECT_EQ(row.dots, c.dots) << c.label << " " << c.dot;
        EXPECT_EQ(row.valueX, c.valueX) << c.label << " " << c.dot;
    }
}

TEST_F(UnitViewTest, AGroupFillsSlotsWithPortraitsAndEmptySlotsHoldNoId) {
    GivePortraits();
    Start();
    for (int32_t id = 10; id < 20; ++id)
        Portrayed(id);
    Unit(30, 1); // no portrait: skipped
    // Unit 30 comes first but takes up no slot, so the portraits start with id 10 in slot 0. Ids
    // 18 and 19 find no slot left.
    mIntf.mSelection = {30, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    DrawView();
    for (int slot = 0; slot < UnitView::kSlotCount; ++slot)
        EXPECT_EQ(View().GetSlot(slot).id, 10 + slot);
    mIntf.mSelection = {12, 13};
    DrawView();
    EXPECT_EQ(View().GetSlot(1).id, 13);
    EXPECT_EQ(View().GetSlot(2).id, 0) << "an older selection's id does not linger";
    const platform::Rect& r = View().GetSlot(2).rect;
    const platform::Rect& rect = View().GetRect();
    // Slot rectangles count from the view's corner, so the view's own position is added to get the
    // point of the click. The view takes the click even where the slot is empty.
    EXPECT_TRUE(View().OnLButtonUp(rect.left + r.left + 2, rect.top + r.top + 2));
    EXPECT_EQ(mIntf.mSelection, (std::vector<int32_t>{12, 13})) << "an empty slot selects nothing";
    const platform::Rect& second = View().GetSlot(1).rect;
    EXPECT_TRUE(View().OnLButtonUp(rect.left + second.left + 2, rect.top + second.top + 2));
    EXPECT_EQ(mIntf.mSelection, std::vector<int32_t>{13});
}

TEST_F(UnitViewTest, AClickOnAVanishedObjectChecksTheSelectionInstead) {
    GivePortraits();
    Start();
    Portrayed(10);
    Portrayed(11);
    mIntf.mSelection = {10, 11};
    mIntf.Draw(); // the panel's portraits fill the slots; the changed flag is cleared
    ASSERT_FALSE(mIntf.IsSelectionChanged());
    // The slot still holds id 11 from the last draw. The click finds no such object, marks the
    // selection as changed and leaves its ids as they are.
    mHost.mObjects.erase(11);
    const platform::Rect& r = View().GetSlot(1).rect;
    EXPECT_TRUE(
        View().OnLButtonUp(View().GetRect().left + r.left + 1, View().GetRect().top + r.top + 1));
    EXPECT_TRUE(mIntf.IsSelectionChanged());
    EXPECT_EQ(mIntf.mSelection, (std::vector<int32_t>{10, 11}));
}

// Slot 1's object has vanished, slot 0's has not: only a double click on slot 1 has the
// selection checked.
TEST_F(UnitViewTest, ADoubleClickTakesTheSlotAClickWouldHitAtBothSizes) {
    GivePortraits();
    for (const int32_t width : {640, 320}) {
        mHost.mWidth = width;
        mHost.mHeight = width * 3 / 4;
        Start();
        Portrayed(10);
        Portrayed(11);
        mIntf.mSelection = {10, 11};
        mIntf.Draw();
        mHost.mObjects.erase(11);
        // The same points are used at both sizes. At 320 the slots are about half as wide and x =
        // 20 would already be past slot 0, which ends at 19, so the point has to be halved: 20
        // becomes 10 in slot 0, and 55 becomes 27 in slot 1.
        EXPECT_TRUE(View().OnLButtonDblClk(20, 25)) << width;
        EXPECT_FALSE(mIntf.IsSelectionChanged()) << width;
        EXPECT_TRUE(View().OnLButtonDblClk(55, 25)) << width;
        EXPECT_TRUE(mIntf.IsSelectionChanged()) << width;
        EXPECT_FALSE(View().OnLButtonDblClk(600, 25)) << width;
        mIntf.Shutdown();
        mIntf.mSelection.clear();
    }
}

TEST_F(UnitViewTest, ASingleObjectOfAnUnknownArmyShowsNoEmblem) {
    GivePortraits();
    Start();
    // The draw has to get through with owner 9 and still put the unit into slot 0.
    Creature& unit = Portrayed(10, 9);
    mIntf.mSelection = {10};
    DrawView();
    EXPECT_EQ(View().GetSlot(0).id, 10);
    unit.vs.mPlacement = 0; // not shown in the interface
    DrawView();
    EXPECT_EQ(View().GetSlot(0).id, 0);
}

} // namespace
