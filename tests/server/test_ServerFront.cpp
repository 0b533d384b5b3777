/*
 * Tests the free functions that pass through to the one installed server, and the player records a
 * server keeps. The front tests install a server with HostGame or InstallServer, go through the
 * free functions and end with ShutdownServer, because the installed server is global and would
 * outlive the local database and environment it was given. The record tests build a RealServer
 * directly and never install it.
 */
#include "ServerTestSupport.h"
#include "server/ServerFront.h"

#include <cmath>
#include <sstream>

namespace {

// A server that says it is a client, for the host-only guards.
class ClientLikeServer : public RealServer {
public:
    using RealServer::RealServer;
    // Changes nothing but the role, so a refusal in the test comes from the host-only guard and
    // not from missing server behaviour.
    bool IsServer() const override { return false; }
};

// Without a server the answers are neutral: zero, null or false for most questions, but 1 for the
// rate factor, which leaves a multiplied value as it is, and true for IsServer.
TEST(ServerFrontTest, WithoutAServerEverythingAnswersNothing) {
    // Called first so that no server still installed by an earlier test can answer.
    ShutdownServer();
    EXPECT_TRUE(IsServer());
    EXPECT_FALSE(IsNetworked());
    EXPECT_EQ(GetLocalPlayer(), 0);
    EXPECT_EQ(GetNumPlayers(), 0);
    EXPECT_EQ(GetPlayerObjectCount(1), 0);
    EXPECT_EQ(GetLocalSpectre(), nullptr);
    EXPECT_EQ(GetPlayerStats(1), nullptr);
    EXPECT_EQ(GetPlayerName(1), nullptr);
    EXPECT_FALSE(SpendPlayerAnima(1, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(SpawnForArmy(1, String("Spectre"), nullptr, false), nullptr);
    EXPECT_EQ(GetPlayerRateFactor(1), 1.0f);
    EXPECT_EQ(GetGameState(), 0);
    // The 5 is a marker: with no server the output must stay untouched, and the two null outputs
    // must be accepted.
    float anima = 5.0f;
    GetPlayerAnima(1, &anima, nullptr, nullptr);
    EXPECT_EQ(anima, 5.0f);
    // These two calls have no result to check; they only have to return.
    RemoveObject(1, 2);
    UpdateServer(0.1f);
    WorldLogCapture log;
    const Order order;
    const uint32_t ids[] = {1};
    QueueUnitOrder(1, ids, 1, &order);
    EXPECT_TRUE(log.Contains("GServer Connection Invalid"));
}

TEST(ServerFrontTest, HostGameMakesTheLocalPlayerOne) {
    StepLog steps;
    ObjectDatabase objects;
    SpyEnvironment environment(steps);
    // The local viewpoint needs this template. Other tests host without it and still succeed, so a
    // missing template does not make HostGame fail.
    auto* spectre = new TestViewpoint;
    spectre->mName = "Spectre";
    objects.AddTemplate(spectre);
    ASSERT_TRUE(HostGame(&objects, &environment, false, "Ada"));
    EXPECT_TRUE(IsServer());
    EXPECT_EQ(GetLocalPlayer(), 1);
    EXPECT_EQ(GetNumPlayers(), 1);
    EXPECT_STREQ(GetPlayerName(1), "Ada");
    ASSERT_NE(GetLocalSpectre(), nullptr);
    EXPECT_EQ(GetLocalSpectre()->s.mPlayerId, 1);
    EXPECT_EQ(&GetServerFront(), GetServer()); // the world asks this server
    ShutdownServer();
    EXPECT_EQ(GetServer(), nullptr);
}

// The third argument asks for a network game, which is refused with a log line and installs
// nothing. The last call asks for a local game, so there it is the null database that makes it
// fail.
TEST(ServerFrontTest, NetworkedHostAndMissingDatabaseFail) {
    WorldLogCapture log;
    ObjectDatabase objects;
    EXPECT_FALSE(HostGame(&objects, nullptr, true, "Ada"));
    EXPECT_TRUE(log.Contains("HostGame: a network game is hosted through HostNetworkGame"));
    EXPECT_EQ(GetServer(), nullptr);
    EXPECT_FALSE(HostGame(nullptr, nullptr, false, "Ada"));
}

TEST(ServerFrontTest, HostOnlyOperationsRefuseOnAClientWithTheirLine) {
    ObjectDatabase objects;
    InstallServer(std::make_unique<ClientLikeServer>(&objects, nullptr));
    EXPECT_FALSE(IsServer());
    WorldLogCapture log;
    const int32_t damage = 100 << 8;
    SendScaledDamageToObjects(Vector3::Zero(), 1.0f, 2.0f, &damage, 0, false);
    SendToObjectsInRadiusEverywhere(Vector3::Zero(), 1.0f, 150, 0, 0);
    IncreasePlayerAnima(1, 5.0f, 0);
    DumpPlayerStats(9); // silent on a client
    const std::vector<std::string> expected = {
        "WARNING: SendScaledDamageToObjects called on client\n",
        "WARNING: SendToObjectsInRadiusEverywhere called on client\n",
        "WARNING: IncreasePlayerAnima called on client\n"};
    // The whole list is compared, in order, so a second warning from one call or a line from
    // DumpPlayerStats would fail too.
    EXPECT_EQ(log.GetRecords(), expected);
    ShutdownServer();
}

// The factor is 1 + 0.001 * level ^ gPlayerFactor: level 10 gives about 1.0126 with the exponent
// 1.1 and 1.0158 with 1.2. A new player's level gives exactly 1. A negative level must give 1 as
// well, since a fractional power of a negative number is not a number.
TEST(ServerFrontTest, RateFactorFollowsLevelAndBase) {
    ObjectDatabase objects;
    ASSERT_TRUE(HostGame(&objects, nullptr, false, "Ada"));
    auto* host = static_cast<RealServer*>(GetServer());
    EXPECT_EQ(GetPlayerRateFactor(1), 1.0f);
    host->GetRecord(1)->mRateLevel = 10;
    EXPECT_NEAR(GetPlayerRateFactor(1), 1.0f + 0.001f * std::pow(10.0f, 1.1f), 1e-6f);
    gPlayerFactor = 1.2f;
    EXPECT_NEAR(GetPlayerRateFactor(1), 1.0f + 0.001f * std::pow(10.0f, 1.2f), 1e-6f);
    // The exponent is a global, so it is put back before it can change the results of later tests.
    gPlayerFactor = 1.1f;
    host->GetRecord(1)->mRateLevel = -4;
    EXPECT_EQ(GetPlayerRateFactor(1), 1.0f);
    ShutdownServer();
}

TEST(ServerFrontTest, BroadcastReachesTheServerOrIsDroppedWithItsLine) {
    StepLog steps;
    ObjectDatabase objects;
    SpyEnvironment environment(steps);
    // Makes a new buffer for each call, because Broadcast takes over the one it is given.
    auto message = [] {
        auto buffer = std::make_unique<Buffer>(2);
        buffer->WriteU8(95);
        buffer->WriteU8(1);
        return buffer;
    };
    WorldLogCapture log;
    Broadcast(message());
    EXPECT_TRUE(log.Contains("GServer Connection Invalid"));
    ASSERT_TRUE(HostGame(&objects, &environment, false, "Ada"));
    Broadcast(message());
    // One entry only: the message sent before there was a server was dropped, not kept for later.
    // Byte 95 is the character '_'.
    EXPECT_EQ(environment.mBroadcasts, std::vector<std::string>{std::string("_\x01")});
    ShutdownServer();
}

TEST(ServerFrontTest, GameStateIsTheServers) {
    ObjectDatabase objects;
    ASSERT_TRUE(HostGame(&objects, nullptr, false, "Ada"));
    EXPECT_EQ(GetGameState(), 0) << "a new game is being played";
    GetServer()->SetGameState(2);
    EXPECT_EQ(GetGameState(), 2);
    ShutdownServer();
    // The 2 went away with the server. Zero therefore stands both for a game being played and for
    // no server at all.
    EXPECT_EQ(GetGameState(), 0);
}

// On a host an unknown number is reported, unlike on a client, where the same call says nothing.
// Player numbers end at 7.
TEST(ServerFrontTest, DumpPlayerStatsNamesAMissingPlayer) {
    ObjectDatabase objects;
    ASSERT_TRUE(HostGame(&objects, nullptr, false, "Ada"));
    WorldLogCapture log;
    DumpPlayerStats(9);
    EXPECT_TRUE(log.Contains("couldn't find player 9"));
    ShutdownServer();
}

// Each of the 8 players takes 584 bytes: 8 alliances of 4 bytes make 32, and the stats make 552,
// from 4 counters (16), 6 floats (24) and 256 class counts of 2 bytes (512).
TEST(ServerRecordsTest, SavePlayerRecordsWritesAlliancesThenStats) {
    ObjectDatabase objects;
    RealServer server(&objects, nullptr);
    // One call sets both directions, so 0x0E is expected in the rows of players 1 and 2; the other
    // entries keep their starting value 1.
    server.SetAlliance(1, 2, 0x0E);
    PlayerStats& stats = server.GetRecord(1)->mStats;
    stats.mCreaturesGained = 3;
    stats.mStructureKills = -2;
    stats.mAnimaGathered[1] = 1.5f;
    stats.mAnimaSpent[2] = 2.5f;
    stats.mClassCounts[0] = 7;
    stats.mClassCounts[255] = -1;
    std::ostringstream file;
    server.SavePlayerRecords(file);
    ASSERT_EQ(file.str().size(), 8u * (32u + 552u));

    Bytes expected;
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        for (int32_t other = 0; other < kPlayerCount; ++other)
            expected.U32((player == 1 && other == 2) || (player == 2 && other == 1) ? 0x0E : 1);
        if (player != 1) {
            expected.Raw(std::string(552, '\0'));
            continue;
        }
        expected.I32(3).I32(0).I32(0).I32(-2);
        expected.F32(0.0f).F32(1.5f).F32(0.0f).F32(0.0f).F32(0.0f).F32(2.5f);
        // Class counts are signed 16-bit values, low byte first: 7 becomes 07 00, then come 254
        // zero counts, and -1 becomes FF FF.
        expected.U8(7).U8(0).Raw(std::string(254 * 2, '\0')).U8(0xFF).U8(0xFF);
    }
    EXPECT_EQ(file.str(), expected.str());
}

TEST(ServerRecordsTest, SavedPlayerRecordsLoadBackByteForByte) {
    ObjectDatabase objects;
    RealServer server(&objects, nullptr);
    server.SetAlliance(3, 4, 0x0B);
    PlayerStats& stats = server.GetRecord(7)->mStats;
    stats.mCreatureKills = 12;
    stats.mAnimaGathered[2] = 99.25f;
    // -300 does not fit in one byte, so the round trip also checks the high byte and the sign.
    stats.mClassCounts[17] = -300;
    std::ostringstream file;
    server.SavePlayerRecords(file);

    RealServer loaded(&objects, nullptr);
    std::istringstream input(file.str());
    ASSERT_TRUE(loaded.LoadPlayerRecords(input));
    std::ostringstream again;
    loaded.SavePlayerRecords(again);
    EXPECT_EQ(again.str(), file.str());
    EXPECT_EQ(loaded.GetRecord(4)->mAlliances[3], 0x0Bu);
    EXPECT_EQ(loaded.GetRecord(7)->mStats.mClassCounts[17], -300);
}

TEST(ServerRecordsTest, ShortPlayerRecordsChangeNothing) {
    ObjectDatabase objects;
    RealServer saved(&objects, nullptr);
    saved.GetRecord(0)->mStats.mCreatureKills = 5;
    std::ostringstream file;
    saved.SavePlayerRecords(file);
    // The cuts leave nothing, part of the first alliance, exactly player 0's whole record, and all
    // but the last byte. The third matters most: player 0 could be restored in full, yet its 5
    // must not replace the 2, so everything has to be read before anything is changed.
    for (size_t cut : {size_t(0), size_t(3), size_t(584), file.str().size() - 1}) {
        RealServer server(&objects, nullptr);
        server.GetRecord(0)->mStats.mCreatureKills = 2;
        server.SetAlliance(0, 1, 0x0E);
        std::istringstream input(file.str().substr(0, cut));
        WorldLogCapture log;
        EXPECT_FALSE(server.LoadPlayerRecords(input)) << cut;
        EXPECT_TRUE(log.Contains("LoadPlayerRecords: the save ends inside the player records."));
        EXPECT_EQ(server.GetRecord(0)->mStats.mCreatureKills, 2);
        EXPECT_EQ(server.GetRecord(0)->mAlliances[1], 0x0Eu);
    }
}

// A name is cut to 31 characters. The second join for player 2 is refused and must not replace
// connection 12 with 13; player 8 is one past the last record. A server built this way has no
// local player and says -1.
TEST(ServerRecordsTest, RecordsStartResetAndPlayersJoinOnce) {
    ObjectDatabase objects;
    RealServer server(&objects, nullptr);
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        const PlayerRecord& record = *server.GetRecord(player);
        EXPECT_EQ(record.mNumber, player);
        EXPECT_EQ(record.mOpenSlot, 1);
        EXPECT_EQ(record.mAlliances[3], 1u);
    }
    EXPECT_EQ(server.GetLocalPlayer(), -1);
    EXPECT_TRUE(server.AddPlayer(2, 12, "A name longer than thirty-one characters"));
    EXPECT_EQ(std::string(server.GetPlayerName(2)), "A name longer than thirty-one c");
    EXPECT_FALSE(server.AddPlayer(2, 13, "Again"));
    EXPECT_FALSE(server.AddPlayer(8, -1, "Nobody"));
    EXPECT_EQ(server.GetRecord(2)->mConnectionId, 12);
}

} // namespace
