/*
 * Checks how a game is set up from a campaign, a scenario or a save, and what a save keeps. The
 * first tests call the army rules directly; the others use a fixture that hosts a game on a fresh
 * database held by the Application. Save tests write a slot through SaveIndex, clear or replace
 * the live state, then load the file with the same sections, so that what comes back must come
 * from disk. The players' records arrive in a SavedGame and need RestoreSavedPlayers, after the
 * game is hosted again, to take effect.
 */
#include "tests/app/test_GameClockFixture.h"

#include "app/ApplicationSaveSections.h"
#include "app/GameStart.h"
#include "app/ShellServerEnvironment.h"
#include "app/console/ConsoleCommands.h"
#include "app/saves/SaveGameLoader.h"
#include "app/saves/SaveIndex.h"
#include "app/settings/Settings.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "tests/app/test_SaveGameFakes.h"
#include "tests/fakes/FakeGServer.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeServerEnvironment.h"
#include "tests/fakes/FakeTerrainEngine.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"
#include "ui/GameIntf.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using SM = ScreenManager;

class GameStart : public GameClockFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first because it shuts down a server left over from before; the
        // database has to exist before HostGame is given it.
        GameClockFixture::SetUp();
        mApp.mTerrain = new FakeTerrainEngine();
        mApp.mObjects = new ObjectDatabase();
        // A game hosted on its database, whose player records a save keeps.
        ASSERT_TRUE(HostGame(mApp.mObjects, &GetShellServerEnvironment(), false, "Ada"));
    }
    void WriteFile(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the code under test reads it. Binary mode keeps the line ends just as given.
        std::ofstream(name, std::ios::binary) << bytes;
    }

    TempDirectory mDir{true};
};

// A world object of the army, as a scenario places it.
void AddArmyObject(ObjectDatabase& objects, int32_t id, int32_t army) {
    auto* object = new GameThing;
    object->s.mId = id;
    object->s.mPlayerId = army;
    objects.AddObject(object);
}

// The saved objects' records from the count at `at` on, in order of their bytes.
std::multiset<std::vector<uint8_t>> ObjectRecords(const std::vector<uint8_t>& file, size_t at) {
    const auto u32 = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, file.data() + offset, 4);
        return value;
    };
    // A multiset ignores the order of the records but still counts equal ones, so a record lost or
    // doubled shows up in the comparison.
    std::multiset<std::vector<uint8_t>> records;
    const uint32_t count = u32(at);
    at += 4;
    for (uint32_t i = 0; i < count && at + 4 <= file.size(); ++i) {
        // A record that claims more than is left is cut at the end of the file: with a size of 100
        // and 20 bytes remaining, 20 are taken, and the loop then stops.
        const size_t size = std::min<size_t>(u32(at), file.size() - at - 4);
        records.emplace(file.begin() + long(at) + 4, file.begin() + long(at + 4 + size));
        at += 4 + size;
    }
    return records;
}

} // namespace

