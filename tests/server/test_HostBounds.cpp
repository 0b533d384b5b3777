// What a careless or hostile peer cannot do to a real host on loopback: move its actors faster
// or farther than they go, hold the lobby with silent sockets, or leave the lobby's slot
// unusable; and what every client learns that it used not to (alliances).
#include "HostSessionTestSupport.h"

namespace {

using nettest::LogContains;

class HostBounds : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(Join(mPlayer, "Player")); // player 2
    }
    Peer mPlayer{"Player"};
};

struct TeleportCase {
    const char* name;
    Vector3 to;
    const char* refusal;
};

TEST_F(HostBounds, TeleportsAreRefusedAndTheSenderGetsTheHostsPositionBack) {
    const uint32_t unit = uint32_t(mUnits[2]->s.mId);
    const Vector3 at = mUnits[2]->s.mPosition;
    const TeleportCase cases[] = {
        {"off the map", {-5000.0f, 5.0f, 0.0f}, "off the map"},
        {"far off in height", {5.0f, 5.0f, 3e38f}, "off the map"},
        {"beyond its speed", at + Vector3(500.0f, 500.0f, 0.0f), "faster than it can go"},
    };
    for (const TeleportCase& teleport : cases) {
        SCOPED_TRACE(teleport.name);
        nettest::LogLines().clear();
        mPlayer.events.mMessages.clear();
        mPlayer.Send(gamemsg::Build(gamemsg::ActorUpdate{unit, teleport.to, {}}));
        ASSERT_TRUE(
            Pump(mPlayer, [&] { return !mPlayer.Received(gamemsg::kActorUpdate).empty(); }));
        EXPECT_TRUE(LogContains(teleport.refusal));
        EXPECT_TRUE(LogContains("(127.0.0.1:")) << "the refusal names the peer's address";
        EXPECT_EQ(mUnits[2]->s.mPosition, at);
        const auto back = mPlayer.Last<gamemsg::ActorUpdate>(gamemsg::kActorUpdate);
        EXPECT_EQ(back.object, unit);
        EXPECT_EQ(back.position, at);
    }
    // A step the actor can take is still taken.
    mPlayer.Send(gamemsg::Build(gamemsg::ActorUpdate{unit, at + Vector3(3.0f, 4.0f, 0.0f), {}}));
    EXPECT_TRUE(Pump(mPlayer, [&] { return mUnits[2]->s.mPosition == at + Vector3(3, 4, 0); }));
}

TEST_F(HostBounds, APlayerWhoLeftTheLobbyLeavesItsSlotToAJoinerWhoIsThere) {
    mPlayer.glue.Shutdown();
    ASSERT_TRUE(PumpGlues({&mGlue}, [&] { return mServer.GetRecord(2)->mConnectionId == 0; }));
    Peer next("Next");
    ASSERT_TRUE(Join(next, "Next"));
    EXPECT_EQ(next.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 2u);
    EXPECT_EQ(mServer.GetRecord(2)->mPresent, 1);
    EXPECT_TRUE(mServer.IsPlayerConnected(2)) << "the lobby can start with the new player";
}

TEST_F(HostBounds, AnAllianceReachesEveryClient) {
    mServer.SetAlliance(1, 2, kAllianceAllied | kAllianceSharedSight);
    ASSERT_TRUE(Pump(mPlayer, [&] { return !mPlayer.Received(gamemsg::kAlliance).empty(); }));
    const auto alliance = mPlayer.Last<gamemsg::Alliance>(gamemsg::kAlliance);
    EXPECT_EQ(alliance.a, 1u);
    EXPECT_EQ(alliance.b, 2u);
    EXPECT_EQ(alliance.flags, kAllianceAllied | kAllianceSharedSight);
}

// Sockets that never say a word are closed after the short deadline, and one address keeps
// only a few of them, so a real player still gets a slot.
TEST_F(HostBounds, SilentSocketsCannotHoldTheSlots) {
    mGlue.SetHelloDeadline(300);
    std::vector<nettest::RawSocket> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(nettest::RawSocket::Connected(mGlue.GetListeningPort()));
    nettest::PumpFor(20, [&] { mGlue.Update(); });
    EXPECT_TRUE(LogContains("one silent connection too many from its address; closed"));
    Peer late("Late");
    ASSERT_TRUE(Join(late, "Late"));
    EXPECT_EQ(late.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 3u);
    nettest::LogLines().clear();
    ASSERT_TRUE(nettest::PumpUntil([&] { return LogContains("said nothing in time; closed"); },
                                   [&] { mGlue.Update(); }));
    EXPECT_EQ(mServer.GetRecord(3)->mConnectionId > 0, true) << "the player who spoke stays";
}

// Silent sockets from as many addresses as there are slots fill every slot without passing any
// address's cap; a newcomer still gets in at once, in the slot of the oldest silent one.
TEST_F(HostBounds, ANewcomerTakesTheSlotOfTheOldestSilentSocket) {
    mGlue.SetHelloDeadline(600000); // no deadline frees a slot here
    std::vector<nettest::RawSocket> silent;
    for (int i = 0; i < NetGlue::kMaxClients; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i);
        silent.push_back(nettest::RawSocket::Connected(mGlue.GetListeningPort(), from.c_str()));
    }
    nettest::PumpFor(20, [&] { mGlue.Update(); });
    ASSERT_TRUE(LogContains("(127.0.0.2:")) << "the first silent socket was given up";
    EXPECT_TRUE(LogContains("its slot goes to a newcomer, closed"));
    nettest::LogLines().clear();
    Peer late("Late");
    ASSERT_TRUE(Join(late, "Late"));
    EXPECT_EQ(late.Last<gamemsg::PlayerOnly>(gamemsg::kPlayerNumber).player, 3u);
    EXPECT_TRUE(LogContains("its slot goes to a newcomer, closed"));
    EXPECT_EQ(mServer.GetRecord(2)->mConnectionId > 0, true) << "the player who spoke stays";
}

} // namespace
