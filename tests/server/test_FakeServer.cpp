/*
 * Runs the client's side of a network game against a real host session in one process.
 * FakeServerTest joins Client objects to the host over loopback, and data moves on as Pump updates
 * the glues and the proxy in turn. A join leads from the version check through the loading screen
 * to the catch-up, after which the client's objects have to match the host's. ClientMessages
 * leaves the network out and hands single messages straight to a FakeServer. NetworkGameTest
 * drives the program-wide front, which hosts first and joins after a shutdown because both use the
 * same glue.
 */
#include "HostSessionTestSupport.h"

#include "server/FakeServer.h"
#include "server/NetworkGame.h"
#include "server/ServerFront.h"
#include "tests/net/ByteProxy.h"
#include "world/Actor.h"

namespace {

using nettest::LogContains;

// Records what the FakeServer tells the program around it. The screen is input as well: message
// handling depends on it, so tests set mScreen to choose the state they start from.
class TestClientShell : public ClientShell {
public:
    int32_t GetScreen() const override { return mScreen; }
    void SetScreen(int32_t screen) override { mScreen = screen; }
    void SetErrorText(const std::string& text) override { mError = text; }
    std::string GetPlayerNameSetting() const override { return mName; }
    void StoreSettings(const gamemsg::Settings& settings) override { mSettings = settings; }
    bool IsPaused() const override { return mPaused; }
    void SetPaused(bool paused) override { mPaused = paused; }
    void SetObjectsReceived() override { mObjectsReceived = true; }
    void AddChatLine(const char* text, int32_t player) override {
        mChat.push_back(std::to_string(player) + ": " + text);
    }
    void ApplyUnitMessage(GameThing& object, uint8_t id, Buffer&) override {
        mUnitMessages.push_back({object.s.mId, id});
    }

    int32_t mScreen = kJoining;
    std::string mName;
    std::string mError;
    gamemsg::Settings mSettings;
    bool mPaused = false;
    bool mObjectsReceived = false;
    std::vector<std::string> mChat;
    std::vector<std::pair<int32_t, uint8_t>> mUnitMessages;
};

// One joining machine: its own world with the scenario's templates, glue, shell and proxy.
struct Client {
    // The server is handed the other three members, so it has to stay last among them: members are
    // built in the order of their declaration and destroyed in reverse.
    explicit Client(const char* name) : server(&objects, glue, shell) {
        shell.mName = name;
        auto* spectre = new TestViewpoint;
        spectre->mName = "Spectre";
        objects.AddTemplate(spectre);
        for (auto [className, bits] :
             {std::pair{"Grunt", type_bits::kCreature | type_bits::kActor},
              std::pair{"HiveBld1", type_bits::kBuilding | type_bits::kHiveBld},
              std::pair{"Rune", type_bits::kRune}}) {
            // The host sends class names, and a class without a template here is not created, so
            // these names have to cover what the host fixture and the tests spawn.
            auto* pattern = new TestUnit(bits);
            pattern->mName = className;
            objects.AddTemplate(pattern);
        }
        Init(glue, name);
        glue.SetEvents(&server);
    }
    ObjectDatabase objects;
    NetGlue glue;
    TestClientShell shell;
    FakeServer server;
};

class FakeServerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        mRune->mName = "Rune";
    }
    // Updates the host's glue, the glues of the given clients and, if set, the proxy, round after
    // round until done holds. A client left out of the list stands still. FakeServer::Update is
    // not called, so work it puts off stays pending.
    template <typename Done>
    bool Pump(std::initializer_list<Client*> clients, Done done) {
        std::vector<NetGlue*> glues{&mGlue};
        for (Client* client : clients)
            glues.push_back(&client->glue);
        return nettest::PumpUntil(done, [&] {
            for (NetGlue* glue : glues)
                glue->Update();
            if (mProxy)
                mProxy->Step();
        });
    }
    std::unique_ptr<nettest::ByteProxy> mProxy;
    // Connects, passes the version check, joins, loads and catches up.
    bool JoinAndCatchUp(Client& client, uint16_t port = 0) {
        // Port 0 stands for the host's own listening port; a test passes the proxy's port to go
        // through that instead.
        if (!client.glue.JoinByAddress("127.0.0.1", port ? port : mGlue.GetListeningPort(), 0) ||
            !Pump({&client}, [&] { return client.shell.mScreen == ClientShell::kLoading; }))
            return false;
        // The test shell loads nothing, so the message that loading is finished is sent by hand.
        client.glue.SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
        // Both sides have to be done: the client has its objects and the host no longer waits for
        // this player. The host's record is looked up only after the objects have arrived, when
        // the client knows its player number.
        return Pump({&client}, [&] {
            return client.shell.mObjectsReceived &&
                   mServer.GetRecord(client.server.GetLocalPlayer())->mWaitedFor == 0;
        });
    }
};