TEST(GameStartRules, ArmiesOutsideThePlayAreRemoved) {
    // With defaultObjects true, an army above the number in play goes: 3 of 2 is removed, 2 of 2
    // stays. With it false, even an army in play loses its objects of types below 128, so 127 goes
    // and 128 stays. Army 0 belongs to nobody and stays, and a count of -1 removes nothing.
    const struct {
        int32_t army, type, armies;
        bool defaultObjects, removed;
    } cases[] = {
        {3, 200, 2, true, true}, {4, 5, 2, true, true},     {2, 5, 2, true, false},
        {2, 5, 2, false, true},  {2, 128, 2, false, false}, {1, 127, 2, false, true},
        {0, 5, 2, false, false}, {4, 5, -1, true, false},   {4, 5, -1, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOutsideArmiesInPlay(c.army, c.type, c.armies, c.defaultObjects), c.removed)
            << c.army << ' ' << c.type << ' ' << c.armies << ' ' << c.defaultObjects;
}

TEST(GameStartRules, RemovalTakesEffectAtOnce) {
    ObjectDatabase objects;
    for (int32_t army : {1, 2, 3, 4, 0})
        AddArmyObject(objects, 10 + army, army);
    RemoveExtraArmies(objects, 2, true);
    // The ids are 10 plus the army, so 10, 11 and 12 remain. Update is not called before the
    // count, so the removal may not wait for it.
    EXPECT_EQ(objects.GetAllObjects().GetCount(), 3);
    EXPECT_EQ(objects.Find(13), nullptr);
    EXPECT_EQ(objects.Find(14), nullptr);
    RemoveExtraArmies(objects, 2, false); // a fresh scenario's objects are all pre-placed
    EXPECT_EQ(objects.GetAllObjects().GetCount(), 1);
    EXPECT_NE(objects.Find(10), nullptr) << "nobody's objects stay";
}

TEST_F(GameStart, StartingAnimaReplacesTheScenarioAmounts) {
    // Four armies, each with a viewpoint whose store holds their anima.
    auto* viewpoint = new Spectre();
    viewpoint->mName = "Spectre";
    mApp.mObjects->AddTemplate(viewpoint);
    mApp.mSetup.armies = 4;
    // Hosted again, because SetUp hosted before the template and the four armies were there.
    ASSERT_TRUE(HostGame(mApp.mObjects, &GetShellServerEnvironment(), false, "Ada"));
    // Uneven amounts beforehand tell replacing from adding: player 1 must end with 500 and not
    // 577, and player 4 with 0 of the third kind and not 12.
    IncreasePlayerAnima(1, 77.0f, 0);
    IncreasePlayerAnima(4, 12.0f, 2);
    const auto anima = [](int32_t player) {
        // -1 matches no expected amount, so a value that GetPlayerAnima leaves unwritten is
        // noticed.
        std::array<float, 3> amounts{-1.0f, -1.0f, -1.0f};
        GetPlayerAnima(player, &amounts[0], &amounts[1], &amounts[2]);
        return amounts;
    };
    ASSERT_TRUE(GiveStartingAnima(2));
    for (int32_t player = 1; player <= 4; ++player)
        EXPECT_EQ(anima(player), (std::array<float, 3>{500.0f, 250.0f, 0.0f})) << player;
    EXPECT_FALSE(GiveStartingAnima(0));
    EXPECT_FALSE(GiveStartingAnima(4));
    EXPECT_EQ(anima(1)[0], 500.0f);
}

TEST_F(GameStart, MissingCampaignFileShowsItsError) {
    mApp.StartCampaign(0);
    EXPECT_EQ(mApp.mScreens->GetCurrentScreen(), SM::kMessage);
    EXPECT_EQ(mApp.mSetup.campaign, 1);
    EXPECT_EQ(mApp.mSetup.victoryConditions, 2);
}

TEST_F(GameStart, CampaignMissionStartsItsScenarioBehindTheLoadingScreen) {
    // The first line counts the missions and the names follow. A carriage return must not get into
    // a name, and the last line may lack its line end. Mission numbers start at 0, so 1 is Second.
    WriteFile("VoreVUverer.cam", "2\r\nFirst\r\nSecond");
    mApp.StartCampaign(1);
    EXPECT_STREQ(mApp.mSetup.scenarioFile, "Second.KAV");
    EXPECT_EQ(mApp.mNextScreen, SM::kLoadedGame);
    EXPECT_EQ(mApp.mScreens->GetCurrentScreen(), SM::kLoading);
    EXPECT_EQ(mApp.mScreens->GetHistoryCount(), 0) << "the loading screen records no history";
}

TEST_F(GameStart, MissionBeyondTheCampaignStartsNothing) {
    WriteFile("VoreVUverer.cam", "2\nFirst\nSecond\n");
    mApp.mScreens->SetScreen(SM::kCampaign);
    // Two missions make 0 and 1 the valid numbers; 2 must leave the screen as it was.
    mApp.StartCampaign(2);
    EXPECT_EQ(mApp.mScreens->GetCurrentScreen(), SM::kCampaign);
}

TEST_F(GameStart, CampaignContinuesAfterTheSavedMission) {
    WriteFile("VoreVUverer.cam", "2\nFirst\nSecond\nThird\n");
    mApp.mSetup.campaignMission = 1;
    mApp.SaveCampaignState();
    // Overwritten so that the 2 below has to come from the saved 1 plus one and not from the value
    // in memory.
    mApp.mSetup.campaignMission = -1;
    mApp.ContinueCampaign();
    EXPECT_EQ(mApp.mSetup.campaignMission, 2);
    EXPECT_STREQ(mApp.mSetup.scenarioFile, "Third.KAV");
}

TEST_F(GameStart, SectionsRoundTripThroughASaveSlot) {
    std::filesystem::create_directory("Save");
    mApp.mTerrain->GetDayNight()->SetTime(0.75f);
    mApp.mTerrain->mCloudOffset[0] = -1.25f;
    mApp.mTerrain->mCloudOffset[1] = 3.5f;
    SetAlliance(2, 5, 0xabcd);
    SaveIndex saves("./Save/");
    SaveGameContent content;
    content.gameTime = 123456;
    content.sections = &GetApplicationSaveSections();
    ASSERT_TRUE(saves.SaveGame(1, 1, "first", content));
    const std::string file = saves.GetSaveFileName(1, 1);
    // 4 + 632 + 4 + 4672 player bytes, no script, 12 terrain, the world's empty objects section
    // (4 length, 4 next id, 4 count), no interface but what a fresh one holds: nothing
    // remembered on a map of no cells (4 count, 4 across, 4 down) and an empty message list
    // (4 count).
    EXPECT_EQ(std::filesystem::file_size(file), 5312u + 12u + 12u + 12u + 4u);

    // The live values are cleared between save and load, so what is read below must come from the
    // file. 0.75, -1.25 and 3.5 are exact in binary, which allows the equality checks.
    mApp.mTerrain->GetDayNight()->SetTime(0.0f);
    mApp.mTerrain->mCloudOffset[0] = mApp.mTerrain->mCloudOffset[1] = 0.0f;
    SavedGame saved;
    ASSERT_TRUE(LoadSaveGame(file, GetApplicationSaveSections(), saved));
    EXPECT_EQ(saved.gameTime, 123456u);
    // The alliance is read from the SavedGame, not from the hosted game, and holds in both
    // directions though it was set once.
    EXPECT_EQ(saved.players.Alliance(2, 5), 0xabcdu);
    EXPECT_EQ(saved.players.Alliance(5, 2), 0xabcdu);
    EXPECT_EQ(mApp.mTerrain->GetDayNight()->GetTime(), 0.75f);
    EXPECT_EQ(mApp.mTerrain->mCloudOffset[0], -1.25f);
    EXPECT_EQ(mApp.mTerrain->mCloudOffset[1], 3.5f);
}

TEST_F(GameStart, TheInterfacesMessagesSurviveASave) {
    std::filesystem::create_directory("Save");
    FakeGameIntfHost host;
    host.mWorldSize = 0.0f; // the fake terrain's, as the application sees it without an interface
    auto intf = std::make_unique<GameIntf>(host);
    intf->CreateMapPanes();
    intf->AddChatLine("Ada: hold the ford", 1);
    intf->AddChatLine("The bridge has fallen", -1);
    SaveIndex saves("./Save/");
    SaveGameContent content;
    content.sections = &GetApplicationSaveSections();
    ASSERT_TRUE(saves.SaveGame(1, 1, "messages", content));

    intf->CreateMapPanes(); // a fresh game's empty list
    SavedGame saved;
    ASSERT_TRUE(LoadSaveGame(saves.GetSaveFileName(1, 1), GetApplicationSaveSections(), saved));
    MessageList& messages = *intf->GetMessageList();
    ASSERT_EQ(messages.Count(), 2u);
    int32_t colour = 0;
    EXPECT_STREQ(messages.Get(0, colour), "Ada: hold the ford");
    EXPECT_EQ(colour, 1);
    EXPECT_STREQ(messages.Get(1, colour), "The bridge has fallen");
    EXPECT_EQ(messages.LiveCount(), 0u) << "loaded lines go to the log only";

    intf.reset(); // a save made without an interface still loads into a game with one
    ASSERT_TRUE(saves.SaveGame(1, 1, "none", content));
    intf = std::make_unique<GameIntf>(host);
    intf->CreateMapPanes();
    EXPECT_TRUE(LoadSaveGame(saves.GetSaveFileName(1, 1), GetApplicationSaveSections(), saved));
    EXPECT_EQ(intf->GetMessageList()->Count(), 0u);
}

// A save loaded as a game start loads it: the objects into the scenario's fresh database, the
// game hosted on them, then the players' records handed back. Saved again, every byte agrees.
TEST_F(GameStart, ASaveLoadedAgainRestoresThePlayersAndTheViewpointByteForByte) {
    std::filesystem::create_directory("Save");
    FakeServerEnvironment clock;
    Spectre::SetEnvironment(&clock);
    const auto freshWorld = [this] {
        // The server goes first because the game is hosted on the database deleted next. The new
        // database lacks the viewpoint's template, so it is added again before hosting.
        ShutdownServer();
        delete mApp.mObjects;
        mApp.mObjects = new ObjectDatabase();
        auto* viewpoint = new Spectre();
        viewpoint->mName = "Spectre";
        mApp.mObjects->AddTemplate(viewpoint);
    };
    freshWorld();
    ASSERT_TRUE(HostGame(mApp.mObjects, &GetShellServerEnvironment(), false, "Ada"));
    auto* viewpoint = dynamic_cast<Spectre*>(GetLocalSpectre());
    ASSERT_NE(viewpoint, nullptr);
    viewpoint->SetPlacement(Vector3(120.0f, 80.0f, 300.0f), Quat());
    viewpoint->mAutoDeadline = clock.mTicks + 2500;
    SetAlliance(1, 3, 0x0E);
    PlayerStats stats;
    stats.mCreatureKills = 4;
    stats.mAnimaGathered[2] = 12.5f;
    stats.mClassCounts[9] = -2;
    SetPlayerStats(2, &stats);
    SaveIndex saves("./Save/");
    SaveGameContent content;
    content.gameTime = 5000;
    content.sections = &GetApplicationSaveSections();
    ASSERT_TRUE(saves.SaveGame(1, 1, "before", content));
    const std::vector<uint8_t> before = ReadAllBytes(saves.GetSaveFileName(1, 1));

    freshWorld();
    SavedGame saved;
    ASSERT_TRUE(LoadSaveGame(saves.GetSaveFileName(1, 1), GetApplicationSaveSections(), saved));
    ASSERT_TRUE(HostGame(mApp.mObjects, &GetShellServerEnvironment(), false, "Ada"));
    // RestoreSavedPlayers fails while no game is hosted, so it has to follow HostGame.
    ASSERT_TRUE(RestoreSavedPlayers(saved.players));
    auto* loaded = dynamic_cast<Spectre*>(GetLocalSpectre());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->s.mPosition.x, 120.0f);
    EXPECT_EQ(GetPlayerStats(2)->mClassCounts[9], -2);
    EXPECT_TRUE(HasAllianceFlag(3, 1, 0x08));
    ASSERT_TRUE(saves.SaveGame(2, 1, "after", content));
    const std::vector<uint8_t> after = ReadAllBytes(saves.GetSaveFileName(2, 1));
    ASSERT_EQ(after.size(), before.size());
    // The head and the players agree to the byte. A load derives the database's id counter from
    // the objects it read and lists them in its own order: each object's record agrees.
    const std::size_t nextIdAt = kScriptStateOffset + kTerrainStateSize + 4;
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + nextIdAt),
              std::vector<uint8_t>(before.begin(), before.begin() + nextIdAt));
    EXPECT_EQ(ObjectRecords(after, nextIdAt + 4), ObjectRecords(before, nextIdAt + 4));
    // The clock is a local, so Spectre must let go of it before the test ends.
    Spectre::SetEnvironment(nullptr);
}

