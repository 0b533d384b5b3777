// The campaign's two missions won in the real program by a player's keys and clicks alone, sent
// through a scripted run (app/ScriptedRun.h): the swarm is chosen with Ctrl+W or a box on the
// big map and sent with clicks on the big map. The run's clock counts a fixed stretch of game
// time a frame from the start, so the fights come out the same however fast the machine is.

#include "app/saves/CampaignState.h"
#include "platform/window/KeyboardState.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "tests/app/BigMapClicks.h"
#include "tests/app/SteppedClockWalk.h"
#include "ui/GameIntf.h"
#include "ui/MapKnowledge.h"

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Each frame counts 300 ms of game time, however long it really took.
const std::string kSteppedClock = "0 clock 300\n";

// The random numbers were seeded from the wall clock: every mission starts from the same seed,
// so that a fight, like the clock, comes out the same on any machine.
const std::string kFromTheSameSeed = "500 seed 51\n";
// The Ridge's own seed. Its march and fights differ from seed to seed: most raze the tower on
// the way and win at the fort after 190 s, as this one does; a few leave the tower standing or
// take the fort too late.
const std::string kTellmarSeed = "500 seed 14\n";

// From the main menu through the campaign page (Enter starts a new campaign, two steps down
// continues one) and the briefing into the mission.
std::string IntoTheMission(bool continuing, const std::string& seed = kFromTheSameSeed) {
    return std::string("0 await screen 3\n"
                       "0 key enter\n"
                       "0 await screen 6\n") +
           (continuing ? "0 key down\n0 key down\n" : "") +
           "0 key enter\n"
           "0 await screen 36\n" +
           seed +
           "0 key enter\n"
           "0 await screen 14\n";
}

// From the victory through the statistics back to the campaign page. An order the script still
// gives in the frames after the last blow (its clicks end with the game's clock) may already
// have moved on from the victory scene to the statistics, where Left does nothing; on the scene
// any key moves on.
std::string VictoryToCampaign(const char* mission) {
    return "0 await state 1\n"
           "500 shot " +
           std::string(mission) +
           "_victory.bmp\n"
           "500 key left\n"
           "0 await screen 33\n"
           "1000 key escape\n"
           "0 await screen 3\n"
           "0 key enter\n"
           "0 await screen 6\n";
}

// Its tear-down puts the real clock back after the run's stepped one.
class CampaignMission : public SteppedClockWalkFixture {
protected:
    bool PlaysTheCampaignsOwnMissions() const override { return true; }
    void TearDown() override {
        platform::ResetKeyboardState();
        SteppedClockWalkFixture::TearDown();
    }

