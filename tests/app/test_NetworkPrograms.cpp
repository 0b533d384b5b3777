// Network games between real programs on loopback: three programs play one game on the demo
// map, a lobby survives a player who leaves it, and a host stands up to clients that flood it,
// teleport their units, hold sockets open without a word or send garbage.

#include "tests/app/NetworkPrograms.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// A plain TCP socket to the host, speaking the game's frames by hand.
class RawClient {
public:
    explicit RawClient(uint16_t port, bool blocking = true) {
        mHandle = socket(AF_INET, SOCK_STREAM, 0);
        if (!blocking)
            fcntl(mHandle, F_SETFL, O_NONBLOCK);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(mHandle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~RawClient() { close(mHandle); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // One game message as the network carries it: a message frame holding library message 3002
    // with the bytes as its one data field.
    static Bytes Frame(const Bytes& game) {
        const size_t body = 4 + game.size();
        Bytes frame = {0x42, uint8_t(body),        uint8_t(body >> 8),       0xBA,
                       0x0B, uint8_t(game.size()), uint8_t(game.size() >> 8)};
        frame.insert(frame.end(), game.begin(), game.end());
        return frame;
    }
    // False once the host has closed the connection.
    bool Send(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t count =
                send(mHandle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK;
            sent += size_t(count);
        }
        return true;
    }
    // Reads what is waiting without blocking; false once the host has closed.
    bool Drain() {
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t count = recv(mHandle, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count == 0)
                return false;
            if (count < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK;
            mReceived.insert(mReceived.end(), buffer, buffer + count);
        }
    }
    const Bytes& Received() const { return mReceived; }
    void SetReceiveBuffer(int bytes) {
        setsockopt(mHandle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }

private:
    int mHandle = -1;
    Bytes mReceived;
};

Bytes Join(const char* name) {
    Bytes message = {18};
    message.insert(message.end(), name, name + std::strlen(name) + 1);
    return message;
}

void PutF32(Bytes& bytes, float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(word >> (8 * i)));
}

Bytes ActorUpdate(uint32_t id, float x, float y, float z) {
    Bytes message = {80, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    for (float value : {x, y, z, 0.0f, 0.0f, 0.0f})
        PutF32(message, value);
    return message;
}

// The host's resident memory in kB.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// "object <id> <owner> <x> <y>" of the digest: the position, or none.
bool PositionOf(const GameProgram& program, int id, long& x, long& y) {
    const std::string prefix = "object " + std::to_string(id) + " ";
    const std::string rest = program.DigestValue(prefix);
    int owner = 0;
    return !rest.empty() && std::istringstream(rest) >> owner >> x >> y;
}

// The end of a log, for failure messages.
std::string Tail(const std::string& text) {
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

double Moved(long x0, long y0, long x1, long y1) {
    return std::hypot(double(x1 - x0), double(y1 - y0));
}

class NetworkPrograms : public testing::Test {
protected:
    void SetUp() override {
        for (GameProgram* program : {&mHost, &mFirst, &mSecond})
            if (!program->IsReady())
                GTEST_SKIP() << "the runtime folder has not been built";
    }
    // The host in its lobby, with every object of the scenario in its digest.
    void HostInTheLobby(const char* rules, const std::string& script) {
        mHost.Start(mGame.Host(rules), script);
        ASSERT_TRUE(WaitFor(
            [&] { return mHost.DigestHas("screen 22") && mHost.DigestHas("networked 1"); }, 60))
            << "the host never opened its lobby";
    }

    LoopbackGame mGame;
    GameProgram mHost{"Ada"};
    GameProgram mFirst{"Bo"};
    GameProgram mSecond{"Cy"};
};

// Three programs play one game: each player's orders move its units on every machine, chat goes
// both ways under the players' names, the client's list and Ctrl+A see its creatures, and two
// allies win together.
TEST_F(NetworkPrograms, NetworkGamePlayedByThreeProgramsEndsInAJointVictory) {
    HostInTheLobby("narmies=3 vc=0", "0 await players 3\n"
                                     "500 click item Start the game\n"
                                     "0 await screen 23\n"
                                     "0 await file chat\n"
                                     "0 chat hello from ada\n"
                                     "0 walk 44 400 0\n"
                                     "0 await file ally\n"
                                     "0 alliance 1 2 14\n"
                                     "0 await file results\n"
                                     "0 await screen 37\n"
                                     "300 key space\n"
                                     "0 await file done\n"
                                     "0 quit\n");
    mFirst.Start(mGame.Join(), "0 await screen 23\n"
                               "0 await file chat\n"
                               "0 chat hi from bo\n"
                               "0 walk 50 -400 0\n"
                               "1500 chord ctrl a\n"
                               "0 await file results\n"
                               "0 await screen 37\n"
                               "300 key space\n"
                               "0 await file done\n"
                               "0 quit\n");
    ASSERT_TRUE(WaitFor([&] { return mFirst.DigestHas("player 2"); }, 60)) << mFirst.Log();
    mSecond.Start(mGame.Join(), "0 await screen 23\n"
                                "0 await file results\n"
                                "0 await screen 38\n"
                                "300 key space\n"
                                "0 await file done\n"
                                "0 quit\n");
    const std::vector<GameProgram*> all = {&mHost, &mFirst, &mSecond};
    ASSERT_TRUE(WaitFor(
        [&] {
            for (GameProgram* program : all)
                if (!program->DigestHas("screen 23"))
                    return false;
            return true;
        },
        120))
        << "not every program reached the game";
    EXPECT_TRUE(mHost.DigestHas("name 2 Bo") && mHost.DigestHas("name 3 Cy"));
    EXPECT_TRUE(mFirst.DigestHas("name 1 Ada")) << "the client sees the host's own name";

    long start[2][3][2] = {};
    for (int unit = 0; unit < 2; ++unit)
        for (size_t machine = 0; machine < all.size(); ++machine)
            ASSERT_TRUE(PositionOf(*all[machine], unit == 0 ? 44 : 50, start[unit][machine][0],
                                   start[unit][machine][1]));
    for (GameProgram* program : {&mHost, &mFirst})
        program->Touch("chat");

    const auto hasChat = [](const GameProgram& program, const char* line) {
        return program.DigestHas(std::string("chat ") + line);
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            return hasChat(mHost, "Bo : hi from bo") && hasChat(mFirst, "Ada : hello from ada") &&
                   hasChat(mSecond, "Bo : hi from bo") && hasChat(mSecond, "Ada : hello from ada");
        },
        30))
        << "chat did not reach every machine under its sender's name";
    // The host judged the start before its chat went out: a player the map gives no hive is
    // still in the game on every machine.
    for (size_t machine = 0; machine < all.size(); ++machine)
        EXPECT_TRUE(all[machine]->DigestHas("state 0"))
            << "machine " << machine << " is not playing";
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int unit = 0; unit < 2; ++unit)
                for (size_t machine = 0; machine < all.size(); ++machine) {
                    long x = 0, y = 0;
                    if (!PositionOf(*all[machine], unit == 0 ? 44 : 50, x, y) ||
                        Moved(start[unit][machine][0], start[unit][machine][1], x, y) < 150)
                        return false;
                }
            return true;
        },
        40))
        << "the ordered units did not move on every machine";
    EXPECT_TRUE(WaitFor(
        [&] {
            return mFirst.DigestValue("selected ") != "0" &&
                   mFirst.DigestValue("creaturelist ") != "0";
        },
        20))
        << "the client's Ctrl+A or creature list found nothing";

    mHost.Touch("ally");
    EXPECT_TRUE(
        WaitFor([&] { return mHost.DigestHas("state 1") && mFirst.DigestHas("state 1"); }, 30))
        << "the allies did not both win";
    EXPECT_TRUE(WaitFor([&] { return mSecond.DigestHas("state 2"); }, 30))
        << "the third player, hostile to the winners, did not lose";

    // Every machine's statistics page lists the same players under the same names.
    for (GameProgram* program : all)
        program->Touch("results");
    const auto results = [](const GameProgram& program) {
        std::vector<std::string> rows;
        for (const std::string& line : program.Digest())
            if (line.rfind("results ", 0) == 0)
                rows.push_back(line);
        return rows;
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            for (GameProgram* program : all)
                if (results(*program).size() < 3)
                    return false;
            return true;
        },
        30))
        << "not every machine reached its statistics page";
    std::string pages;
    for (GameProgram* program : all)
        for (const std::string& row : results(*program))
            pages += program->Path() + ": " + row + "\n";
    const std::vector<std::string> hostRows = results(mHost);
    ASSERT_EQ(hostRows.size(), 3u) << pages;
    const char* const rowStarts[] = {"results 1 Ada ", "results 2 Bo ", "results 3 Cy "};
    for (size_t row = 0; row < hostRows.size(); ++row)
        EXPECT_EQ(hostRows[row].rfind(rowStarts[row], 0), 0u) << pages;
    for (GameProgram* program : {&mFirst, &mSecond})
        EXPECT_EQ(results(*program), hostRows) << "a page differs from the host's\n" << pages;
    for (GameProgram* program : all)
        program->Touch("done");
    for (GameProgram* program : all)
        EXPECT_TRUE(WaitFor([&] { return program->Reap(); }, 30));
}

