/*
 * Connects host and client endpoints over the loopback address in one process and checks the
 * events, log lines and bytes that come out. The fixture starts a listening host and sets up an
 * unconnected client; a test joins the two and then pumps them until an expected event or log line
 * shows up. A wait has to pump every endpoint whose progress it depends on. Each side reports to
 * its own recorder, and later steps take connection numbers and messages from there.
 */
#include "NetGlueTestSupport.h"

#include "server/GameMessages.h"

namespace {

using nettest::LogContains;

class NetGlueTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Init(mHost, "Host", "Glue game");
        mHost.SetEvents(&mHostEvents);
        mAnnouncePort = FreeAnnouncePort();
        // Port 0 leaves the choice of listening port to the system, so the tests ask
        // GetListeningPort for the real one.
        ASSERT_TRUE(mHost.Host(0, mAnnouncePort));
        Init(mClient, "Client");
        mClient.SetEvents(&mClientEvents);
    }
    // The wait ends when the recorder counts exactly one connection, so a recorder that has
    // already seen one can't wait for a second join.
    bool Join(NetGlue& client, RecordingEvents& events) {
        return client.JoinByAddress("127.0.0.1", mHost.GetListeningPort(), 0) &&
               PumpGlues({&mHost, &client}, [&] { return events.mConnected == 1; });
    }

    NetGlue mHost;
    NetGlue mClient;
    RecordingEvents mHostEvents;
    RecordingEvents mClientEvents;
    uint16_t mAnnouncePort = 0;
};

TEST_F(NetGlueTest, MessagesCrossBothWaysWithTheSendersConnection) {
    ASSERT_TRUE(Join(mClient, mClientEvents));
    EXPECT_TRUE(LogContains("SNI:: We have connected to server"));
    EXPECT_TRUE(mClient.IsNetworked());
    ASSERT_TRUE(mClient.SendToHost(gamemsg::Build(gamemsg::Join{"Client"})));
    ASSERT_TRUE(PumpGlues({&mHost, &mClient}, [&] { return mHostEvents.mMessages.size() == 1; }));
    // The host learns the client's connection number from the message it received and needs it to
    // address the reply below.
    const int32_t connection = mHostEvents.mMessages[0].first;
    EXPECT_GE(connection, 1);
    EXPECT_EQ(mHostEvents.mMessages[0].second, (MessageBytes{18, 'C', 'l', 'i', 'e', 'n', 't', 0}));

    // The largest game message fits the rings whole.
    auto big = gamemsg::Build(gamemsg::ObjectCreated{1, "Grunt", 1, MessageBytes(4000, 7)});
    ASSERT_TRUE(mHost.SendToConnection(*big, connection));
    ASSERT_TRUE(PumpGlues({&mHost, &mClient}, [&] { return mClientEvents.mMessages.size() == 1; }));
    // The client sees the host as connection -1, while the host numbers its clients from 1.
    EXPECT_EQ(mClientEvents.mMessages[0].first, -1);
    EXPECT_EQ(mClientEvents.mMessages[0].second, BytesOfMessage(*big));
}

TEST_F(NetGlueTest, TheHostRefusesClientToClientMessages) {
    ASSERT_TRUE(Join(mClient, mClientEvents));
    auto chat = gamemsg::Build(gamemsg::Chat{1, "as the host"});
    ASSERT_TRUE(mClient.SendToConnection(*chat, -1)); // goes as type 3001
    ASSERT_TRUE(PumpGlues({&mHost, &mClient},
                          [&] { return LogContains("refused a client-to-client message"); }));
    // The refusal has to come before delivery, so the host's recorder stays empty.
    EXPECT_TRUE(mHostEvents.mMessages.empty());
}

TEST_F(NetGlueTest, ADroppedClientIsReportedAndAnUnjoinedOneClosedAtItsDeadline) {
    ASSERT_TRUE(Join(mClient, mClientEvents));
    mClient.Shutdown();
    ASSERT_TRUE(PumpGlues({&mHost}, [&] { return mHostEvents.mDropped.size() == 1; }));
    EXPECT_TRUE(LogContains("SNI::UserDisconnected 1"));

    // Both settings must be in place before the idle client connects, since a deadline of 0 has
    // run out as soon as the host checks it.
    mHostEvents.mHolds = false;
    mHost.SetJoinDeadline(0);
    NetGlue idle;
    RecordingEvents idleEvents;
    Init(idle, "Idle");
    idle.SetEvents(&idleEvents);
    ASSERT_TRUE(Join(idle, idleEvents));
    ASSERT_TRUE(PumpGlues({&mHost, &idle}, [&] { return idleEvents.mDisconnected == 1; }));
    EXPECT_TRUE(LogContains("sent no join in time; closed"));
    EXPECT_TRUE(LogContains("SNI:: We have disconnected to server"));
    PumpGluesFor(2, {&idle});
    EXPECT_FALSE(idle.IsUp()); // the requested shutdown ran on the next pump
}

TEST_F(NetGlueTest, TheHostFailsWithoutAListenerAndJoinsFailWithoutAHost) {
    NetGlue second;
    Init(second, "Second");
    EXPECT_FALSE(second.Host(mHost.GetListeningPort(), mAnnouncePort));
    EXPECT_TRUE(LogContains("gnet::Host: unable to listen"));
    EXPECT_FALSE(second.IsNetworked());

    RecordingEvents events;
    second.SetEvents(&events);
    // The port is read while the host still listens; after the shutdown it is a port with nobody
    // behind it.
    const uint16_t closedPort = mHost.GetListeningPort();
    mHost.Shutdown();
    second.JoinByAddress("127.0.0.1", closedPort, 0);
    ASSERT_TRUE(PumpGlues({&second}, [&] { return events.mConnectFailed == 1; }));
    EXPECT_TRUE(LogContains("SNI:: We have failed to connect to server"));
}

TEST_F(NetGlueTest, AListedGameIsFoundAndJoinedAtItsConnectPort) {
    ASSERT_TRUE(mClient.FindGames(mAnnouncePort));
    // The list is refreshed inside the condition because the host's answer may arrive in any round
    // of pumping.
    ASSERT_TRUE(PumpGlues({&mHost, &mClient}, [&] {
        mClient.UpdateGameList();
        return mClient.GetGameCount() == 1;
    }));
    String name;
    ASSERT_TRUE(mClient.GetGameName(0, name));
    EXPECT_STREQ(name.GetText(), "Glue game");
    // Indexes start at 0, so with one game listed 1 is already out of range.
    EXPECT_FALSE(mClient.JoinListed(1));
    ASSERT_TRUE(mClient.JoinListed(0));
    ASSERT_TRUE(PumpGlues({&mHost, &mClient}, [&] { return mClientEvents.mConnected == 1; }));
}

TEST(NetGlueNames, NamesAreCutAndNullNamesAreEmpty) {
    NetGlue glue;
    EXPECT_TRUE(glue.Init(nullptr, std::string(40, 'g').c_str()));
    EXPECT_STREQ(glue.GetPlayerName(), "");
    // A name of 40 letters is cut to 31.
    EXPECT_EQ(std::string(glue.GetGameName()), std::string(31, 'g'));
    EXPECT_FALSE(glue.IsNetworked()); // up, but no endpoint
    EXPECT_FALSE(glue.SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded})));
}

} // namespace
