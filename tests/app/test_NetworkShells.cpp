// What the application gives a network game: the settings that travel from host to client,
// and the unit messages a client applies to its own world.

#include "app/Application.h"
#include "app/NetworkShells.h"
#include "app/frontend/GlueFrontEndNetwork.h"
#include "foundation/Buffer.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "world/Fountain.h"
#include "world/Rune.h"
#include "world/VObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Message 96 carries a hive's slots or a creature's rune: the object it names decides which.
class RuneMessageRouting : public NetworkShellsInAWorld {
protected:
    void SetUp() override {
        NetworkShellsInAWorld::SetUp();
        mHive = Add(new HiveBld, 20, 2, Vector3(400, 300, 0));
        mCreature = Add(new Creature, 21, 2, Vector3(300, 300, 0));
        mRune = Add(new Rune, 30, 0, Vector3(100, 100, 0));
        mStone = Add(new VObject, 31, 0, Vector3(50, 50, 0));
    }
    // The message as the host sends it, handed to the client's reader for `object`.
    std::string Apply(GameThing& object, std::vector<uint32_t> words) {
        std::vector<uint8_t> bytes = {Creature::kCarriedRuneMessage};
        for (uint32_t word : words)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(uint8_t(word >> shift));
        Buffer received(bytes.data(), uint16_t(bytes.size()));
        ContainerTestLog log;
        GetApplicationClientShell().ApplyUnitMessage(object, Creature::kCarriedRuneMessage,
                                                     AfterTheId(received));
        return log.GetText();
    }
    HiveBld* mHive = nullptr;
    Creature* mCreature = nullptr;
    Rune* mRune = nullptr;
    VObject* mStone = nullptr;
};

TEST_F(RuneMessageRouting, ACreatureTakesUpAndPutsDownTheRuneTheHostSays) {
    EXPECT_EQ(Apply(*mCreature, {21, 30}), "");
    EXPECT_EQ(mCreature->sv.mCarriedRune, 30u);
    EXPECT_EQ(mRune->mCarrierId, 21u);
    EXPECT_EQ(mHive->CountStoredRunes(), 0) << "nothing reached the hive";
    EXPECT_EQ(Apply(*mCreature, {21, 0}), "");
    EXPECT_EQ(mCreature->sv.mCarriedRune, 0u);
    EXPECT_EQ(mRune->mCarrierId, 0u);
}

TEST_F(RuneMessageRouting, AHiveStillTakesItsSlots) {
    EXPECT_EQ(Apply(*mHive, {20, 30, 0, 0}), "");
    EXPECT_EQ(mHive->mRuneSlots[0], 30u);
    EXPECT_EQ(mCreature->sv.mCarriedRune, 0u);
}

// The host empties a spent rune's slot where it is and moves nothing, so a hive here takes a
// first slot that is empty as the host has it: refusing it would keep the spent rune in view.
TEST_F(RuneMessageRouting, AHiveTakesAnEmptyFirstSlotWhereTheHostHasIt) {
    Apply(*mHive, {20, 30, 0, 0});
    EXPECT_EQ(Apply(*mHive, {20, 0, 30, 0}), "");
    EXPECT_EQ(mHive->mRuneSlots[0], 0u);
    EXPECT_EQ(mHive->mRuneSlots[1], 30u);
    EXPECT_EQ(mHive->mRuneSlots[2], 0u);
    EXPECT_EQ(mRune->mStoreId, 20u);
}

