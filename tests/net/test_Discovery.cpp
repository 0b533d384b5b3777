/*
 * Exercises game discovery over UDP broadcast on the loopback network, with a GameAnnouncer on one
 * side and a GameBrowser on the other. The fixture picks a free port in SetUp, and announcers,
 * browsers and listening sockets all bind it, so it has to be known before any of them is built.
 * Datagrams are handled only while a pump helper calls Update on the endpoints it was given. Raw
 * sockets take the part of peers whose datagrams the test wants to shape itself, such as one with
 * another version number or seventy hosts at once.
 */
#include "net/CommBuffer.h"
#include "net/GameDiscovery.h"
#include "net/Socket.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace nettest;
using Bytes = std::vector<uint8_t>;

namespace {

// Two TCP addresses and then a UDP one, all on the same port. The order matters, since the first
// test reads entries 1 and 2 back by position.
GameInfoMessage::Addresses GameAddresses(uint16_t port) {
    return {Tcp(port), Tcp(port), Udp(port)};
}

// Discovery on the loopback broadcast address, on an announce port the system picked.
class Discovery : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // A socket without address reuse gets a port no other socket holds (with reuse on both
        // sides the system may hand out a port another test shares); then reserve it with reuse,
        // as every participant binds it.
        {
            RawSocket probe(platform::net::OpenDatagram());
            platform::net::Bind(probe.Handle(), RawSocket::Endpoint(0, kLoopbackBroadcast));
            platform::net::Endpoint bound;
            platform::net::GetSockName(probe.Handle(), bound);
            // The probe was bound to port 0, so only its socket name tells which number the system
            // chose.
            port = bound.port;
        }
        reserve = RawSocket::Datagram(port, kLoopbackBroadcast);
        ASSERT_NE(port, 0);
    }
    // Destination and Own are equal on purpose: whoever binds the address it also sends to can
    // hear the other participants on that port.
    NetAddress Destination() const { return Udp(port, kLoopbackBroadcast); }
    NetAddress Own() const { return Udp(port, kLoopbackBroadcast); }

    std::unique_ptr<GameAnnouncer> Announce(uint8_t kind, const char* name) {
        auto announcer =
            std::make_unique<GameAnnouncer>(kind, name, GameAddresses(2346), Destination(), Own());
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. A failed open is recorded and the test carries on.
        EXPECT_TRUE(announcer->IsActive());
        return announcer;
    }
    std::unique_ptr<GameBrowser> Browse(uint8_t kind) {
        auto browser = std::make_unique<GameBrowser>(kind, Destination(), Own());
        EXPECT_TRUE(browser->IsActive());
        return browser;
    }
    // The returned callable holds references to the caller's pointers, not copies, so they must
    // outlive the pump call. The fold calls Update in the order of the arguments.
    template <typename... Endpoints>
    static auto Updating(Endpoints&... endpoints) {
        return [&endpoints...] { (endpoints->Update(), ...); };
    }
    // A datagram with one message frame, as a peer would send it.
    static Bytes Datagram(const NetMessage& message) {
        CommBuffer buffer;
        message.WriteTo(buffer);
        // Four mark bytes, the frame byte 0x42 and the body length, low byte first, make seven
        // bytes. The message type therefore sits at indexes 7 and 8 and its next field starts at
        // 9, offsets that tests below rely on.
        Bytes bytes = {0xC0,
                       0xDE,
                       0xF1,
                       0x11,
                       0x42,
                       static_cast<uint8_t>(buffer.GetLength()),
                       static_cast<uint8_t>(buffer.GetLength() >> 8)};
        bytes.insert(bytes.end(), buffer.GetData(), buffer.GetData() + buffer.GetLength());
        return bytes;
    }
    // The receiver sees the address of the socket passed in as the source, which lets one test
    // pose as many hosts.
    void SendFrom(RawSocket& socket, const Bytes& datagram) {
        platform::net::SendTo(socket.Handle(), datagram.data(), datagram.size(),
                              RawSocket::Endpoint(port, kLoopbackBroadcast));
    }

    uint16_t port = 0;
    // Lives as long as the fixture, so the port stays bound even while a test has no announcer or
    // browser open.
    RawSocket reserve;
};

} // namespace