// A player who joins the lobby and leaves it does not keep the next one out.
TEST_F(NetworkPrograms, LobbyLeaverDoesNotBlockTheNextJoiner) {
    HostInTheLobby("narmies=2 vc=2", "0 await file start\n"
                                     "0 await players 2\n"
                                     "300 click item Start the game\n"
                                     "0 await screen 23\n"
                                     "0 await file done\n"
                                     "0 quit\n");
    mFirst.Start(mGame.Join(), "0 await file leave\n0 quit\n");
    ASSERT_TRUE(WaitFor([&] { return mHost.DigestHas("name 2 Bo"); }, 60)) << "Bo never joined";
    mFirst.Touch("leave");
    ASSERT_TRUE(WaitFor([&] { return mFirst.Reap() && !mHost.DigestHas("name 2 Bo"); }, 30))
        << Tail(mFirst.Log()) << "\n---\n"
        << Tail(mHost.Log());
    mSecond.Start(mGame.Join(), "0 await screen 23\n0 await file done\n0 quit\n");
    ASSERT_TRUE(WaitFor([&] { return mHost.DigestHas("name 2 Cy"); }, 60)) << "Cy never joined";
    mHost.Touch("start");
    EXPECT_TRUE(
        WaitFor([&] { return mHost.DigestHas("screen 23") && mSecond.DigestHas("screen 23"); }, 60))
        << "the joiner after the leaver did not get into the game";
    mHost.Touch("done");
    mSecond.Touch("done");
}

