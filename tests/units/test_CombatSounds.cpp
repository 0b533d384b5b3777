// The sounds of a fight: each step of a blow, a hurt, a heal and a death asks the sound service
// for the sound the creature names for it, at the creature.

#include "foundation/Random.h"
#include "tests/units/CombatTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sends the messages of a fight to creatures and compares the names the test sound service
// recorded. A named fighter registers each sound as its own prefix and the slot, so a name like
// b.hurt tells both who sounded and why. The record keeps growing, so the tests clear it before
// the step they look at. Blows are triggered by hand, without ticking the animations.
constexpr int32_t kAttackFrames = 10;

class CombatSoundsTest : public CombatFixture {
protected:
    // A fighter that names every sound after itself and the slot, with both attack animations.
    Creature* AddNamedFighter(int32_t id, int32_t player, const Vector3& at, const char* who) {
        Creature* c = AddFighter(id, player, at);
        // The order must be that of the creature's sound slots, because the loop pairs names and
        // slots by index.
        static const char* const kSlots[Creature::kSoundCount] = {
            "hurt",      "death",       "gory",    "attack1", "attack2",
            "interface", "acknowledge", "victory", "idle",    "move"};
        for (int slot = 0; slot < Creature::kSoundCount; ++slot)
            c->mSounds[size_t(slot)] =
                mSound.RegisterSound((std::string(who) + "." + kSlots[slot]).c_str());
        auto animator = std::make_unique<ScriptedAnimator>();
        animator->AddMotion(Creature::kAnimAttack1, kAttackFrames, 5);
        animator->AddMotion(Creature::kAnimAttack2, kAttackFrames, 5);
        c->SetAnimator(std::move(animator));
        return c;
    }
    bool Played(const std::string& name) const {
        return std::find(mSound.mPlayed.begin(), mSound.mPlayed.end(), name) !=
               mSound.mPlayed.end();
    }
};

TEST_F(CombatSoundsTest, EachAttackStartsWithItsOwnSound) {
    Creature* a = AddNamedFighter(1, 1, Vector3::Zero(), "a");
    AddFighter(2, 2, Vector3(10, 0, 0));
    const struct {
        int index;
        bool secondNamed;
        const char* expected;
    } cases[] = {{0, true, "a.attack1"}, {1, true, "a.attack2"}, {1, false, "a.attack1"}};
    const uint16_t second = a->mSounds[Creature::kAttack2Sound];
    for (const auto& c : cases) {
        mSound.mPlayed.clear();
        // Slot value 0 means that no sound is named, and the second attack then falls back to the
        // first one's. The real id was kept above, so each case can set the slot afresh.
        a->mSounds[Creature::kAttack2Sound] = c.secondNamed ? second : 0;
        a->HandleMessage(Creature::kMsgAttackStart, 2, c.index);
        EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{c.expected})
            << "attack " << c.index << (c.secondNamed ? "" : " without its own sound");
    }
}

TEST_F(CombatSoundsTest, ABlowSoundsTheVictimsHurtAndOneHitAndAHealSoundsTheHeal) {
    Creature* a = AddNamedFighter(1, 1, Vector3::Zero(), "a");
    Creature* b = AddNamedFighter(2, 2, Vector3(10, 0, 0), "b");
    // The attack has to start first, since the trigger message does not name the victim. The sound
    // of the start is then cleared away.
    a->HandleMessage(Creature::kMsgAttackStart, 2, 0);
    mSound.mPlayed.clear();
    a->HandleMessage(MsgAnimationTrigger, Creature::kAnimAttack1, 1); // the blow lands
    EXPECT_LT(b->vs.mCurHitPoints, 1000);
    EXPECT_TRUE(Played("b.hurt"));
    EXPECT_FALSE(Played("a.hurt"));
    // The search at position 0 only is a test of how the name begins, so any variant of the hit
    // sound counts, but there must be exactly one.
    EXPECT_EQ(
        std::count_if(mSound.mPlayed.begin(), mSound.mPlayed.end(),
                      [](const std::string& n) { return n.rfind("creaturehitcreat", 0) == 0; }),
        1)
        << "one hit sound of a creature struck";

    mSound.mPlayed.clear();
    // A negative amount heals. The shift is done unsigned because shifting a negative number is
    // not well defined in older C++; the result is -20 × 256 = -5120.
    b->HandleMessage(MsgDamage, int32_t(uint32_t(-20) << 8), 1);
    EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{"healingloop.wav"}) << "healing";
}

TEST_F(CombatSoundsTest, ADeathSoundsGoryOrPlainAsTheGoreDecides) {
    Creature* dying = AddNamedFighter(3, 1, Vector3::Zero(), "d");
    dying->vs.mCurHitPoints = 0; // no overkill: gore by the setting or the one-in-four roll
    int gory = 0;
    for (const bool always : {true, false}) {
        Creature::sGoreAlways = always;
        for (uint32_t k = 1; k <= 12; ++k) {
            const uint32_t seed = k * 100003u; // far apart: their first draws differ
            Random::Seed(seed);
            const bool expectGory = dying->IsDeathGory();
            gory += expectGory;
            // Asking whether the death is gory uses up a random draw. Seeding again with the same
            // value makes the message draw the same number and come to the same answer.
            Random::Seed(seed);
            mSound.mPlayed.clear();
            dying->HandleMessage(MsgSpawnRemains, 0, 0);
            EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{expectGory ? "d.gory" : "d.death"})
                << "seed " << seed << (always ? " with gore always on" : "");
        }
    }
    // The 12 deaths with the setting on are all gory, so more than 12 means that the roll made at
    // least one of its own, and fewer than 24 that it spared at least one. The seeds are fixed, so
    // the result is the same in every run.
    EXPECT_GT(gory, 12) << "the roll made some deaths gory";
    EXPECT_LT(gory, 24) << "and some plain";
}

} // namespace
