/*
 * Runs a host session against connected peers and checks joining, catch-up, chat relay, refused
 * requests, dropped players and the end of the game. A test typically sends a built message, pumps
 * the connections until an effect shows, then looks at the server's records, what the shell
 * recorded and what the peers received. To show that nothing happened, a test first lets the
 * traffic settle, since an early look would prove little. The replication tests at the end use no
 * peers and read the broadcasts recorded by the environment.
 */
#include "HostSessionTestSupport.h"

namespace {

using nettest::LogContains;

class HostSessionTest : public HostFixture {};

// The joins run one after another because the record number depends on their order. Join also
// succeeds for a peer that is turned away, so the outcome has to be read from the message it got:
// a player number or a refusal.
TEST_F(HostSessionTest, JoinsTakeRecordsTwoAndThreeThenTheGameIsFull) {
    mServer.ActivateRecord(*mServer.GetRecord(5)); // the scenario's army: in use, open slot
    Peer first("First"), second("Second"), third("Third");
    ASSERT_TRUE(Join(first, "First"));
    ASSERT_TRUE(Join(second, std::string(40, 's').c_str()));
    ASSERT_TRUE(Join(third, "Third"));
    EXPECT_EQ(first.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 2u);
    EXPECT_EQ(second.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 3u);
    EXPECT_EQ(third.Last<gamemsg::Refused>(gamemsg::kRefused).reason, gamemsg::Refused::kFull);
    // Record 5 is in use with an open slot, yet the third peer is refused instead of being given
    // the scenario's army.
    EXPECT_EQ(mServer.GetRecord(5)->mConnectionId, 0);
    // The 40 letters sent arrive in the record as 31, the limit for names.
    EXPECT_EQ(std::string(mServer.GetRecord(3)->mName), std::string(31, 's'));
    // A joined player is waited for from the start; the flag falls when it reports that it is
    // ready.
    EXPECT_EQ(mServer.GetRecord(2)->mWaitedFor, 1);
    const auto settings = first.Last<gamemsg::Settings>(gamemsg::kSettings);
    EXPECT_EQ(settings.scenario, "Vorlanx.kav");
    EXPECT_EQ(settings.armies, 3);
    // First is due two lists, one after its own join and one after Second's.
    ASSERT_TRUE(Pump(first, [&] { return first.Received(gamemsg::kPlayerList).size() == 2; }));
    const auto list = first.Last<gamemsg::PlayerList>(gamemsg::kPlayerList);
    ASSERT_EQ(list.entries.size(), 4u); // 1, 2, 3 and the army of 5
    EXPECT_EQ(list.entries[0].name, "Host");
    EXPECT_EQ(list.entries[1].name, "First");
    EXPECT_EQ(list.entries[1].open, 0);

    // One record per connection: a second join changes nothing.
    first.Send(gamemsg::Build(gamemsg::Join{"Again"}));
    ASSERT_TRUE(Pump(first, [&] { return LogContains("asked to join again; refused"); }));
    EXPECT_STREQ(mServer.GetRecord(2)->mName, "First");
}

TEST_F(HostSessionTest, AJoinAfterTheLobbyIsRefusedAsStarted) {
    // Leaving the lobby is all that changes here: records 2 and 3 are still free, so the refusal
    // must give the started game as its reason, not a full one.
    mShell.mLobby = false;
    Peer late("Late");
    ASSERT_TRUE(Join(late, "Late"));
    EXPECT_EQ(late.Last<gamemsg::Refused>(gamemsg::kRefused).reason,
              gamemsg::Refused::kGameStarted);
    EXPECT_EQ(mServer.GetRecord(2)->mConnectionId, 0);
}

TEST_F(HostSessionTest, TheVersionQueryIsAnsweredBeforeAnyRecord) {
    Peer peer("Peer");
    // Connects without joining, so the host has to answer a peer that holds no record.
    ASSERT_TRUE(Connect(peer));
    // The same id serves both ways: the question is the bare id, the answer carries the numbers.
    peer.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kVersion}));
    ASSERT_TRUE(Pump(peer, [&] { return !peer.Received(gamemsg::kVersion).empty(); }));
    const auto version = peer.Last<gamemsg::Version>(gamemsg::kVersion);
    EXPECT_EQ(version.major, 0);
    EXPECT_EQ(version.minor, 5);
}