    // Plays the script to its quit and returns the digest's lines; a "shot <name>" keeps its
    // picture in the walks' shots folder.
    std::vector<std::string> Play(std::string script, uint32_t frameLimit) {
        for (size_t at = 0; (at = script.find(" shot ", at)) != std::string::npos;)
            script.insert(at += 6, mShots.string() + "/");
        std::ofstream(mDir.Path() + "/events.txt") << script << "0 quit\n";
        uint32_t wonAt = 0;
        mExitCode = Run(
            "window netscript=events.txt digest=digest.txt",
            [this, &wonAt](uint32_t) {
                const ScreenManager* screens = gApplication.mScreens;
                const int32_t screen = screens ? screens->GetCurrentScreen() : 0;
                if (!wonAt && screen == ScreenManager::kVictoryScene)
                    wonAt = gApplication.mGameTime;
                if (!wonAt && screen == ScreenManager::kLoadedGame)
                    NoteTheMapsAndTheChoice();
                // What the statistics page counts for the player's army.
                const PlayerStats* stats = GetPlayerStats(1);
                if (mRazed < 0 && stats && screen == ScreenManager::kVictoryStats)
                    mRazed = stats->mStructureKills;
            },
            frameLimit);
        // The same on every machine: the run repeats itself.
        std::cout << "won at game time " << wonAt << " ms; " << mFramesRun << " frames of "
                  << frameLimit << '\n';
        if (mHitLimit) // where the script stood
            for (const std::string& line : LogLines())
                if (line.find("Scripted run:") != std::string::npos)
                    std::cout << line << '\n';
        std::ifstream in(mDir.Path() + "/digest.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Until the first mission is won: what the maps have drawn (the map kind of every object
    // they remembered) and every lone unit the player chose.
    void NoteTheMapsAndTheChoice() {
        GameIntf* intf = gApplication.mGameIntf;
        MapKnowledge* knowledge = intf ? intf->GetMapKnowledge() : nullptr;
        if (!knowledge)
            return;
        for (const auto& [id, seen] : knowledge->GetRemembered())
            mOnTheMaps.emplace(id, seen.mapKind);
        if (intf->mSelection.size() == 1)
            mChosenAlone.insert(intf->mSelection.front());
    }
    bool OnTheMapsAsAStructure(int32_t id) const {
        const auto found = mOnTheMaps.find(id);
        return found != mOnTheMaps.end() && found->second == kStructureMapKind;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    int32_t SavedCampaignState() const {
        int32_t saved = -1;
        EXPECT_TRUE(ReadCampaignState(mDir.Path() + "/" + kCampaignStateFileName, saved));
        return saved;
    }

    int mExitCode = -1;
    int32_t mRazed = -1; // buildings razed, as the statistics page had them
    static constexpr uint32_t kStructureMapKind = 1;
    std::map<int32_t, uint32_t> mOnTheMaps;
    std::set<int32_t> mChosenAlone;
};

} // namespace

// The Ridge of Tellmar: Ctrl+W takes the warriors, a click on the big map beyond the ford sends
// them across the river, clicks on the fort attack it; its fall wins, and "Continue campaign"
// then opens the Drowned Fountains.
TEST_F(CampaignMission, TellmarMissionWonAtTheFortAndTheCampaignMovesOnToTheMarsh) {
    const std::string script = kSteppedClock + IntoTheMission(false, kTellmarSeed) +
                               "0 shot tellmar_start.bmp\n"
                               "0 key ctrl+w\n"
                               "0 key m\n"
                               "0 click " +
                               OnTheBigMap(3250, 2550) + "\n" +
                               "0 await time 100\n"
                               "0 shot tellmar_across_the_ford.bmp\n"
                               "0 click " +
                               OnTheBigMap(3800, 3500) + "\n" +
                               "0 await time 160\n"
                               "0 dclick " +
                               OnTheBigMap(4100, 3950) + "\n" +
                               // The fort still stands at 190 s: the game clock stops
                               // at its fall.
                               "0 await time 190\n"
                               "0 shot tellmar_fight_at_the_fort.bmp\n"
                               "0 await gone 60\n" +
                               VictoryToCampaign("tellmar") +
                               "0 key down\n0 key down\n0 key enter\n"
                               "0 await screen 36\n" +
                               kFromTheSameSeed +
                               "0 key enter\n"
                               "0 await screen 14\n"
                               "0 shot marsh_start.bmp\n";
    const std::vector<std::string> digest = Play(script, 3000);
    EXPECT_FALSE(mHitLimit) << "the mission was not won in time";
    EXPECT_EQ(mExitCode, kExitNormal);
    EXPECT_EQ(SavedCampaignState(), 0) << "the won first mission is what the campaign goes on from";
    EXPECT_EQ(mRazed, 2) << "the tower on the way and the fort are buildings razed";
    EXPECT_TRUE(OnTheMapsAsAStructure(61)) << "the enemy's tower, once the army saw it";
    EXPECT_TRUE(OnTheMapsAsAStructure(60)) << "the fort";
    // The second mission's ground: its four towers on their islands.
    for (const char* tower : {"object 44 2 ", "object 45 2 ", "object 46 2 ", "object 47 2 "})
        EXPECT_TRUE(Has(digest, tower)) << tower;
    EXPECT_TRUE(Has(digest, "screen 14"));
}

// The Drowned Fountains: a box on the big map round the floaters takes them alone (the striders
// would sink), and clicks on each tower beyond the deep water send them at it; the fourth
// tower's fall wins and ends the campaign: continuing starts nothing more.
TEST_F(CampaignMission, DrownedFountainsMissionWonByFloatersAndTheCampaignEnds) {
    // What a player who won the first mission has on the disk.
    ASSERT_TRUE(WriteCampaignState(mDir.Path() + "/" + kCampaignStateFileName, 0));
    std::string script = kSteppedClock + IntoTheMission(true) +
                         "0 key m\n"
                         "0 drag " +
                         OnTheBigMap(2830, 4270) + " " + OnTheBigMap(3310, 4150) +
                         "\n0 key shift+1\n"
                         "0 await digest group 1\n";
    struct Tower {
        int32_t id;
        float x, y;
    };
    // In the order the floaters meet them. Control+1 takes the floaters again and looks at
    // them, and a click on the tower sends them; twice more while they find it in the fog. The
    // first order waits until any machine has finished the box, whose press is held for real
    // time; each later tower's orders start once the one before has fallen.
    const Tower towers[] = {{44, 1940, 3220}, {46, 2290, 2220}, {47, 3990, 2120}, {45, 4240, 3170}};
    constexpr int32_t kClicks = 3;
    script += "0 await time 20\n";
    for (const Tower& tower : towers) {
        for (int32_t click = 0; click < kClicks; ++click)
            script += std::string(click ? "0 await for 10\n" : "") + "0 key ctrl+1\n0 click " +
                      OnTheBigMap(tower.x, tower.y) + "\n";
        script += "0 shot marsh_at_tower_" + std::to_string(tower.id) + ".bmp\n";
        script += "0 await gone " + std::to_string(tower.id) + "\n";
    }
    script += VictoryToCampaign("marsh") + "0 key down\n0 key down\n0 key enter\n" +
              "2000 shot marsh_campaign_over.bmp\n";
    const std::vector<std::string> digest = Play(script, 3000);
    EXPECT_FALSE(mHitLimit) << "the mission was not won in time";
    EXPECT_EQ(mExitCode, kExitNormal);
    EXPECT_EQ(SavedCampaignState(), 1);
    EXPECT_EQ(mRazed, 4) << "the four towers are buildings razed";
    EXPECT_TRUE(Has(digest, "screen 6")) << "no third mission to continue with";
}

// Tellmar's buildings are on its maps from the start, the player's own even beyond the river, and
// a click on one on the big map chooses it: the brood hall by the hive, then a plant in the anima
// fields.
TEST_F(CampaignMission, TellmarsBuildingsShowOnItsMapsAndAreChosenThere) {
    const std::string script = kSteppedClock + IntoTheMission(false) +
                               "0 key m\n"
                               "0 click " +
                               OnTheBigMap(1400, 1720) +
                               "\n"
                               "0 await digest selected 14\n"
                               "0 shot tellmar_bigmap_hall_chosen.bmp\n"
                               "0 click " +
                               OnTheBigMap(3650, 1920) +
                               "\n"
                               "0 await digest selected 43\n"
                               "0 shot tellmar_bigmap_plant_chosen.bmp\n";
    Play(script, 600);
    EXPECT_FALSE(mHitLimit) << "a click on a building on the big map did not choose it";
    EXPECT_EQ(mExitCode, kExitNormal);
    EXPECT_EQ(mChosenAlone, (std::set<int32_t>{14, 43}));
    // The hive, its plant, hall and store, and the plants beyond the river.
    for (int32_t id : {10, 12, 14, 15, 43, 44})
        EXPECT_TRUE(OnTheMapsAsAStructure(id)) << id;
}

// The hall breeds in each mission from the default start: its plants gather the green anima and
// the blue a strider costs, and the hall, chosen on the big map, breeds one with its bar's
// button once both are there (Tellmar's briefing bids the player breed striders).
TEST_F(CampaignMission, EachMissionsHallBreedsAStriderFromWhatThePlantsGather) {
    struct Mission {
        const char* name;
        bool continuing; // the second mission, after the first was won
        float hallX, hallY;
        int32_t striders; // at the start
    };
    for (const Mission& mission :
         {Mission{"tellmar", false, 1400, 1720, 4}, Mission{"marsh", true, 3350, 4750, 3}}) {
        SCOPED_TRACE(mission.name);
        if (mission.continuing) {
            ASSERT_TRUE(WriteCampaignState(mDir.Path() + "/" + kCampaignStateFileName, 0));
        }
        const std::string name = mission.name;
        const std::string script =
            kSteppedClock + IntoTheMission(mission.continuing) + "0 key m\n0 click " +
            OnTheBigMap(mission.hallX, mission.hallY) +
            "\n"
            "0 await digest selected 14\n"
            "0 await anima 0 60\n"
            "0 await anima 1 20\n"
            "0 shot " +
            name + "_hall_to_breed.bmp\n300 click 248 362\n0 await count ABA " +
            std::to_string(mission.striders + 1) + "\n0 shot " + name + "_strider_bred.bmp\n";
        const std::vector<std::string> digest = Play(script, 900);
        EXPECT_FALSE(mHitLimit) << "no strider was bred";
        EXPECT_EQ(mExitCode, kExitNormal);
        int32_t striders = 0;
        for (const std::string& line : digest)
            striders += line.find(" 1 ABA health") != std::string::npos;
        EXPECT_EQ(striders, mission.striders + 1) << "those of the start and the one bred";
    }
}
