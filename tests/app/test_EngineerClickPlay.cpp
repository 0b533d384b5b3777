// An engineer's errands by the player's hand, in the real program on the demo: with an engineer
// of the player selected, a click on a crystal sends it to collect it, and its anima reaches the
// player; a click on a free rune sends it to fetch it, and the rune ends in the hive's slots.

#include "ai/UnitAI.h"
#include "app/Application.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "tests/app/CameraHold.h"
#include "tests/app/DemoPlayFixture.h"
#include "tests/app/ScreenPoints.h"
#include "ui/GameIntf.h"
#include "ui/InterfaceWorld.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "world/ObjectDatabase.h"
#include "world/Rune.h"

#include <string>

namespace {

// The crystal lies by the first engineer. The second is set down where its walk to the rune and
// from there to the hive is clear: the walks find their way round the terrain's obstacles, not
// round the buildings by the hive.
constexpr int32_t kEngineer = 42, kSecondEngineer = 43, kCrystal = 201, kRune = 102, kHive = 35;
const Vector3 kClearStart(1640.0f, 1640.0f, 0.0f);

class EngineerClickPlay : public DemoPlayFixture {
protected:
    // A left click on the object as the player sees it; false when the click would hit
    // something else.
    static bool ClickOn(const GameThing& object) {
        const ScreenPoint at = ScreenPointOf(object.s.mPosition + Vector3(0.0f, 0.0f, 6.0f));
        Vector3 eye, direction;
        InterfaceWorld& world = GetInterfaceWorld();
        if (at.x < 0 || !world.GetPickRay(at.x, at.y, eye, direction) ||
            world.PickObject(eye, direction) != &object)
            return false;
        gGameIntf->OnLButtonDown(at.x, at.y);
        gGameIntf->OnLButtonUp(at.x, at.y);
        return true;
    }
    static std::string FrontTask(int32_t unit) {
        auto* creature = dynamic_cast<Creature*>(gApplication.mObjects->Find(unit));
        auto* ai = creature ? dynamic_cast<UnitAI*>(creature->GetAI()) : nullptr;
        return ai && !ai->GetTasks().empty() ? ai->GetTasks().front()->GetName() : "";
    }
    static float GatheredGreen() {
        const PlayerStats* stats = GetPlayerStats(GetLocalPlayer());
        return stats ? stats->mAnimaGathered[1] : -1.0f;
    }
};

} // namespace

TEST_F(EngineerClickPlay, AClickOnACrystalCollectsItAndAClickOnARuneBringsItHome) {
    enum class Step { Settle, Crystal, Collecting, Rune, Fetching, Done };
    Step step = Step::Settle;
    int waited = 0;
    bool crystalClicked = false, runeClicked = false, crystalGone = false, runeStored = false;
    std::string crystalTask, runeTask;
    float gatheredNow = 0.0f, gathered = 0.0f;
    int crystalFrames = 0, runeFrames = 0;

    const int exitCode = RunDemo(
        [&](Application& app, Spectre& eye) {
            GameThing* crystal = app.mObjects->Find(kCrystal);
            GameThing* rune = app.mObjects->Find(kRune);
            auto* hive = dynamic_cast<HiveBld*>(app.mObjects->Find(kHive));
            switch (step) {
            case Step::Settle:
                if (!crystal || !rune || !hive || !app.mObjects->Find(kEngineer) ||
                    !app.mObjects->Find(kSecondEngineer)) {
                    ADD_FAILURE() << "the demo lacks the engineers, crystal, rune or hive";
                    RequestQuit();
                    return;
                }
                LookFromAbove(eye, crystal->s.mPosition);
                if (++waited >= 3)
                    step = Step::Crystal;
                break;
            case Step::Crystal:
                LookFromAbove(eye, crystal->s.mPosition);
                gGameIntf->SelectOnly(kEngineer);
                gatheredNow = GatheredGreen();
                crystalClicked = ClickOn(*crystal);
                waited = 0;
                step = crystalClicked ? Step::Collecting : Step::Done;
                break;
            case Step::Collecting: {
                ++crystalFrames;
                const float before = gatheredNow;
                gatheredNow = GatheredGreen();
                if (crystalTask.empty()) // the controller takes the order up in its next step
                    crystalTask = FrontTask(kEngineer);
                if (!app.mObjects->Find(kCrystal) || !crystal->s.mbActive) {
                    // The plants earn a little every frame too.
                    crystalGone = true;
                    gathered = gatheredNow - before;
                    waited = 0;
                    step = Step::Rune;
                } else if (crystalFrames > 1200) {
                    step = Step::Rune;
                }
                break;
            }
            case Step::Rune: {
                if (!rune) {
                    step = Step::Done;
                    break;
                }
                // Units stand about the rune: the view goes round it until one shows it clear.
                const Vector3 backs[] = {{-120, -60, 110},
                                         {120, 60, 110},
                                         {60, -120, 110},
                                         {-60, 120, 110},
                                         {-20, -10, 220}};
                if (waited == 0)
                    if (GameThing* second = app.mObjects->Find(kSecondEngineer))
                        second->SetPosition(kClearStart);
                LookFromAbove(eye, rune->s.mPosition, backs[(waited / 3) % 5]);
                if (++waited % 3 != 0)
                    break; // the view takes its place first
                gGameIntf->SelectOnly(kSecondEngineer);
                runeClicked = ClickOn(*rune);
                if (runeClicked)
                    step = Step::Fetching;
                else if (waited >= 15)
                    step = Step::Done;
                break;
            }
            case Step::Fetching:
                ++runeFrames;
                if (runeTask.empty())
                    runeTask = FrontTask(kSecondEngineer);
                for (int slot = 0; hive && slot < HiveBld::kRuneSlots; ++slot)
                    runeStored = runeStored || hive->GetRuneSlot(slot) == uint32_t(kRune);
                if (runeStored || runeFrames > 1200)
                    step = Step::Done;
                break;
            case Step::Done:
                RequestQuit();
                break;
            }
        },
        5000);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_TRUE(crystalClicked) << "the crystal shows where the test clicks";
    EXPECT_EQ(crystalTask, "CollectCrystal") << "the click sends the engineer to collect it";
    EXPECT_TRUE(crystalGone) << "the crystal is taken, after " << crystalFrames << " frames";
    EXPECT_NEAR(gathered, 50.0f, 1.0f) << "its anima reaches the player in the frame it is taken";
    EXPECT_TRUE(runeClicked) << "the rune shows where the test clicks";
    EXPECT_EQ(runeTask, "AcquireRune") << "the click sends the engineer to fetch it";
    EXPECT_TRUE(runeStored) << "the rune ends in the hive's slots, after " << runeFrames
                            << " frames";
}