TEST_F(FakeServerTest, AClientJoinsCatchesUpAndMirrorsTheHost) {
    Client client("Vessa");
    ASSERT_TRUE(JoinAndCatchUp(client));
    EXPECT_EQ(client.server.GetLocalPlayer(), 2);
    EXPECT_EQ(client.shell.mSettings.scenario, "Vorlanx.kav");
    // Equal counts rule out extra objects on the client, which the loop over the host's objects
    // would not notice.
    EXPECT_EQ(client.objects.GetAllObjects().GetCount(), mObjects.GetAllObjects().GetCount());
    for (GameThing* object : mObjects.GetAllObjects()) {
        GameThing* mirror = client.objects.Find(object->s.mId);
        ASSERT_NE(mirror, nullptr) << object->s.mId;
        EXPECT_EQ(mirror->s.mPlayerId, object->s.mPlayerId);
        EXPECT_EQ(mirror->mName, object->mName);
    }
    EXPECT_EQ(client.server.GetMirror(2)->mObjects.size(), 2u); // its grunt and hive
    EXPECT_STREQ(client.server.GetPlayerName(1), "Host");
    EXPECT_EQ(client.server.GetNumPlayers(), 3);

    // The game starts; spawns, pause and removals reach the client.
    mShell.mLobby = false;
    auto start = gamemsg::Build(gamemsg::GameStart{1.2f, 0.5f});
    mSession.Broadcast(*start);
    const Vector3 at(100, 200, 0);
    GameThing* spawned = mServer.SpawnForArmy(2, String("Grunt"), &at, true);
    ASSERT_NE(spawned, nullptr);
    mSession.Broadcast(*gamemsg::Build(gamemsg::Pause{1}));
    ASSERT_TRUE(Pump({&client}, [&] {
        return client.shell.mPaused && client.objects.Find(spawned->s.mId) != nullptr;
    }));
    EXPECT_EQ(client.shell.mScreen, ClientShell::kGame);
    EXPECT_FLOAT_EQ(gPlayerFactor, 1.2f);
    gPlayerFactor = 1.1f; // the one rate base of this program: as at start for the other tests
    EXPECT_EQ(client.objects.Find(spawned->s.mId)->s.mPosition, at);
    EXPECT_EQ(client.server.GetMirror(2)->mObjects.size(), 3u);
    // Only the message is sent; the host keeps its own object, so spawned can still be read in the
    // wait below.
    mSession.Broadcast(*gamemsg::Build(gamemsg::Removed{uint32_t(spawned->s.mId), 1}));
    ASSERT_TRUE(Pump({&client}, [&] { return !client.objects.Find(spawned->s.mId); }));
    EXPECT_EQ(client.server.GetMirror(2)->mObjects.size(), 2u);
}

