// A fight in the real program: army 1's fighters, all selected through the interface, are sent
// at army 2's squad, which has been brought near; blows and shots land on both sides until
// fighters die, and with the gore setting on every death leaves its blood and its gibs. The
// camera follows the fight and keeps a shot of each moment in "walk_shots", to be looked at.

#include "app/Application.h"
#include "app/MainLoop.h"
#include "app/settings/Settings.h"
#include "common/renderer/Renderer.h"
#include "platform/Ticks.h"
#include "tests/app/CameraHold.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/WalkFixture.h"
#include "ui/GameIntf.h"
#include "ui/MessageList.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

// The frame callbacks move the stepped clock on by this much, so 20 frames make one second of game
// time.
constexpr uint32_t kFrameMilliseconds = 50;
// The demo's squads: army 1's four fighters by its hive, army 2's six before theirs.
constexpr int32_t kFirstSquad[] = {44, 45, 46, 47};
// The first test sets these down in two rows of three: index 4, unit 52, goes to x = 2300, y =
// 1570.
constexpr int32_t kSecondSquad[] = {48, 49, 50, 51, 52, 53};
// Both camera offsets point the same way over the ground, two parts x to one part y; this one is
// about 347 units long, the close one about 84.
const Vector3 kCameraBack(-260.0f, -130.0f, 190.0f);
const Vector3 kCloseBack(-70.0f, -35.0f, 30.0f);

// Holds what both fights share: the folder for the shots, the names already used, and the end of
// stepped time. The tests turn stepped ticks on themselves, and TearDown turns them off even when
// a test has failed, so that later tests do not inherit a clock that is moved by hand.
class FightPlay : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        mShots = walk::kStartDirectory / "walk_shots";
        std::filesystem::create_directories(mShots);
    }
    void TearDown() override {
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
    // Keeps the last frame once under the name.
    void ShootOnce(const std::string& name) {
        // The name counts as taken before the file is written, so a failed save is reported once
        // and not tried again on each frame.
        if (!mTaken.insert(name).second)
            return;
        const std::string file = (mShots / ("fight_" + name + ".bmp")).string();
        EXPECT_TRUE(gRenderer.SaveScreenshot(String(file.c_str()))) << name;
    }
    std::filesystem::path mShots;
    // The tests read this too, to decide what the camera should follow next.
    std::set<std::string> mTaken;
};

// One frame's view of a squad. The centre is the mean position of the living and stays zero when
// there are none, so check alive before using it.
struct SquadState {
    int32_t hurt = 0; // hit points lost by those alive
    int alive = 0;
    Vector3 centre = Vector3::Zero();
};

// Sums up the squad as it stands now. An id that no longer finds a creature goes into dead, which
// the caller keeps from frame to frame; being a set, it counts each loss once.
template <size_t N>
SquadState Look(ObjectDatabase& objects, const int32_t (&squad)[N], std::set<int32_t>& dead) {
    SquadState state;
    for (int32_t id : squad) {
        const auto* unit = dynamic_cast<const Creature*>(objects.Find(id));
        if (!unit) {
            dead.insert(id);
            continue;
        }
        // Hit points below zero count as zero: a unit of 60 that stands at -5 has lost 60, not 65.
        state.hurt += unit->vs.mTotalHitPoints - std::max(0, unit->vs.mCurHitPoints);
        state.centre += unit->s.mPosition;
        ++state.alive;
    }
    if (state.alive)
        state.centre = state.centre * (1.0f / float(state.alive));
    return state;
}

} // namespace