TEST_F(GameStart, APlayersPartCutShortChangesNoRecord) {
    SetAlliance(1, 2, 0x0E);
    SavedPlayerRecords players;
    // 100 bytes are too few for the records, and the refusal must leave the alliance set above as
    // it was.
    players.bytes.assign(100, '\0');
    EXPECT_FALSE(RestoreSavedPlayers(players));
    EXPECT_TRUE(HasAllianceFlag(1, 2, 0x08));
    ShutdownServer();
    // The size is right this time, so the refusal comes from the missing game.
    players.bytes.assign(kPlayerRecordsSize, '\0');
    EXPECT_FALSE(RestoreSavedPlayers(players)) << "no game is hosted";
}

TEST_F(GameStart, WorldObjectsSurviveASaveAndTheConsoleDumpsThem) {
    std::filesystem::create_directory("Save");
    GameThing* rock = CreateObjectByName("GameThing");
    rock->mName = "Rock";
    mApp.mObjects->AddTemplate(rock);
    for (int32_t id : {4, 9}) {
        GameThing* object = rock->Clone();
        object->s.mId = id;
        object->SetPosition(Vector3(100.0f * float(id), 50.0f, 0.0f));
        mApp.mObjects->AddObject(object);
    }
    SaveIndex saves("./Save/");
    SaveGameContent content;
    content.sections = &GetApplicationSaveSections();
    ASSERT_TRUE(saves.SaveGame(1, 1, "world", content));
    // Marking alone is not enough here; Update takes the objects out, and the check after it
    // proves that the load starts without object 4.
    for (int32_t id : {4, 9})
        mApp.mObjects->MarkForRemoval(mApp.mObjects->Find(id));
    mApp.mObjects->Update(0.0f);
    ASSERT_EQ(mApp.mObjects->Find(4), nullptr);

    SavedGame saved;
    ASSERT_TRUE(LoadSaveGame(saves.GetSaveFileName(1, 1), GetApplicationSaveSections(), saved));
    ASSERT_NE(mApp.mObjects->Find(4), nullptr);
    ASSERT_NE(mApp.mObjects->Find(9), nullptr);
    EXPECT_EQ(mApp.mObjects->Find(9)->s.mPosition.x, 900.0f);
    EXPECT_EQ(mApp.mObjects->Find(9)->mName, "Rock");

    // The log is opened before the dump so that it catches the lines. Object 4 stands at 100 * 4 =
    // 400, the position looked for below.
    ContainerTestLog log;
    ASSERT_TRUE(console::DumpObjects());
    EXPECT_NE(
        log.GetText().find("********** Object : Rock  *************\ns.mPosition : <400, 50, 0>"),
        std::string::npos)
        << log.GetText();
    EXPECT_NE(log.GetText().find("s.mId : 9\n"), std::string::npos);
}