TEST_F(FakeServerTest, AJoinSurvivesSplitAndMergedWritesAndACutLeavesTheHostUp) {
    using Mode = nettest::ByteProxy::Mode;
    // A stream connection keeps no message borders, so the same join has to work when the bytes
    // arrive one by one and when several writes arrive as one.
    for (Mode mode : {Mode::OneByteWrites, Mode::Merge}) {
        mProxy = std::make_unique<nettest::ByteProxy>(mGlue.GetListeningPort(), mode);
        Client client("Proxied");
        ASSERT_TRUE(JoinAndCatchUp(client, mProxy->Port())) << int(mode);
        EXPECT_EQ(client.objects.GetAllObjects().GetCount(), mObjects.GetAllObjects().GetCount());
        client.glue.Shutdown();
        // Player 2's record has to be free again before the next client comes. Pump steps the
        // proxy even with no client listed, so the close can get through to the host.
        ASSERT_TRUE(Pump({}, [&] { return mServer.GetRecord(2)->mConnectionId == 0; }));
    }
    // Cut in the middle of the catch-up's frames: the host drops the client and serves the next.
    mProxy = std::make_unique<nettest::ByteProxy>(mGlue.GetListeningPort(), Mode::CutAfter, 300);
    Client cut("Cut");
    cut.glue.JoinByAddress("127.0.0.1", mProxy->Port(), 0);
    // JoinAndCatchUp is no use here, as its last wait would not be met. The limit of 300 has to
    // lie beyond what the way to the loading screen takes, or this wait fails; the catch-up
    // started by the loaded message then runs into it.
    ASSERT_TRUE(Pump({&cut}, [&] { return cut.shell.mScreen == ClientShell::kLoading; }));
    cut.glue.SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
    ASSERT_TRUE(Pump({&cut}, [&] { return mProxy->IsCut(); }));
    ASSERT_TRUE(Pump({&cut}, [&] { return mServer.GetRecord(2)->mConnectionId == 0; }));
    mProxy.reset();
    Client next("Next");
    ASSERT_TRUE(JoinAndCatchUp(next));
    EXPECT_EQ(next.server.GetLocalPlayer(), 2);
}

TEST_F(FakeServerTest, OrdersAndChatGoThroughTheHost) {
    Client first("First"), second("Second");
    ASSERT_TRUE(JoinAndCatchUp(first));
    ASSERT_TRUE(JoinAndCatchUp(second));
    Order order;
    order.mKind = 4;
    const uint32_t unit = uint32_t(mUnits[2]->s.mId);
    // The call on the client only passes the order on; the unit that carries it out is the host's
    // mUnits[2].
    first.server.SetUnitOrder(2, &unit, 1, &order);
    first.server.SendChatLine("hello all");
    ASSERT_TRUE(Pump({&first, &second},
                     [&] { return !mUnits[2]->mAI.mWays.empty() && !second.shell.mChat.empty(); }));
    EXPECT_EQ(mUnits[2]->mAI.mWays, (std::vector<std::string>{"set"}));
    EXPECT_EQ(mUnits[2]->mAI.mOrders[0]->mKind, 4);
    // Each shell has to show exactly one line. If the sender added its own text at once, the
    // host's echo would make it appear twice.
    EXPECT_EQ(second.shell.mChat, (std::vector<std::string>{"2: hello all"}));
    EXPECT_EQ(first.shell.mChat, (std::vector<std::string>{"2: hello all"})); // its own echo only
    EXPECT_EQ(mShell.mChat, (std::vector<std::string>{"2: hello all"}));
}