TEST_F(FightPlay, FightersSentAtAnEnemySquadFightUntilTheyDieInTheirGore) {
    namespace fs = std::filesystem;
    // Without overwrite_existing the copy would fail on any file that is already in the target
    // directory.
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(FindGameDirectory(), mDir.Path(), options); // models, textures and effects too
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    platform::SetSteppedTicksForTesting(true);

    bool ordered = false;
    size_t orderedUnits = 0, warriors = 0;
    // Ids are gathered over the whole run, so an object seen in many frames counts once and still
    // counts after it has gone.
    std::set<int32_t> dead, blood, gibs, shots;
    int32_t firstHurt = 0, secondHurt = 0;
    int heldFrames = 0, spitFrames = 0;
    // Kept as an id and looked up again each frame, since the shot may be gone by then and a
    // pointer would dangle; 0 means that none is followed.
    int32_t followedSpit = 0;
    const int exitCode = Run(
        "window kav=first.kav",
        [&](uint32_t) {
            // Time moves on even in the frames that return early, before the game is there.
            platform::AdvanceTicksForTesting(kFrameMilliseconds);
            Application& app = gApplication;
            if (!app.mLocalSpectre || !gGameIntf || !app.mObjects || !app.mSettings)
                return;
            ObjectDatabase& objects = *app.mObjects;
            // The scene is set and the order given once, in the first frame that has a game;
            // watching starts in the next.
            if (!ordered) {
                app.mSettings->ExtraGore = 1;
                // Army 2's squad stands a short walk east of army 1's.
                for (size_t i = 0; i < std::size(kSecondSquad); ++i)
                    if (GameThing* unit = objects.Find(kSecondSquad[i]))
                        unit->SetPosition(Vector3(2250.0f + 50.0f * float(i % 3),
                                                  1500.0f + 70.0f * float(i / 3), 0.0f));
                // Counted from the objects themselves, independently of the interface, to be
                // compared with what SelectWarriors picks.
                for (GameThing* object : objects.GetAllObjects())
                    if (auto* creature = dynamic_cast<Creature*>(object);
                        creature && creature->s.mPlayerId == 1 && !creature->IsEngineer())
                        ++warriors;
                gGameIntf->SelectWarriors();
                // Read at once, before losses could shrink the selection.
                orderedUnits = gGameIntf->mSelection.size();
                gGameIntf->OnTargetObject(objects.Find(kSecondSquad[0]));
                ordered = true;
                return;
            }
            // These two last for one frame only: whether gibs appeared that were not seen before,
            // and the first new shot found.
            bool newGibs = false;
            const GameThing* spit = nullptr;
            for (GameThing* object : objects.GetAllObjects()) {
                if (object->mName == "BloodyBits")
                    blood.insert(object->s.mId);
                else if (object->mName == "Gibs")
                    newGibs |= gibs.insert(object->s.mId).second;
                else if (object->mName == "Spit" && shots.insert(object->s.mId).second)
                    spit = spit ? spit : object;
            }
            const SquadState first = Look(objects, kFirstSquad, dead);
            const SquadState second = Look(objects, kSecondSquad, dead);
            // The peak is kept because hurt covers only the living: it drops when a wounded
            // fighter dies.
            firstHurt = std::max(firstHurt, first.hurt);
            secondHurt = std::max(secondHurt, second.hurt);
            // The frame just drawn shows where the camera was held the frame before: the first
            // shot in flight is followed close up for two frames, the fight otherwise.
            const GameThing* followed = objects.Find(followedSpit);
            // A shot that vanishes before its picture is taken leaves the name free, so the next
            // new one is followed with the count back at 0.
            if (!followed && spit && !mTaken.count("spit"))
                followed = spit, followedSpit = spit->s.mId, spitFrames = 0;
            if (followed) {
                LookFromAbove(*app.mLocalSpectre, followed->s.mPosition, kCloseBack);
                // Frames 1 and 2 only place the camera; on the third the last drawn frame shows
                // the close view. Clearing the id then sends the camera back to the fight.
                if (++spitFrames >= 3)
                    ShootOnce("spit"), followedSpit = 0;
                // The wide view must be held afresh after a close-up, or the next wide shot would
                // still show the spit.
                heldFrames = 0;
                return;
            }
            followedSpit = 0;
            // A squad with nobody left has its centre at zero, which would drag the midpoint
            // towards the map's corner; the camera then stays where it was.
            if (first.alive && second.alive) {
                LookFromAbove(*app.mLocalSpectre, (first.centre + second.centre) * 0.5f,
                              kCameraBack);
                ++heldFrames;
            }
            if (heldFrames < 3)
                return;
            if (firstHurt > 0 && secondHurt > 0)
                ShootOnce("blows");
            // True only in the frame that first sees the gibs, so the picture is taken while they
            // are fresh.
            if (newGibs)
                ShootOnce("gore");
            // The dead of both squads count together: one from each is enough.
            if (!gibs.empty() && dead.size() >= 2 && !blood.empty())
                RequestQuit();
        },
        1500);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit) << "the fight ended too slowly: " << dead.size() << " dead";
    EXPECT_GE(warriors, std::size(kFirstSquad));
    EXPECT_EQ(orderedUnits, warriors) << "the warriors, not the engineers";
    EXPECT_GT(firstHurt, 0) << "army 2 struck back";
    EXPECT_GT(secondHurt, 0) << "army 1's blows landed";
    EXPECT_FALSE(shots.empty()) << "the drifters spat";
    EXPECT_GE(dead.size(), 2u);
    // With two dead, for example, at least three separate pieces of blood must have been seen.
    EXPECT_GT(blood.size(), dead.size()) << "blood at every blow and at every death";
    EXPECT_GE(gibs.size(), 1u) << "with the gore setting on, deaths are gory";
}