TEST_F(RuneMessageRouting, WrongObjectsAndShortMessagesAreDroppedWithALogLine) {
    const struct {
        const char* what;
        GameThing* object;
        std::vector<uint32_t> words;
        const char* line;
    } cases[] = {
        {"neither hive nor creature", mStone, {31, 30}, "names neither a hive nor a creature"},
        {"a rune naming itself", mRune, {30, 30}, "names neither a hive nor a creature"},
        {"short", mCreature, {21}, "Carried rune: bad message"},
        {"a stone to carry", mCreature, {21, 31}, "Carried rune: no rune 31"},
        {"an unknown rune", mCreature, {21, 99}, "Carried rune: no rune 99"},
        {"the hive's id with the creature's short form", mHive, {20, 30}, "Hive rune slots: bad"},
    };
    for (const auto& c : cases) {
        const std::string log = Apply(*c.object, c.words);
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(mCreature->sv.mCarriedRune, 0u) << c.what;
        EXPECT_EQ(mRune->mCarrierId, 0u) << c.what;
        EXPECT_EQ(mHive->CountStoredRunes(), 0) << c.what;
        EXPECT_EQ(mStone->s.mPlayerId, 0) << c.what;
    }
}

TEST_F(RuneMessageRouting, ARuneInAHiveHereIsNotTakenFromIt) {
    Apply(*mHive, {20, 30, 0, 0});
    const std::string log = Apply(*mCreature, {21, 30});
    EXPECT_NE(log.find("Carried rune: held elsewhere here"), std::string::npos) << log;
    EXPECT_EQ(mCreature->sv.mCarriedRune, 0u);
    EXPECT_EQ(mHive->mRuneSlots[0], 30u);
}

TEST_F(NetworkShells, AMessageWithoutAReaderIsDroppedWithALogLine) {
    // 107 is no message a unit reads (104 and 105 are read now: the client's task lists and
    // production states).
    uint8_t bytes[8] = {107, 7, 0, 0, 0, 1, 2, 3};
    Buffer received(bytes, sizeof bytes);
    GameThing unit;
    unit.s.mId = 7;
    ContainerTestLog log;
    GetApplicationClientShell().ApplyUnitMessage(unit, 107, AfterTheId(received));
    EXPECT_NE(std::string(log.GetText()).find("message 107 for object 7 has no reader"),
              std::string::npos);
}

// The host's hit points after damage there: a client never takes an object below one, and
// refuses them for an object that has none.
TEST_F(NetworkShells, AnObjectTakesTheHostsHitPoints) {
    const struct {
        const char* what;
        bool visible;
        int32_t sent;
        int32_t kept;
        const char* line;
    } cases[] = {
        {"damage", true, 40, 40, ""},
        {"a hostile zero", true, 0, 1, ""},
        {"a hostile negative", true, -500, 1, ""},
        {"no hit points to take", false, 40, 100, "has no hit points"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GameThing> object(c.visible ? new VObject : new GameThing);
        object->s.mId = 7;
        if (c.visible)
            static_cast<VObject&>(*object).vs.mCurHitPoints = 100;
        gamemsg::HitPoints update;
        update.object = 7;
        update.hitPoints = c.sent;
        const auto message = gamemsg::Build(update);
        ASSERT_NE(message, nullptr);
        Buffer received(message->GetData(), message->GetOffset());
        ContainerTestLog log;
        GetApplicationClientShell().ApplyUnitMessage(*object, gamemsg::kHitPoints,
                                                     AfterTheId(received));
        if (c.visible) {
            EXPECT_EQ(static_cast<VObject&>(*object).vs.mCurHitPoints, c.kept) << c.what;
        }
        if (*c.line) {
            EXPECT_NE(std::string(log.GetText()).find(c.line), std::string::npos) << c.what;
        }
    }
    uint8_t shortBytes[6] = {gamemsg::kHitPoints, 7, 0, 0, 0, 9};
    Buffer shortMessage(shortBytes, sizeof shortBytes);
    VObject unit;
    unit.s.mId = 7;
    unit.vs.mCurHitPoints = 100;
    GetApplicationClientShell().ApplyUnitMessage(unit, gamemsg::kHitPoints,
                                                 AfterTheId(shortMessage));
    EXPECT_EQ(unit.vs.mCurHitPoints, 100) << "a short message changes nothing";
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
