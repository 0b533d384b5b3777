// What each task kind names as its target's picture for the unit view.

#include "ai/BuildObject.h"
#include "ai/MeleeAttack.h"
#include "ai/MissileAttack.h"
#include "ai/MoveToPosition.h"
#include "ai/RuneTasks.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Tasks are built from bare ids, so the fixture installs a game over its own object database,
// where those ids can be looked up.
class TaskTargetIcons : public ::testing::Test {
protected:
    void SetUp() override { SetWorldGame(&mGame); }
    // Runs before the members are destroyed, so the global never points at a dead mGame.
    void TearDown() override { SetWorldGame(nullptr); }

    // A refused add is a non-fatal failure: the test is marked failed, but the object is still
    // returned.
    VObject* Add(int32_t id, const char* icon) {
        auto* object = new VObject;
        object->s.mId = id;
        object->mIconName = String(icon);
        EXPECT_TRUE(mObjects.AddObject(object));
        return object;
    }

    ObjectDatabase mObjects;
    // Holds the address of mObjects, so it is declared after it and destroyed before it.
    DatabaseWorldGame mGame{&mObjects};
};

TEST_F(TaskTargetIcons, EachKindNamesThePictureOfWhatItActsOn) {
    Add(1, "unit.bmp");
    Add(2, "enemy.bmp");
    auto* rune = new Rune;
    rune->s.mId = 3;
    rune->mIconName = String("rune.bmp");
    ASSERT_TRUE(mObjects.AddObject(rune));
    // The building case expects this picture although no object carries it: it comes from the only
    // template added.
    auto* prototype = new VObject;
    prototype->ObjectTypeBits |= type_bits::kVObject;
    prototype->mIconName = String("plant.bmp");
    mObjects.AddTemplate(prototype);

    const struct {
        const char* kind;
        std::function<std::unique_ptr<Task>()> make;
        const char* icon;
    } cases[] = {
        {"melee attack", [] { return std::make_unique<MeleeAttack>(1, 2, false); }, "enemy.bmp"},
        {"missile attack", [] { return std::make_unique<MissileAttack>(1, 2, true); }, "enemy.bmp"},
        {"building", [] { return std::make_unique<BuildObject>(1, 0, Vector3(0, 0, 0)); },
         "plant.bmp"},
        {"walk", [] { return std::make_unique<MoveToPosition>(1, Vector3(5, 5, 0), false); }, ""},
    };
    // The task and its icon are temporaries that last until the comparison ends, so the text
    // pointer stays valid for it.
    for (const auto& c : cases)
        EXPECT_STREQ(c.make()->GetTargetIcon().GetText(), c.icon) << c.kind;

    std::string error;
    const auto fetch = AcquireRuneTask::Make(1, Vector3(0, 0, 0), 3, error);
    // Stops here on a failed Make, since the next line dereferences the result.
    ASSERT_TRUE(fetch) << error;
    EXPECT_STREQ(fetch->GetTargetIcon().GetText(), "rune.bmp");
}

// Unit 1 exists and id 2 was never added, so only the target is missing.
TEST_F(TaskTargetIcons, ATargetThatIsGoneHasNoPicture) {
    Add(1, "unit.bmp");
    MeleeAttack attack(1, 2, false);
    EXPECT_STREQ(attack.GetTargetIcon().GetText(), "");
}

} // namespace