// A client that floods the host with version queries and never reads the answers is cut off;
// the host's memory barely moves. (The sanitizer's quarantine of freed blocks is off in the
// host, so that the figure is the program's own memory: every answered query frees what it
// used, and a quarantine would hold all of it.)
TEST_F(NetworkPrograms, HostileClientFloodOfQueriesIsCutOffAndTheHostStaysSmall) {
    mHost.Start(mGame.Host("narmies=2 vc=2"), "0 await file done\n0 quit\n",
                "quarantine_size_mb=0");
    ASSERT_TRUE(WaitFor([&] { return mHost.DigestHas("screen 22"); }, 60));
    // The lobby settles: its memory stops moving before the flood begins.
    long before = ResidentKb(mHost.Pid());
    WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long now = ResidentKb(mHost.Pid());
            const bool settled = now - before < 256;
            before = now;
            return settled;
        },
        20);
    RawClient flooder(mGame.connect);
    flooder.SetReceiveBuffer(4096);
    ASSERT_TRUE(flooder.Send(RawClient::Frame(Join("Flood"))));
    Bytes burst;
    for (int i = 0; i < 4096; ++i) {
        const Bytes frame = RawClient::Frame({23});
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    long highest = before;
    const bool cut = WaitFor(
        [&] {
            highest = std::max(highest, ResidentKb(mHost.Pid()));
            return !flooder.Send(burst);
        },
        40);
    highest = std::max(highest, ResidentKb(mHost.Pid()));
    EXPECT_TRUE(cut) << "the host kept serving a client that does not read";
    EXPECT_LE(highest - before, 10 * 1024) << "the host grew from " << before << " kB";
    EXPECT_NE(mHost.Log().find("the peer does not read, closed"), std::string::npos);
    mHost.Touch("done");
}