// The peer's kLoaded asks for the catch-up, the host sends one kObjectCreated for each object and
// closes with kCatchUpDone. The peer's kReady then ends the wait for it.
TEST_F(HostSessionTest, ACatchUpSendsEveryObjectThenTheEndOnlyOnce) {
    Peer peer("Peer");
    ASSERT_TRUE(Join(peer, "Peer"));
    peer.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
    ASSERT_TRUE(Pump(peer, [&] { return !peer.Received(gamemsg::kCatchUpDone).empty(); }));
    const auto created = peer.Received(gamemsg::kObjectCreated);
    EXPECT_EQ(created.size(), size_t(mObjects.GetAllObjects().GetCount()));
    EXPECT_EQ(mShell.mSounds, (std::vector<std::string>{"chat.wav"}));

    // A repeated kLoaded must not send the whole world again. The log line shows that the host has
    // handled it, and settling gives stray objects time to arrive before they are counted.
    peer.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
    ASSERT_TRUE(Pump(peer, [&] { return LogContains("catch-up it is not waiting for"); }));
    Settle({&peer.glue});
    EXPECT_EQ(peer.Received(gamemsg::kObjectCreated).size(), created.size());
    peer.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kReady}));
    ASSERT_TRUE(Pump(peer, [&] { return mServer.GetRecord(2)->mWaitedFor == 0; }));
}

TEST_F(HostSessionTest, ARelayedChatLineReachesTheOthersUnderTheSendersNumber) {
    Peer first("First"), second("Second");
    ASSERT_TRUE(Join(first, "First"));
    ASSERT_TRUE(Join(second, "Second"));
    auto chat = gamemsg::Build(gamemsg::Chat{1, "I am the host"}); // a spoofed sender
    // Chat from a client travels inside a Wrapped message, which the host opens and passes on.
    first.Send(gamemsg::Build(gamemsg::Wrapped{BytesOfMessage(*chat)}));
    ASSERT_TRUE(Pump(first, second, [&] { return !second.Received(gamemsg::kChat).empty(); }));
    const auto relayed = second.Last<gamemsg::Chat>(gamemsg::kChat);
    // The host writes in the number of the record that belongs to the connection, so the 1 in the
    // message becomes 2 for the other peer and in the host's own chat.
    EXPECT_EQ(relayed.sender, 2);
    EXPECT_EQ(relayed.text, "I am the host");
    EXPECT_EQ(mShell.mChat, (std::vector<std::string>{"2: I am the host"}));
    Settle({&first.glue, &second.glue});
    // The sender gets no copy of its own line.
    EXPECT_TRUE(first.Received(gamemsg::kChat).empty());
}

// The refusals of requests that would act for another player: one row per kind of request.
struct ActingCase {
    const char* name;
    std::function<std::unique_ptr<Buffer>(HostFixture&)> message;
    const char* refusal;
};

// Fixture with two joined players. The order of the joins matters: the tests rely on mAttacker
// holding record 2 and mVictim record 3, and therefore on mUnits[2] and mUnits[3] being theirs.
class HostileRequests : public HostSessionTest {
protected:
    void SetUp() override {
        HostSessionTest::SetUp();
        ASSERT_TRUE(Join(mAttacker, "Attacker")); // player 2
        ASSERT_TRUE(Join(mVictim, "Victim"));     // player 3
        // Forgets the messages of the joins, so that an empty list later means nothing has reached
        // this peer since.
        mVictim.events.mMessages.clear();
    }
    // Packs a message the way a client asks the host to relay it. The inner message must have been
    // built, as a null one would be dereferenced.
    std::unique_ptr<Buffer> Wrap(std::unique_ptr<Buffer> inner) {
        return gamemsg::Build(gamemsg::Wrapped{BytesOfMessage(*inner)});
    }
    Peer mAttacker{"Attacker"};
    Peer mVictim{"Victim"};
};