// Two scenes run side by side, about 2200 units apart: the engineer put by army 2's squad and the
// fighter put by the wild creatures. The run ends once both have played out or its time is up.
TEST_F(FightPlay, AnOutmatchedEngineerFleesAndNeutralsMetChangeSidesWithTheChatLine) {
    namespace fs = std::filesystem;
    fs::copy(FindGameDirectory(), mDir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
    platform::SetSteppedTicksForTesting(true);
    // Army 1's engineer by army 2's squad, and one of its fighters by the wild creatures.
    constexpr int32_t kEngineer = 42, kFighter = 44;
    constexpr int32_t kWild[] = {54, 55, 56};
    const Vector3 engineerPost(3900.0f, 1450.0f, 0.0f), fighterPost(3640.0f, 3640.0f, 0.0f);

    bool placed = false;
    int frames = 0;
    // The greatest distance reached, not the latest, so an engineer that turns back still counts
    // as having fled.
    float fled = 0.0f; // how far the engineer got from where it was put
    std::set<int32_t> wonOver;
    std::string chat, lastSeen;
    const int exitCode = Run(
        "window kav=first.kav",
        [&](uint32_t) {
            platform::AdvanceTicksForTesting(kFrameMilliseconds);
            Application& app = gApplication;
            if (!app.mLocalSpectre || !gGameIntf || !app.mObjects)
                return;
            ObjectDatabase& objects = *app.mObjects;
            // Looked up each frame, since the engineer may die; lastSeen then keeps its last known
            // state for the failure message.
            GameThing* engineer = objects.Find(kEngineer);
            if (!placed) {
                GameThing* fighter = objects.Find(kFighter);
                if (!engineer || !fighter) {
                    ADD_FAILURE() << "the demo has no engineer " << kEngineer << " or fighter "
                                  << kFighter;
                    // ADD_FAILURE does not stop the run, and placed is still false, so without
                    // this the same failure would come up every frame.
                    RequestQuit();
                    return;
                }
                engineer->SetPosition(engineerPost);
                fighter->SetPosition(fighterPost);
                placed = true;
                return;
            }
            ++frames;
            for (int32_t id : kWild)
                if (const GameThing* wild = objects.Find(id); wild && wild->s.mPlayerId == 1)
                    wonOver.insert(id);
            // The search is looser than the final check, so a line with different wording is still
            // caught and shown in the failure message.
            if (MessageList* messages = gGameIntf->GetMessageList())
                for (uint32_t i = 0; i < messages->Count(); ++i) {
                    int32_t colour = 0;
                    const std::string line = messages->Get(i, colour);
                    if (line.find("left the wild") != std::string::npos)
                        chat = line;
                }
            if (engineer) {
                lastSeen = "frame " + std::to_string(frames) + " hp " +
                           std::to_string(static_cast<VObject*>(engineer)->vs.mCurHitPoints) +
                           " at " + std::to_string(engineer->s.mPosition.x) + "," +
                           std::to_string(engineer->s.mPosition.y);
                const Vector3 d = engineer->s.mPosition - engineerPost;
                // Height is left out. 90 along x and 120 along y make exactly 150, which is not
                // yet enough: the checks ask for more.
                fled = std::max(fled, std::hypot(d.x, d.y));
            }
            // The camera shows the wild creatures until they have changed sides, then the
            // engineer on its way.
            if (chat.empty()) {
                if (const GameThing* fighter = objects.Find(kFighter))
                    LookFromAbove(*app.mLocalSpectre, fighter->s.mPosition, kCameraBack);
            } else if (!mTaken.count("won_over")) {
                // The last drawn frame still shows the fighter's surroundings, because the camera
                // was held there until the line appeared.
                ShootOnce("won_over");
            } else if (engineer) {
                LookFromAbove(*app.mLocalSpectre, engineer->s.mPosition, kCameraBack);
                if (fled > 150.0f)
                    ShootOnce("flee");
            }
            // More than 800 frames, 40 seconds of game time, ends the run normally, below the
            // limit of 1200, so the checks below can tell which scene failed.
            if ((!chat.empty() && fled > 150.0f) || frames > 800)
                RequestQuit();
        },
        1200);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_EQ(wonOver.size(), std::size(kWild)) << "every wild creature in sight changed sides";
    EXPECT_NE(chat.find("has left the wild to fight for you."), std::string::npos) << chat;
    EXPECT_GT(fled, 150.0f) << "the engineer ran from the squad; " << lastSeen;
}