TEST_F(Discovery, ABrowserListsTheGameThatAnswersItsQuery) {
    auto announcer = Announce(3, "Dusk Plains");
    PumpFor(5, Updating(announcer)); // the first announcement goes before anyone listens
    // Kind 0 matches games of any kind, which is why a game of kind 3 is expected in the list.
    auto browser = Browse(0);
    ASSERT_TRUE(
        PumpUntil([&] { return browser->GetGameCount() == 1; }, Updating(announcer, browser)));
    EXPECT_STREQ(browser->GetGameName(0), "Dusk Plains");
    const GameBrowser::Game& game = browser->GetGame(0);
    EXPECT_EQ(game.kind, 3);
    EXPECT_EQ(game.addresses[1].GetPort(), 2346);
    EXPECT_TRUE(game.addresses[2].IsUdp());
    EXPECT_STREQ(game.sender.GetHost().GetText(), "127.0.0.1");
}

TEST_F(Discovery, TwoBrowsersOnOneMachineHearTheAnnouncementAndTheWithdrawal) {
    auto first = Browse(0);
    // One browser asks for any kind and the other for exactly kind 3, so a single announcement has
    // to satisfy both ways of matching.
    auto second = Browse(3);
    auto announcer = Announce(3, "Ridge");
    ASSERT_TRUE(PumpUntil([&] { return first->GetGameCount() == 1 && second->GetGameCount() == 1; },
                          Updating(announcer, first, second)));
    announcer->Stop();
    EXPECT_FALSE(announcer->IsActive());
    // The announcer is left out of this pump: Stop itself must have sent the withdrawal, as
    // nothing updates the announcer afterwards.
    ASSERT_TRUE(PumpUntil([&] { return first->GetGameCount() == 0 && second->GetGameCount() == 0; },
                          Updating(first, second)));
}

TEST_F(Discovery, ASecondAnnouncementFromTheSameHostRefreshesItsEntry) {
    auto browser = Browse(0);
    auto first = Announce(3, "First");
    ASSERT_TRUE(PumpUntil([&] { return browser->GetGameCount() == 1; }, Updating(first, browser)));
    // Another game on this machine: its sender compares equal (the port is not compared), so
    // the one entry is refreshed rather than a second added.
    auto second = Announce(3, "Second");
    // Waits on the name because the count is 1 before and after, so it could not show that the
    // second announcement came in.
    ASSERT_TRUE(PumpUntil([&] { return std::string(browser->GetGameName(0)) == "Second"; },
                          Updating(first, second, browser)));
    EXPECT_EQ(browser->GetGameCount(), 1u);
}

TEST_F(Discovery, AQueryIsAnsweredOnlyForItsKindOrForKindZero) {
    auto announcer = Announce(3, "Kind three");
    uint16_t listenPort = port;
    RawSocket listener = RawSocket::Datagram(listenPort, kLoopbackBroadcast);
    auto answersTo = [&](uint8_t kind) {
        PumpFor(10, Updating(announcer));
        Bytes drained;
        uint8_t bytes[2048];
        platform::net::Endpoint from;
        // Empties the listener of earlier announcements, so that only answers to the query below
        // are counted.
        while (platform::net::ReceiveFrom(listener.Handle(), bytes, sizeof bytes, from) > 0) {
        }
        GameQueryMessage query(kind);
        SendFrom(listener, Datagram(query));
        int answers = 0;
        PumpFor(40, [&] {
            announcer->Update();
            long length = platform::net::ReceiveFrom(listener.Handle(), bytes, sizeof bytes, from);
            // The length check does two jobs: it ensures bytes 7 and 8 were received, and it skips
            // polls where nothing arrived, when the buffer still holds the previous datagram and
            // would be counted again. 0xEA, 0x03 is 0x03EA, or 1002.
            if (length > 9 && bytes[7] == 0xEA && bytes[8] == 0x03) // type 1002
                ++answers;
        });
        return answers;
    };
    EXPECT_EQ(answersTo(3), 1);
    EXPECT_EQ(answersTo(0), 1);
    EXPECT_EQ(answersTo(5), 0);
}