// Sends one request per row and waits for its refusal, then checks once at the end that units,
// hives, runes and the other peer are as before. New kinds of requests can be added as further
// rows.
TEST_F(HostileRequests, RequestsForAnotherPlayersThingsAreRefusedAndChangeNothing) {
    Order order;
    order.mKind = 1;
    const uint32_t victimUnit = uint32_t(mUnits[3]->s.mId);
    const uint32_t victimHive = uint32_t(mHives[3]->s.mId);
    std::vector<std::pair<std::string, std::unique_ptr<Buffer>>> attacks;
    for (auto& message : gamemsg::BuildOrderMessages(gamemsg::kSetOrder, order, &victimUnit, 1))
        attacks.emplace_back("order", std::move(message));
    attacks.emplace_back("upgrade",
                         gamemsg::Build(gamemsg::ObjectOnly{gamemsg::kUpgradeHive, victimHive}));
    attacks.emplace_back("event", gamemsg::Build(gamemsg::ObjectEvent{victimUnit, 1}));
    attacks.emplace_back("move", gamemsg::Build(gamemsg::ActorUpdate{victimUnit, {9, 9, 9}, {}}));
    attacks.emplace_back("relayed move",
                         Wrap(gamemsg::Build(gamemsg::ActorUpdate{victimUnit, {9, 9, 9}, {}})));
    attacks.emplace_back("spawn for army 3",
                         gamemsg::Build(gamemsg::SpawnRequest{3, "HiveBld1", {5, 5, 0}}));
    // The army is the sender's own here, so it is the class that gets refused; a HiveBld1 for the
    // same army is accepted in the next test.
    attacks.emplace_back("spawn a grunt",
                         gamemsg::Build(gamemsg::SpawnRequest{2, "Grunt", {5, 5, 0}}));
    attacks.emplace_back("spawn off the map",
                         gamemsg::Build(gamemsg::SpawnRequest{2, "HiveBld1", {-5, 5, 0}}));
    attacks.emplace_back(
        "another's rune",
        gamemsg::Build(gamemsg::Rune{gamemsg::kUseRune, {4, {1, 2, 3}, 0, victimHive, 2}}));
    attacks.emplace_back("object message", gamemsg::Build(gamemsg::ObjectCall{
                                               gamemsg::kObjectMessage, victimUnit, 72, 0, 0}));
    // Aimed at the sender's own unit, so owning the object is not enough: the message number has
    // to be allowed as well.
    attacks.emplace_back("pointer message",
                         gamemsg::Build(gamemsg::ObjectCall{
                             gamemsg::kObjectMessage, uint32_t(mUnits[2]->s.mId), 1, 0x1000, 0}));
    attacks.emplace_back("host-side 72",
                         gamemsg::Build(gamemsg::ObjectCall{gamemsg::kHostObjectMessage,
                                                            uint32_t(mUnits[2]->s.mId), 72, 0, 0}));
    // An end or a pause inside a relay is refused, so wrapping a message does not let a client
    // speak for the host.
    attacks.emplace_back("relayed end", Wrap(gamemsg::Build(gamemsg::Empty{gamemsg::kEndGame})));
    attacks.emplace_back("relayed pause", Wrap(gamemsg::Build(gamemsg::Pause{1})));
    // A relay within a relay is refused even though the chat line inside would be fine on its own.
    attacks.emplace_back("nested relay", Wrap(Wrap(gamemsg::Build(gamemsg::Chat{2, "hi"}))));
    attacks.emplace_back("relayed 72",
                         Wrap(gamemsg::Build(gamemsg::ObjectCall{
                             gamemsg::kHostObjectMessage, uint32_t(mUnits[2]->s.mId), 72, 0, 0})));
    const size_t objectsBefore = mObjects.GetAllObjects().GetCount();
    const Vector3 victimAt = mUnits[3]->s.mPosition;
    // Taken as a count because the unit may already have received messages while the world was set
    // up.
    const size_t victimMessages = mUnits[3]->mReceived.size();
    for (auto& [name, message] : attacks) {
        SCOPED_TRACE(name);
        // Every refusal ends in the same words, so without clearing the log a row could pass on
        // the line of the row before.
        nettest::LogLines().clear();
        ASSERT_NE(message, nullptr);
        mAttacker.Send(std::move(message));
        EXPECT_TRUE(Pump(mAttacker, [&] { return LogContains("; refused"); }));
    }
    Settle({&mAttacker.glue, &mVictim.glue});
    EXPECT_TRUE(mUnits[3]->mAI.mWays.empty());
    EXPECT_EQ(mUnits[3]->s.mPosition, victimAt);
    EXPECT_EQ(mUnits[3]->mReceived.size(), victimMessages);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), objectsBefore);
    // The same pointer under the same id shows that the hive was not replaced by an upgrade.
    EXPECT_EQ(mObjects.Find(int32_t(victimHive)), mHives[3]);
    EXPECT_TRUE(mShell.mRunes.empty());
    EXPECT_TRUE(mVictim.events.mMessages.empty()); // nothing spoofed reached the other client
}

