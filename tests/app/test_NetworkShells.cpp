// What the application gives a network game: the settings that travel from host to client,
// and the unit messages a client applies to its own world.

#include "app/Application.h"
#include "app/NetworkShells.h"
#include "foundation/Buffer.h"
#include "tests/foundation/ContainerTestLog.h"
#include "world/Fountain.h"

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

} // namespace
