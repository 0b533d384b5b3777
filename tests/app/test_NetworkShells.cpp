// What the application gives a network game: the settings that travel from host to client,
// and the unit messages a client applies to its own world.

#include "app/Application.h"
#include "app/NetworkShells.h"
#include "app/frontend/GlueFrontEndNetwork.h"
#include "foundation/Buffer.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/HiveBld.h"
#include "world/Fountain.h"
#include "world/Rune.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class NetworkShells : public testing::Test {
protected:
    void SetUp() override { mSaved = gApplication.mSetup; }
    void TearDown() override { gApplication.mSetup = mSaved; }
    GameSetup mSaved;
};

TEST_F(NetworkShells, TheHostsChoicesBecomeTheClientsSetUp) {
    const struct {
        int32_t timeLimit, armies, anima, victory;
        uint8_t sentLimit;
        int32_t receivedLimit, receivedArmies;
    } cases[] = {
        {-1, 3, 2, 1, 0, -1, 3},     // no limit
        {30, 2, 0, 3, 30, 30, 2},    // minutes
        {600, 4, 3, 0, 254, 254, 4}, // longer than a byte: the longest there is, not none
        {15, 9, 1, 2, 15, 15, 4},    // armies beyond the four there are
    };
    for (const auto& c : cases) {
        GameSetup& setup = gApplication.mSetup;
        std::strcpy(setup.scenarioFile, "Vorlanx.kav");
        setup.timeLimit = c.timeLimit;
        setup.armies = c.armies;
        setup.startingAnima = c.anima;
        setup.victoryConditions = c.victory;
        const gamemsg::Settings sent = GetApplicationHostShell().GetSettings();
        EXPECT_EQ(sent.scenario, "Vorlanx.kav");
        EXPECT_EQ(sent.timeLimit, c.sentLimit) << c.timeLimit;

        setup = GameSetup();
        GetApplicationClientShell().StoreSettings(sent);
        EXPECT_STREQ(setup.scenarioFile, "Vorlanx.kav");
        EXPECT_EQ(setup.timeLimit, c.receivedLimit) << c.timeLimit;
        EXPECT_EQ(setup.armies, c.receivedArmies) << c.armies;
        EXPECT_EQ(setup.startingAnima, c.anima);
        EXPECT_EQ(setup.victoryConditions, c.victory);
    }
}

// The message as the client proxy hands it on: whole, with the cursor after the object's id.
Buffer& AfterTheId(Buffer& message) {
    message.Rewind();
    uint8_t type = 0;
    uint32_t id = 0;
    message.ReadU8(type);
    message.ReadU32(id);
    return message;
}

TEST_F(NetworkShells, AFountainTakesTheHostsState) {
    Fountain host;
    host.s.mId = 7;
    host.SetState(Fountain::Dormant);
    const auto message = host.MakeStateMessage();
    ASSERT_NE(message, nullptr);
    Buffer received(message->GetData(), message->GetOffset());

    Fountain mirror;
    mirror.s.mId = 7;
    ASSERT_NE(mirror.GetFountainState(), int32_t(Fountain::Dormant));
    GetApplicationClientShell().ApplyUnitMessage(mirror, Fountain::kStateMessageType,
                                                 AfterTheId(received));
    EXPECT_EQ(mirror.GetFountainState(), int32_t(Fountain::Dormant));
}

class NetworkShellsInAWorld : public VisibleFixture {};

TEST_F(NetworkShellsInAWorld, AHiveTakesTheHostsRuneSlots) {
    HiveBld* hive = Add(new HiveBld, 20, 2, Vector3(400, 300, 0));
    Rune* rune = Add(new Rune, 30, 0, Vector3(100, 100, 0));
    uint8_t bytes[HiveBld::kRuneSlotsMessageSize] = {HiveBld::kRuneSlotsMessage, 20, 0, 0, 0, 30};
    Buffer received(bytes, sizeof bytes);
    GetApplicationClientShell().ApplyUnitMessage(*hive, HiveBld::kRuneSlotsMessage,
                                                 AfterTheId(received));
    EXPECT_EQ(hive->mRuneSlots[0], 30u);
    EXPECT_EQ(rune->s.mPlayerId, 2) << "a stored rune takes the hive's player";
}

TEST_F(NetworkShells, AMessageWithoutAReaderIsDroppedWithALogLine) {
    uint8_t bytes[8] = {109, 7, 0, 0, 0, 1, 2, 3};
    Buffer received(bytes, sizeof bytes);
    GameThing unit;
    unit.s.mId = 7;
    ContainerTestLog log;
    GetApplicationClientShell().ApplyUnitMessage(unit, 109, AfterTheId(received));
    EXPECT_NE(std::string(log.GetText()).find("message 109 for object 7 has no reader"),
              std::string::npos);
}

TEST_F(NetworkShells, ATaskMirrorOutsideAHostedGameGoesNowhere) {
    auto message = std::make_unique<Buffer>(uint16_t(10));
    message->WriteU8('h');
    SendTaskMirror(2, std::move(message)); // no session: nothing to send to, nothing breaks
    SendTaskMirror(2, nullptr);
}

// Outside a hosted game the front end's network answers as for a game on this machine alone,
// and a message of no usable size is dropped with a log line instead of being sent.
TEST_F(NetworkShells, TheFrontEndsNetworkOutsideAHostedGame) {
    GlueFrontEndNetwork network;
    std::string name = "x";
    int32_t index = 9;
    EXPECT_TRUE(network.AllPlayersReady(name, index));
    EXPECT_EQ(name, "");
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(network.IsPlayerConnected(1));
    EXPECT_FALSE(network.IsPlayerConnected(2));
    EXPECT_EQ(network.GetGameName(0), "");
    EXPECT_EQ(network.GetGameName(-1), "");
    network.StartNetworkGame(); // nobody to tell
    network.RemoveMarkedPlayers();
    ContainerTestLog log;
    network.Broadcast(nullptr, 0);
    network.SendToHost(nullptr, 5);
    const std::string text = log.GetText();
    const std::string line = "Network: a front-end message of no usable size was dropped";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find(line, first + 1), std::string::npos) << "one line for each";
}

} // namespace