// Actor updates that would teleport the client's units are all refused, with a log line that
// names the peer, and the units stay where the host had them.
TEST_F(NetworkPrograms, HostileClientTeleportsAreAllRefused) {
    HostInTheLobby("narmies=2 vc=2", "0 await file done\n0 quit\n");
    const std::vector<int> units = {48, 49, 50, 51};
    std::map<int, std::pair<long, long>> before;
    for (int id : units)
        ASSERT_TRUE(PositionOf(mHost, id, before[id].first, before[id].second));
    RawClient attacker(mGame.connect);
    ASSERT_TRUE(attacker.Send(RawClient::Frame({23})));
    ASSERT_TRUE(attacker.Send(RawClient::Frame(Join("Mallory"))));
    ASSERT_TRUE(WaitFor([&] { return mHost.DigestHas("name 2 Mallory"); }, 20));
    const float targets[][3] = {
        {-5000, 100, 0}, {3e38f, 3e38f, 0}, {100, 100, -3e38f}, {6000, 6000, 0}};
    for (size_t i = 0; i < units.size(); ++i)
        attacker.Send(RawClient::Frame(
            ActorUpdate(uint32_t(units[i]), targets[i][0], targets[i][1], targets[i][2])));
    EXPECT_TRUE(WaitFor(
        [&] {
            attacker.Drain();
            const std::string log = mHost.Log();
            size_t refusals = 0;
            for (size_t at = log.find("; refused"); at != std::string::npos;
                 at = log.find("; refused", at + 1))
                ++refusals;
            return refusals >= units.size();
        },
        20))
        << mHost.Log();
    EXPECT_NE(mHost.Log().find("(127.0.0.1:"), std::string::npos) << "refusals name the peer";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // a fresh digest
    for (int id : units) {
        long x = 0, y = 0;
        ASSERT_TRUE(PositionOf(mHost, id, x, y));
        EXPECT_LT(Moved(before[id].first, before[id].second, x, y), 50) << "unit " << id;
    }
    mHost.Touch("done");
}

// Two hundred sockets that never say a word do not keep a real player out: the host never
// turns a newcomer away for want of a slot while silent sockets hold them, and the joiner gets
// in. How long that takes is the machine's: the burst overflows the kernel's listen queue, and
// a connect whose handshake was dropped there is retried after 1, 3, 7, 15 s, so the wait for
// the joiner is only a bound against a hang, and the host's log tells whether it was refused.
TEST_F(NetworkPrograms, HostileClientSilentSocketsDoNotKeepARealJoinerOut) {
    HostInTheLobby("narmies=2 vc=2", "0 await file done\n0 quit\n");
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 200; ++i)
        silent.push_back(std::make_unique<RawClient>(mGame.connect, false));
    mFirst.Start(mGame.Join(), "0 await file done\n0 quit\n");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return mHost.DigestHas("name 2 Bo"); }, 60))
        << "the joiner never got in\n"
        << Tail(mHost.Log()) << Tail(mFirst.Log());
    std::cout << "the joiner was listed "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - started)
                     .count()
              << " ms after it started\n";
    EXPECT_EQ(mHost.Log().find("no free client slot"), std::string::npos)
        << "the host turned a newcomer away while silent sockets held the slots\n"
        << Tail(mHost.Log());
    EXPECT_NE(mHost.Log().find("silent connection too many from its address"), std::string::npos);
    mFirst.Touch("done");
    mHost.Touch("done");
}

// Garbage, broken frames and cut messages leave the host up and serving.
TEST_F(NetworkPrograms, HostileClientGarbageAndTruncationLeaveTheHostServing) {
    HostInTheLobby("narmies=2 vc=2", "0 await file done\n0 quit\n");
    const std::vector<Bytes> probes = {
        Bytes(3000, 0xFF),              // not frames at all
        {0x42, 0xFF, 0xFF, 0xBA, 0x0B}, // a frame cut short
        {0x44, 0x04, 0x00, 1, 2, 3, 4}, // a broken frame kind
        RawClient::Frame({80, 1, 2}),   // a cut actor update
        RawClient::Frame({18}),         // a join without a name
        RawClient::Frame({}),           // an empty game message
    };
    for (const Bytes& probe : probes) {
        RawClient prober(mGame.connect);
        prober.Send(RawClient::Frame({23}));
        prober.Send(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    RawClient asker(mGame.connect);
    ASSERT_TRUE(asker.Send(RawClient::Frame({23})));
    EXPECT_TRUE(WaitFor(
        [&] {
            asker.Drain();
            return asker.Received().size() >= 7;
        },
        20))
        << "the host no longer answers a version query";
    EXPECT_FALSE(mHost.Reap()) << "the host ended";
    mHost.Touch("done");
}

} // namespace