TEST_F(FakeServerTest, ALostHostShowsTheErrorOrQuietlyShutsDownOnTheEndScreens) {
    Client playing("Playing"), finished("Finished");
    ASSERT_TRUE(JoinAndCatchUp(playing));
    ASSERT_TRUE(JoinAndCatchUp(finished));
    // The screens are set by hand because they decide how the loss is taken: in a running game it
    // is an error, while on the defeat screen the result stays up and the client only marks itself
    // for shutdown.
    playing.shell.mScreen = ClientShell::kGame;
    finished.shell.mScreen = ClientShell::kDefeat;
    mGlue.Shutdown();
    ASSERT_TRUE(Pump({&playing, &finished}, [&] {
        return playing.shell.mScreen == ClientShell::kError && finished.server.IsShutdownPending();
    }));
    EXPECT_EQ(playing.shell.mError, "ServerDisconnected");
    EXPECT_EQ(finished.shell.mScreen, ClientShell::kDefeat);
    // The glue goes down in this Update and not while the loss is being handled. Pump does not
    // call it, which is why the pending state can be seen above.
    finished.server.Update(0.01f);
    EXPECT_FALSE(finished.glue.IsUp());
}

// Hostile or broken messages from the host, straight into the proxy.
class ClientMessages : public nettest::NetTest {
protected:
    // Each test starts as player 2 in a running game with one grunt, object 40, at (1, 2, 3).
    void SetUp() override {
        NetTest::SetUp();
        mClient.shell.mScreen = ClientShell::kGame;
        Apply(gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kPlayerNumber, 2}));
        Apply(gamemsg::Build(gamemsg::Spawned{40, "Grunt", 2, {1, 2, 3}}));
    }
    void Apply(std::unique_ptr<Buffer> message) {
        // A failed ASSERT ends only this helper; the test itself goes on without the message
        // having been applied.
        ASSERT_NE(message, nullptr);
        mClient.server.HandleMessage(*message, -1);
    }
    void ApplyBytes(MessageBytes bytes) {
        Buffer message(bytes.data(), bytes.size());
        mClient.server.HandleMessage(message, -1);
    }
    Client mClient{"Client"};
};

TEST_F(ClientMessages, KnownIdsAreNeverEnteredTwice) {
    GameThing* first = mClient.objects.Find(40);
    ASSERT_NE(first, nullptr);
    Apply(gamemsg::Build(gamemsg::Spawned{40, "Grunt", 2, {9, 9, 9}}));
    EXPECT_TRUE(LogContains("spawned twice; ignored"));
    // Another message that creates objects is tried with the known id. Comparing the pointer shows
    // that the first object was kept and not replaced.
    Apply(gamemsg::Build(gamemsg::ObjectCreated{40, "Grunt", 2, {}}));
    EXPECT_EQ(mClient.objects.Find(40), first);
    EXPECT_EQ(mClient.objects.GetAllObjects().GetCount(), 1);
    EXPECT_EQ(mClient.server.GetMirror(2)->mObjects.size(), 1u);
    Apply(gamemsg::Build(gamemsg::Spawned{41, "NoSuchClass", 2, {}}));
    EXPECT_EQ(mClient.objects.Find(41), nullptr);
}