TEST_F(Discovery, AnAnnouncementOfAnotherVersionIsIgnored) {
    auto browser = Browse(0);
    uint16_t senderPort = 0;
    RawSocket sender = RawSocket::Datagram(senderPort);
    Bytes versionOne = Datagram(GameInfoMessage(3, "Old", GameAddresses(1)));
    versionOne[9] = 1; // the u16 version after the type
    SendFrom(sender, versionOne);
    PumpFor(30, Updating(browser));
    EXPECT_EQ(browser->GetGameCount(), 0u);
    // The log line shows that the datagram arrived and was turned away; an empty list alone would
    // also fit a lost datagram.
    EXPECT_TRUE(LogContains("dropped a malformed message of type 1002"));
    // The same sender with the version left as written is accepted, so the version byte alone
    // caused the refusal.
    SendFrom(sender, Datagram(GameInfoMessage(3, "New", GameAddresses(1))));
    EXPECT_TRUE(PumpUntil([&] { return browser->GetGameCount() == 1; }, Updating(browser)));
}

TEST_F(Discovery, TheListHoldsAtMost64Games) {
    auto browser = Browse(0);
    std::vector<RawSocket> hosts;
    for (int index = 0; index < 70; ++index) {
        std::string host = "127.0.1." + std::to_string(index + 1);
        uint16_t hostPort = 0;
        hosts.push_back(RawSocket::Datagram(hostPort, host.c_str()));
        SendFrom(hosts.back(), Datagram(GameInfoMessage(3, host.c_str(), GameAddresses(1))));
        // Updating after each send means the seventy datagrams need not all fit the browser's
        // receive buffer at once.
        browser->Update();
    }
    PumpFor(40, Updating(browser));
    EXPECT_EQ(browser->GetGameCount(), GameBrowser::kMaxGames);
    EXPECT_TRUE(LogContains("GameBrowser: the list holds 64 games"));
    // A withdrawal makes room again.
    SendFrom(hosts[0], Datagram(GameWithdrawnMessage()));
    // The withdrawal comes from the first host, whose game was listed before the limit was
    // reached, so 64 entries become 63.
    PumpFor(20, Updating(browser));
    EXPECT_EQ(browser->GetGameCount(), GameBrowser::kMaxGames - 1);
}

TEST_F(Discovery, AnAnnouncerWhoseConnectionDidNotOpenSendsNothingAndStillCloses) {
    // A TCP address is given where the announcer's own datagram address belongs, which keeps its
    // connection from opening.
    auto announcer =
        std::make_unique<GameAnnouncer>(3, "Nowhere", GameAddresses(1), Destination(), Tcp(0));
    EXPECT_FALSE(announcer->IsActive());
    // Opened before the announcer is updated and stopped, so that anything it did send would be
    // heard.
    auto browser = Browse(0);
    announcer->Update();
    announcer->Stop();
    PumpFor(20, Updating(browser));
    EXPECT_EQ(browser->GetGameCount(), 0u);
    EXPECT_FALSE(announcer->GetConnection().IsOpen());
}

TEST_F(Discovery, StoppingABrowserEmptiesItsList) {
    auto announcer = Announce(3, "Mesa");
    auto browser = Browse(0);
    ASSERT_TRUE(
        PumpUntil([&] { return browser->GetGameCount() == 1; }, Updating(announcer, browser)));
    browser->Stop();
    // Checked without another pump: the list is emptied by Stop and does not wait for withdrawals.
    EXPECT_EQ(browser->GetGameCount(), 0u);
    EXPECT_FALSE(browser->IsActive());
    EXPECT_FALSE(browser->Query());
}