// Mixes the sender's own things with those of player 3 and checks that only the former change.
TEST_F(HostileRequests, OwnRequestsActButOnlyForTheSender) {
    Order order;
    order.mKind = 2;
    // One order for a unit of each player: the host applies it to unit 2 and leaves out unit 3
    // instead of refusing the order as a whole.
    const uint32_t both[2] = {uint32_t(mUnits[2]->s.mId), uint32_t(mUnits[3]->s.mId)};
    for (auto& message : gamemsg::BuildOrderMessages(gamemsg::kQueueOrder, order, both, 2))
        mAttacker.Send(std::move(message));
    // The message names player 3, but the host renames the record of the connection, so record 2
    // changes and record 3 stays "Victim".
    mAttacker.Send(gamemsg::Build(gamemsg::PlayerName{gamemsg::kRename, 3, "Renamed"}));
    mAttacker.Send(gamemsg::Build(gamemsg::Rune{gamemsg::kUseRune, {4, {1, 2, 3}, 0, 50, 3}}));
    // Lower case on purpose: the class is found regardless of case.
    mAttacker.Send(gamemsg::Build(gamemsg::SpawnRequest{2, "hivebld1", {5, 5, 0}}));
    mAttacker.Send(gamemsg::Build(gamemsg::ActorUpdate{uint32_t(mUnits[2]->s.mId), {7, 8, 9}, {}}));
    // Waits for the rune, the move, the name and the third object in the record together. The
    // order was sent before all of them, so by then it has been handled too.
    ASSERT_TRUE(Pump(mAttacker, [&] {
        return !mShell.mRunes.empty() && mUnits[2]->s.mPosition == Vector3(7, 8, 9) &&
               std::string(mServer.GetRecord(2)->mName) == "Renamed" &&
               mServer.GetRecord(2)->mObjects.size() == 3;
    }));
    EXPECT_EQ(mUnits[2]->mAI.mWays, (std::vector<std::string>{"queue"}));
    EXPECT_TRUE(mUnits[3]->mAI.mWays.empty());
    EXPECT_STREQ(mServer.GetRecord(3)->mName, "Victim");
    EXPECT_EQ(mShell.mRunes[0].player, 2u);
}

// The rows cover an empty message, bare ids, fields that break off, such as a spawn request ending
// inside its class name, and the id 200.
TEST_F(HostileRequests, ShortAndMalformedRequestsAreDroppedWithALogLine) {
    const std::vector<MessageBytes> broken = {
        {},         {35, 1},         {38, 1, 2}, {39, 2, 0, 0, 0, 'H'}, {40},
        {41, 1, 0}, {26, 2, 0, 'x'}, {33},       {80, 1, 0, 0, 0},      {200, 1, 2, 3},
    };
    // A copy, not a reference: a reference would compare the record with itself.
    const PlayerRecord before = *mServer.GetRecord(2);
    for (const MessageBytes& bytes : broken)
        mAttacker.SendBytes(bytes);
    Settle({&mAttacker.glue, &mVictim.glue});
    EXPECT_TRUE(LogContains("is short or malformed; dropped"));
    EXPECT_TRUE(LogContains("an empty game message from connection"));
    EXPECT_STREQ(mServer.GetRecord(2)->mName, before.mName);
    EXPECT_TRUE(mVictim.events.mMessages.empty());
    // The host still serves the sender afterwards.
    mAttacker.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kVersion}));
    EXPECT_TRUE(Pump(mAttacker, [&] { return !mAttacker.Received(gamemsg::kVersion).empty(); }));
}

// After the lobby, a lost connection gives up the record, sends one event to the player's unit,
// and brings the other client a drop notice followed by a new player list.
TEST_F(HostileRequests, ADroppedPlayerIsReleasedAndTheOthersAreTold) {
    mShell.mLobby = false;
    mAttacker.glue.Shutdown();
    ASSERT_TRUE(Pump(mVictim, [&] { return !mVictim.Received(gamemsg::kPlayerDropped).empty(); }));
    EXPECT_EQ(mVictim.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerDropped).player, 2u);
    const PlayerRecord& record = *mServer.GetRecord(2);
    EXPECT_EQ(record.mConnectionId, 0);
    EXPECT_EQ(record.mOpenSlot, 1);
    EXPECT_EQ(record.mInUse, 0);
    EXPECT_EQ(mUnits[2]->CountOf(kMsgObjectEvent), 1);
    // The lists from the joins were cleared in SetUp, so this single one comes from the drop.
    ASSERT_TRUE(Pump(mVictim, [&] { return mVictim.Received(gamemsg::kPlayerList).size() == 1; }));
    EXPECT_EQ(mShell.mChat.size(), 1u);
}