// The host's motion reports steer a client's actor over the correction time instead of
// snapping it.
TEST_F(ClientMessages, AnActorSteersTowardsTheMotionTheHostReports) {
    auto* runner = new Actor;
    runner->mName = "Runner";
    mClient.objects.AddTemplate(runner);
    Apply(gamemsg::Build(gamemsg::Spawned{50, "Runner", 2, {0, 0, 0}}));
    GameThing* actor = mClient.objects.Find(50);
    // The spawned copy has to be an Actor by class, since the type bits do not decide about
    // steering: object 40 carries the actor bit too, but is a TestUnit and is simply moved below.
    ASSERT_NE(dynamic_cast<Actor*>(actor), nullptr);
    Apply(gamemsg::Build(gamemsg::ActorUpdate{50, {100, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(actor->s.mPosition, Vector3(0, 0, 0)) << "not snapped to the report";
    // Where the report will be after the correction time, reached in that time.
    const float expected = (100.0f + 10.0f * Actor::kCorrectionSeconds) / Actor::kCorrectionSeconds;
    EXPECT_FLOAT_EQ(actor->GetVelocity()->x, expected);

    Apply(gamemsg::Build(gamemsg::ActorUpdate{99, {100, 0, 0}, {10, 0, 0}})); // nobody
    // A unit that moves but does not steer itself takes the report as it stands.
    Apply(gamemsg::Build(gamemsg::ActorUpdate{40, {500, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(mClient.objects.Find(40)->s.mPosition, Vector3(500, 0, 0));
}

TEST_F(ClientMessages, AlliancesSurviveAPlayerList) {
    Apply(gamemsg::Build(gamemsg::Alliance{2, 3, 14}));
    gamemsg::PlayerList list;
    list.entries = {{1, 0, "Host"}, {3, 0, "Other"}};
    Apply(gamemsg::Build(list));
    // The list has no entry for player 2 and says nothing of alliances, so the flags set before it
    // must outlive it. They hold in both directions, though the message named the pair only once.
    EXPECT_TRUE(mClient.server.AreAllied(2, 3, kAllianceMayCommand));
    EXPECT_TRUE(mClient.server.AreAllied(3, 2, kAllianceAllied));
    EXPECT_STREQ(mClient.server.GetPlayerName(3), "Other");
}

// The host's list names who plays: an open slot or a player never listed is nobody, and the
// host always plays.
TEST_F(ClientMessages, APlayerIsConnectedWhenTheHostsListHasItInASlotThatIsNotOpen) {
    gamemsg::PlayerList list;
    // An entry holds the player number, the slot state and the name, where state 1 marks an open
    // slot. Player 2 is the local player and still does not count as connected, because the list
    // leaves it out.
    list.entries = {{1, 0, "Host"}, {3, 0, "Other"}, {4, 1, ""}};
    Apply(gamemsg::Build(list));
    const struct {
        int32_t player;
        bool connected;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {0, false}, {5, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(mClient.server.IsPlayerConnected(c.player), c.connected) << c.player;

    // For this question the newest list replaces the one before it, so a player missing from it is
    // no longer connected.
    list.entries = {{1, 0, "Host"}}; // the other player left
    Apply(gamemsg::Build(list));
    EXPECT_FALSE(mClient.server.IsPlayerConnected(3));
}

// Who the results and the lists count: the players the host's list has had in a slot that is
// not open. One who leaves a running game still counts, as on the host; a slot nobody took,
// an army the list never named and the neutral army do not.
TEST_F(ClientMessages, APlayerIsPresentOnceTheHostsListHasItInASlotThatIsNotOpen) {
    gamemsg::PlayerList list;
    list.entries = {{1, 0, "Host"}, {2, 0, "Here"}, {3, 0, "Other"}, {4, 1, ""}};
    Apply(gamemsg::Build(list));
    // Unlike being connected, being present is remembered: player 3 was listed once and still
    // counts, while 4 was only ever an open slot. The cases -1 and kPlayerCount lie just outside
    // the range of player numbers.
    list.entries = {{1, 0, "Host"}, {2, 0, "Here"}, {4, 1, ""}}; // the other player left
    Apply(gamemsg::Build(list));
    const struct {
        int32_t player;
        bool present;
    } cases[] = {{1, true},  {2, true},  {3, true},   {4, false},
                 {5, false}, {0, false}, {-1, false}, {kPlayerCount, false}};
    for (const auto& c : cases)
        EXPECT_EQ(mClient.server.IsPlayerPresent(c.player), c.present) << c.player;
}

TEST_F(ClientMessages, HostileMessagesChangeNothing) {
    // The bytes of 0x7FC00000 in little-endian order, which is a quiet NaN as a 32-bit float.
    const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    struct Row {
        const char* name;
        MessageBytes bytes;
    };
    // Apart from the empty one, a row starts with the message id, followed by little-endian
    // fields. Object 40 exists, so a row that names it is refused for its bad value or length and
    // not for an unknown object.
    const std::vector<Row> rows = {
        {"owner 9", {101, 40, 0, 0, 0, 9, 0, 0, 0}},
        {"alliance with 200", {102, 2, 0, 0, 0, 200, 0, 0, 0, 1, 0, 0, 0}},
        {"stats of player 8", {9, 8, 0}},
        {"local player 12", {6, 12, 0, 0, 0}},
        {"NaN anima", {85, nan[0], nan[1], nan[2], nan[3], 0, 0, 0, 0, 0, 0, 0, 0}},
        {"NaN actor", {80, 40, 0, 0, 0, nan[0], nan[1], nan[2], nan[3], 0, 0, 0, 0, 0, 0,
                       0,  0,  0, 0, 0, 0,      0,      0,      0,      0, 0, 0, 0, 0}},
        {"name without NUL", {27, 2, 0, 'a', 'b'}},
        {"pointer message", {77, 40, 0, 0, 0, 65, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"short hit points", {109, 40, 0}},
        {"empty", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that a line left by an earlier one cannot pass for this row's
        // refusal.
        nettest::LogLines().clear();
        ApplyBytes(row.bytes);
        EXPECT_FALSE(nettest::LogLines().empty()) << "no log line";
    }
    GameThing* grunt = mClient.objects.Find(40);
    EXPECT_EQ(grunt->s.mPlayerId, 2);
    EXPECT_EQ(grunt->s.mPosition, Vector3(1, 2, 3));
    EXPECT_EQ(mClient.server.GetLocalPlayer(), 2);
    EXPECT_TRUE(mClient.shell.mUnitMessages.empty());
    EXPECT_EQ(static_cast<TestUnit*>(grunt)->CountOf(MsgTick), 0);
}

TEST_F(ClientMessages, OnlyAPlainScenarioFileNameIsTaken) {
    // An accepted name moves the shell on to loading, so a screen that stays on the game means
    // refusal. Separators of both kinds are refused, and so is an empty name.
    for (const char* bad : {"../../etc/passwd", "Scenarios\\x.kav", "/abs.kav", ""}) {
        Apply(gamemsg::Build(gamemsg::Settings{bad, 3, 0, 0, 0}));
        EXPECT_EQ(mClient.shell.mScreen, ClientShell::kGame) << bad;
    }
    Apply(gamemsg::Build(gamemsg::Settings{"Vorlanx.kav", 3, 0, 0, 0}));
    EXPECT_EQ(mClient.shell.mScreen, ClientShell::kLoading);
}

TEST_F(ClientMessages, OnlyVersionZeroPointFiveIsJoined) {
    // One pair differs from 0.5 only in the minor number, the other only in the major number, so
    // both have to be compared.
    for (auto [major, minor] : {std::pair<uint16_t, uint16_t>{0, 4}, {1, 5}}) {
        // Has to be reset each time: on the error screen left by the round before, the next
        // version message would be refused and mError would keep the old text.
        mClient.shell.mScreen = ClientShell::kJoining;
        Apply(gamemsg::Build(gamemsg::Version{major, minor}));
        EXPECT_EQ(mClient.shell.mScreen, ClientShell::kError);
        EXPECT_EQ(mClient.shell.mError,
                  "ERR_ServerVersion " + std::to_string(major) + " " + std::to_string(minor));
    }
    mClient.shell.mScreen = ClientShell::kJoining;
    Apply(gamemsg::Build(gamemsg::Version{0, 5}));
    EXPECT_EQ(mClient.shell.mScreen, ClientShell::kJoining);
}

TEST_F(ClientMessages, EverythingIsRefusedOnTheErrorScreen) {
    mClient.shell.mScreen = ClientShell::kError;
    Apply(gamemsg::Build(gamemsg::Spawned{41, "Grunt", 2, {}}));
    EXPECT_TRUE(LogContains("RECEIVED MESSAGE WHILE IN ERROR STATE!"));
    EXPECT_EQ(mClient.objects.Find(41), nullptr);
}

TEST_F(ClientMessages, TheEndOfTheGameFollowsTheWinner) {
    struct Row {
        uint32_t winner;
        uint32_t alliance; // between the winner and the local player 2
        int32_t state;
        int32_t screen;
    };
    // Winner 0 means that nobody won: the state tells this apart from a loss, but the screen is
    // the defeat one in both cases.
    const std::vector<Row> rows = {
        {2, 1, FakeServer::kWon, ClientShell::kVictory},
        {3, 2, FakeServer::kWon, ClientShell::kVictory}, // an ally won
        {3, 1, FakeServer::kLost, ClientShell::kDefeat},
        {0, 1, FakeServer::kNoWinner, ClientShell::kDefeat},
    };
    for (const Row& row : rows) {
        // Each row needs a fresh client, since the game state, the alliances and the screen would
        // carry over from the row before.
        Client client("Row");
        client.server.HandleMessage(*gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kPlayerNumber, 2}),
                                    -1);
        client.server.HandleMessage(*gamemsg::Build(gamemsg::Alliance{row.winner, 2, row.alliance}),
                                    -1);
        client.server.HandleMessage(
            *gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kGameOver, row.winner}), -1);
        EXPECT_EQ(client.server.GetGameState(), row.state) << row.winner;
        EXPECT_EQ(client.shell.mScreen, row.screen) << row.winner;
    }
}

} // namespace

namespace {

class NetworkGameTest : public nettest::NetTest {
protected:
    void TearDown() override {
        ShutdownServer();
        NetTest::TearDown();
    }
};

TEST_F(NetworkGameTest, TheFrontHostsAndJoinsThroughTheOneGlue) {
    StepLog log;
    ObjectDatabase hostObjects;
    SpyEnvironment environment(log);
    environment.mArmies = 3;
    TestHostShell hostShell;
    NetworkPorts ports;
    // Port 0 lets the system pick a free port, which is read back from the glue once the host
    // listens.
    ports.connect = 0;
    ports.announce = FreeAnnouncePort();
    gnet::Glue().SetLoopbackOnly(true);
    ASSERT_TRUE(
        HostNetworkGame(&hostObjects, &environment, hostShell, "Host", "Front game", ports));
    ASSERT_NE(GetHostSession(), nullptr);
    EXPECT_TRUE(gnet::IsNetworked());
    EXPECT_EQ(GetLocalPlayer(), 1);

    ports.connect = gnet::Glue().GetListeningPort();
    ObjectDatabase clientObjects;
    Client peer("Peer"); // a client on its own glue joins the front's host
    ASSERT_TRUE(peer.glue.JoinByAddress("127.0.0.1", ports.connect, 0));
    // UpdateServer drives only the front's host; peer has its own glue and has to be updated
    // alongside it, or neither side would get an answer.
    ASSERT_TRUE(nettest::PumpUntil([&] { return peer.server.GetLocalPlayer() == 2; },
                                   [&] {
                                       UpdateServer(0.0f);
                                       peer.glue.Update();
                                   }));
    // Hosting has to end before the join below: the front has one glue, and ports.connect must
    // name a port without a listener for the attempt to fail as expected.
    ShutdownServer();
    EXPECT_EQ(GetHostSession(), nullptr);
    EXPECT_FALSE(gnet::Glue().IsUp());

    TestClientShell clientShell;
    EXPECT_FALSE(JoinListedNetworkGame(&clientObjects, clientShell, "Nobody", 0));
    // Success here only means that the attempt has begun; the failure arrives later, during
    // UpdateServer, as the error screen.
    ASSERT_TRUE(JoinNetworkGame(&clientObjects, clientShell, "Joiner", "127.0.0.1", ports));
    ASSERT_NE(GetClientProxy(), nullptr);
    EXPECT_FALSE(IsServer());
    ASSERT_TRUE(nettest::PumpUntil([&] { return clientShell.mScreen == ClientShell::kError; },
                                   [&] { UpdateServer(0.0f); }));
    EXPECT_EQ(clientShell.mError, "ERR_TCPIPJoinGame"); // nobody listens any more
}

} // namespace