TEST_F(GameStart, HugeObjectCountInASaveIsRefused) {
    std::filesystem::create_directory("Save");
    SaveIndex saves("./Save/");
    SaveGameContent content;
    content.sections = &GetApplicationSaveSections();
    ASSERT_TRUE(saves.SaveGame(0, 1, "x", content));
    const std::string file = saves.GetSaveFileName(0, 1);
    {
        // The block closes the stream, so the patch is written out before the load. Opening for
        // both reading and writing keeps the rest of the file.
        std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(5312 + 12);
        patch.write("\xff\xff\xff\x7f", 4);
    }
    SavedGame saved;
    EXPECT_FALSE(LoadSaveGame(file, GetApplicationSaveSections(), saved));
}

TEST_F(GameStart, MakingTheGameKeepsThePlayersSoundVolume) {
    // The objects set their sounds up with the sound off; the player's volume comes back after,
    // also when the game cannot start for want of a viewpoint.
    Settings settings("QuorvaneDemo.ini");
    settings.SoundVolume = 7;
    SoundManager sound(&settings);
    ASSERT_TRUE(sound.Init(nullptr));
    Settings* const savedSettings = mApp.mSettings;
    mApp.mSettings = &settings;
    mApp.mSound = &sound;
    for (const bool withViewpoint : {true, false}) {
        SCOPED_TRACE(withViewpoint);
        FakeGServer::Install(nullptr, withViewpoint);
        // Cleared so that a viewpoint found after MakeGame was put there by this pass.
        mApp.mLocalSpectre = nullptr;
        mApp.MakeGame();
        EXPECT_EQ(mApp.mLocalSpectre != nullptr, withViewpoint);
        EXPECT_EQ(settings.SoundVolume, 7);
        ShutdownServer();
    }
    // The sound and the settings are locals of this test; the Application has to let go of them
    // before TearDown ends the game.
    mApp.mLocalSpectre = nullptr;
    mApp.mSound = nullptr;
    mApp.mSettings = savedSettings;
}