TEST_F(HostileRequests, ADropInTheLobbyFreesTheSlotForTheNextJoin) {
    mAttacker.glue.Shutdown();
    // Only the host's side is pumped, as the peer's is already shut down.
    ASSERT_TRUE(PumpGlues({&mGlue}, [&] { return mServer.GetRecord(2)->mConnectionId == 0; }));
    EXPECT_EQ(mServer.GetRecord(2)->mPresent, 0);
    Peer next("Next");
    ASSERT_TRUE(Join(next, "Next"));
    EXPECT_EQ(next.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 2u);
}

// Time is passed in as a number, so the deadline can be reached without waiting. The game ends at
// 1000, and both clients still count as missing at 2000.
TEST_F(HostileRequests, TheEndOfTheGameWaitsOnlyForClientsAndTheirDeadline) {
    mShell.mLobby = false;
    mServer.GetRecord(5)->mPresent = 1; // the scenario's army: present, but nobody's client
    mSession.EndNetworkGame(1000);
    ASSERT_TRUE(Pump(mAttacker, mVictim, [&] {
        return !mAttacker.Received(gamemsg::kEndGame).empty() &&
               !mVictim.Received(gamemsg::kEndGame).empty();
    }));
    EXPECT_EQ(mVictim.Received(gamemsg::kStats).size(), 4u); // records 1, 2, 3 and 5
    std::string waiting;
    int32_t index = 0;
    EXPECT_FALSE(mSession.AllPlayersReady(&waiting, &index, 2000));
    // Reports the first player still missing; once it has acknowledged, the next call moves on to
    // record 3.
    EXPECT_EQ(waiting, "Attacker");
    mAttacker.Send(gamemsg::Build(gamemsg::Empty{gamemsg::kAcknowledge}));
    ASSERT_TRUE(Pump(mAttacker, [&] { return mServer.GetRecord(2)->mWaitedFor == 0; }));
    EXPECT_FALSE(mSession.AllPlayersReady(&waiting, &index, 2000));
    EXPECT_EQ(index, 3);
    // Victim never acknowledges, yet at the deadline the host stops waiting. Both output pointers
    // may be null.
    EXPECT_TRUE(mSession.AllPlayersReady(nullptr, nullptr, 1000 + HostSession::kEndWaitMs));
}

} // namespace

namespace {

// Calls the server directly and reads what it would broadcast from mEnvironment.
class ReplicationTest : public ServerFixture {};

TEST_F(ReplicationTest, OnlyMessagesWithPlainNumberArgumentsAreReplicated) {
    mEnvironment.mNetworked = true;
    auto* unit = Add(7, 1);
    struct Row {
        int message;
        bool replicated;
    };
    for (const Row& row : {Row{72, true}, Row{MsgDamage, true}, Row{MsgTick, false},
                           Row{MsgSetId, false}, Row{MsgWriteState, false}, Row{MsgRead, false}}) {
        // Emptied for each row, so the count belongs to this message alone: one broadcast if it is
        // replicated, none if not.
        mEnvironment.mBroadcasts.clear();
        mServer.ReplicateObjectMessage(unit, row.message, 1, 2);
        EXPECT_EQ(mEnvironment.mBroadcasts.size(), row.replicated ? 1u : 0u) << row.message;
    }
}

TEST_F(ReplicationTest, AnUpgradedHiveGoesOutWholeAsMessageOne) {
    mEnvironment.mNetworked = true;
    // Both classes need a template: the first for the spawn, the second for the hive it is
    // upgraded to.
    for (const char* name : {"HiveBld1", "HiveBld2"}) {
        auto* pattern = new TestUnit(type_bits::kBuilding | type_bits::kHiveBld);
        pattern->mName = name;
        mObjects.AddTemplate(pattern);
    }
    mServer.AddPlayer(1, -1, "Host");
    mServer.SetUpPlayers(1);
    GameThing* hive = mServer.SpawnForArmy(1, String("HiveBld1"), nullptr, false);
    ASSERT_NE(hive, nullptr);
    // Drops what the spawn sent, so the last broadcast has to come from the upgrade.
    mEnvironment.mBroadcasts.clear();
    mServer.UpgradeHive(hive);
    ASSERT_FALSE(mEnvironment.mBroadcasts.empty());
    std::string last = mEnvironment.mBroadcasts.back();
    // Copied by range, because the message contains zero bytes that would end a C string early.
    MessageBytes bytes(last.begin(), last.end());
    Buffer message(bytes.data(), bytes.size());
    gamemsg::ObjectCreated created;
    ASSERT_TRUE(gamemsg::Read(message, created));
    EXPECT_EQ(created.className, "HiveBld2");
    EXPECT_EQ(created.owner, 1u);
}

} // namespace
