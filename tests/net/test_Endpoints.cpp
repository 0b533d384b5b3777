/*
 * Runs a server and its clients over real loopback sockets, from joining and id assignment to
 * timeouts, handover and the separate data port for unreliable messages. TestServer and TestClient
 * record connects, disconnects and messages, and the tests compare those records with what they
 * expect. Traffic moves only while the endpoints are updated, so steps that cross the network run
 * inside PumpUntil or PumpFor. The Endpoints fixture starts without clients and adds them through
 * Join, while DataPorts begins with one client already connected.
 */
#include "net/LibraryMessages.h"
#include "net/Socket.h"
#include "tests/net/EndpointDoubles.h"

#include <gtest/gtest.h>

#include <array>

using namespace nettest;

namespace {

class Endpoints : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_TRUE(server.Start());
        ASSERT_NE(server.Port(), 0);
    }
    // Adds a client and pumps until both sides have noticed: the client counts one connect and the
    // server has recorded one more id. Waiting here makes joins happen one at a time, so ids
    // follow the order of the calls. The returned reference stays valid when the vector grows,
    // because the client itself lives on the heap.
    TestClient& Join() {
        clients.push_back(std::make_unique<TestClient>());
        TestClient& client = *clients.back();
        EXPECT_TRUE(client.Connect(Tcp(server.Port())));
        size_t expected = server.connected.size() + 1;
        EXPECT_TRUE(
            PumpUntil([&] { return client.connects == 1 && server.connected.size() == expected; },
                      [&] { UpdateAll(server, clients); }));
        return client;
    }
    // Runs a fixed number of polls, for checks that something does not happen and so gives no
    // condition to wait for.
    void Pump(int polls = 20) {
        PumpFor(polls, [&] { UpdateAll(server, clients); });
    }

    TestServer server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

} // namespace

TEST_F(Endpoints, ClientsTakeTheLowestFreeIdAndAreDroppedWithOneNotification) {
    Join();
    Join();
    Join();
    EXPECT_EQ(server.connected, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(server.GetClientCount(), 3);
    // Ids start at 1, so the client at index 1 holds id 2.
    clients[1]->Stop();
    ASSERT_TRUE(PumpUntil([&] { return server.disconnected.size() == 1; },
                          [&] { UpdateAll(server, clients); }));
    // Keeps polling after the first notification to give a second one time to appear.
    Pump();
    EXPECT_EQ(server.disconnected, (std::vector<int>{2}));
    EXPECT_EQ(server.GetClientCount(), 2);
    EXPECT_STREQ(server.DescribeClient(2).GetText(), "Non-Client ID");
    Join();
    // Ids 1 and 3 are still taken, so the newcomer fills the gap at 2 instead of getting 4.
    EXPECT_EQ(server.connected.back(), 2);
}

TEST_F(Endpoints, MessagesCarryTheirSenderBothWays) {
    Join();
    Join();
    ASSERT_TRUE(clients[1]->Send(BlobMessage({7, 7})));
    EXPECT_FALSE(clients[1]->Send(BlobMessage({7}), 2)); // only to the host
    const std::array<int, 2> both = {1, 2};
    ASSERT_TRUE(server.Send(BlobMessage({9}), both));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return server.received.size() == 1 && clients[0]->received.size() == 1 &&
                   clients[1]->received.size() == 1;
        },
        [&] { UpdateAll(server, clients); }));
    // The sender is seen from the receiver's side: the server gets the client's id 2, while the
    // client gets the fixed host id.
    EXPECT_EQ(server.received[0], (std::pair<int, Bytes>{2, {7, 7}}));
    EXPECT_EQ(clients[0]->received[0], (std::pair<int, Bytes>{NetMessage::kHostId, {9}}));
}

TEST_F(Endpoints, SendingToAnIdListFailsForAMissingClientAndIdZeroSendsNothing) {
    Join();
    const std::array<int, 2> withMissing = {1, 5};
    // One missing id is enough for the call to report failure, even though client 1 is present.
    EXPECT_FALSE(server.Send(BlobMessage({1}), withMissing));
    // Id 0 is reported as success although no client has it, whereas -3 and 32 lie outside the
    // client ids 1 to 31 and fail.
    EXPECT_TRUE(server.SendToClient(BlobMessage({1}), 0));
    EXPECT_FALSE(server.SendToClient(BlobMessage({1}), -3));
    EXPECT_FALSE(server.SendToClient(BlobMessage({1}), 32));
    EXPECT_NE(std::string(server.DescribeClient(1).GetText()).find("Connection (1, Connected to"),
              std::string::npos);
}

TEST_F(Endpoints, The32ndClientIsRefused) {
    for (int index = 0; index < 31; ++index)
        Join();
    ASSERT_EQ(server.GetClientCount(), 31);
    clients.push_back(std::make_unique<TestClient>());
    TestClient& extra = *clients.back();
    // Connect still succeeds, since the server can turn the client away only after the stream has
    // been accepted.
    ASSERT_TRUE(extra.Connect(Tcp(server.Port())));
    // Depending on timing the client may see the refusal as a lost connection or as a failed
    // connect, so either one counts, but only one of them.
    EXPECT_TRUE(PumpUntil([&] { return extra.disconnects + extra.failures == 1; },
                          [&] { UpdateAll(server, clients); }));
    EXPECT_EQ(server.GetClientCount(), 31);
    EXPECT_EQ(server.connected.size(), 31u);
    EXPECT_TRUE(LogContains("ServerEndpoint: no free client slot"));
}

TEST_F(Endpoints, TheMaximumOfTheOwnerCapsTheSlots) {
    server.maxClients = 1;
    Join();
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(clients.back()->Connect(Tcp(server.Port())));
    // The single slot is taken by the first client, so the second is let in at the socket level
    // and then disconnected.
    EXPECT_TRUE(PumpUntil([&] { return clients.back()->disconnects == 1; },
                          [&] { UpdateAll(server, clients); }));
    EXPECT_EQ(server.GetClientCount(), 1);
}

TEST_F(Endpoints, AClientThatStopsTalkingTimesOutOnTheFakeClock) {
    uint16_t port = server.Port();
    // Opens the stream but never sends a byte, so nothing renews its time limit on the server.
    RawSocket silent = RawSocket::Connected(port);
    ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 1; }, [&] { server.Update(); }));
    // Exactly 300 seconds of silence are still allowed; the one second added below makes 301 and
    // drops the client. Only the fake clock moves, so the test does not really wait.
    gFakeSeconds += 300;
    PumpFor(5, [&] { server.Update(); });
    EXPECT_EQ(server.GetClientCount(), 1);
    gFakeSeconds += 1;
    server.Update();
    EXPECT_EQ(server.GetClientCount(), 0);
    EXPECT_EQ(server.disconnected, (std::vector<int>{1}));
}

TEST_F(Endpoints, AConnectToNothingReportsAFailure) {
    // Filled in by a listener that closes at the end of its block, which leaves a port number
    // where nothing listens.
    uint16_t port = 0;
    { RawSocket closed = RawSocket::Listener(port); }
    TestClient client;
    // A refused connect may fail at once inside Connect or be noticed only in a later Update. Both
    // are accepted, and both must leave the client inactive.
    if (client.Connect(Tcp(port))) {
        EXPECT_TRUE(PumpUntil([&] { return client.failures == 1; }, [&] { client.Update(); }));
    }
    EXPECT_FALSE(client.IsActive());
    EXPECT_FALSE(client.Connect(Udp(port))); // not the local kind
}

TEST_F(Endpoints, StopClosesEveryClientWithoutNotifications) {
    Join();
    Join();
    server.Stop();
    EXPECT_FALSE(server.IsActive());
    EXPECT_EQ(server.GetClientCount(), 0);
    EXPECT_TRUE(server.disconnected.empty());
    // The server gets no notification for disconnects it caused itself, but each client must still
    // notice that its stream was closed.
    EXPECT_TRUE(
        PumpUntil([&] { return clients[0]->disconnects == 1 && clients[1]->disconnects == 1; },
                  [&] { UpdateAll(server, clients); }));
}

TEST_F(Endpoints, TakeOverMovesTheClientsAndTheListener) {
    Join();
    // Never started on its own, so its being active further down comes entirely from what it took
    // over.
    TestServer successor;
    successor.TakeOver(server);
    EXPECT_EQ(successor.connected, (std::vector<int>{1}));
    EXPECT_EQ(server.GetClientCount(), 0);
    EXPECT_TRUE(successor.IsActive());
    ASSERT_TRUE(clients[0]->Send(BlobMessage({4})));
    // The old server is no longer updated, so the message can arrive only through the stream that
    // was moved.
    EXPECT_TRUE(PumpUntil([&] { return successor.received.size() == 1; },
                          [&] {
                              successor.Update();
                              clients[0]->Update();
                          }));
}

namespace {

// Starts a server and one client, both built with the flag that turns data ports on. As the first
// to join, the client has id 1, which the tests use directly.
class DataPorts : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_TRUE(server.Start());
        clients.push_back(std::make_unique<TestClient>(true));
        ASSERT_TRUE(clients[0]->Connect(Tcp(server.Port())));
        ASSERT_TRUE(PumpUntil([&] { return clients[0]->connects == 1; },
                              [&] { UpdateAll(server, clients); }));
    }

    TestServer server{true};
    std::vector<std::unique_ptr<TestClient>> clients;
};

} // namespace

TEST_F(DataPorts, UnreliableMessagesReachTheClientsDataPort) {
    ASSERT_NE(clients[0]->GetDataPort(), nullptr);
    // The host takes the port from message 1; until then unreliable sends use the stream.
    ASSERT_TRUE(PumpUntil([&] { return server.HasClientDataPort(1); },
                          [&] { UpdateAll(server, clients); }));
    const std::array<int, 1> first = {1};
    ASSERT_TRUE(server.SendUnreliable(BlobMessage({3, 3, 3}), first));
    ASSERT_TRUE(PumpUntil([&] { return clients[0]->received.size() == 1; },
                          [&] { UpdateAll(server, clients); }));
    EXPECT_EQ(clients[0]->received[0].second, (Bytes{3, 3, 3}));
}

TEST_F(DataPorts, DatagramsFromAnyOtherMachineAreDropped) {
    uint16_t port = 0;
    RawSocket stranger = RawSocket::Datagram(port, "127.0.0.2");
    Bytes datagram = {0xC0, 0xDE, 0xF1, 0x11, 0x42, 5, 0, 0xB9, 0x0B, 1, 0, 6};
    uint16_t dataPort = clients[0]->GetDataPort()->GetSocket()->GetAddress().GetPort();
    platform::net::SendTo(stranger.Handle(), datagram.data(), datagram.size(),
                          RawSocket::Endpoint(dataPort));
    PumpFor(30, [&] { UpdateAll(server, clients); });
    EXPECT_TRUE(clients[0]->received.empty());
}

TEST_F(DataPorts, TheDataPortIsTakenOnlyOnTheClientsOwnAddress) {
    // Each refused call has one thing wrong: another host, a TCP address, then an id without a
    // client. The last call has all three right and is accepted.
    EXPECT_FALSE(server.SetClientDataPort(1, Udp(4000, "127.0.0.2")));
    EXPECT_FALSE(server.SetClientDataPort(1, Tcp(4000)));
    EXPECT_FALSE(server.SetClientDataPort(2, Udp(4000)));
    EXPECT_TRUE(server.SetClientDataPort(1, Udp(4000)));
}

TEST_F(DataPorts, AForeignDataPortInMessageOneIsRefusedWithALogLine) {
    ASSERT_TRUE(clients[0]->Send(DataPortMessage(Udp(4000, "127.0.0.9"))));
    PumpFor(30, [&] { UpdateAll(server, clients); });
    EXPECT_TRUE(LogContains("ServerEndpoint: refused the data port"));
}

// Uses the plain NetTest fixture because DataPorts would already have connected a client, and here
// the port must be occupied and set before Connect.
TEST_F(NetTest, AClientWithoutADataPortLogsOnceAndStillJoins) {
    TestServer server(true);
    ASSERT_TRUE(server.Start());
    uint16_t taken = 0;
    RawSocket occupant(platform::net::OpenDatagram()); // bound without address reuse
    platform::net::Bind(occupant.Handle(), RawSocket::Endpoint(0));
    platform::net::Endpoint bound;
    platform::net::GetSockName(occupant.Handle(), bound);
    taken = bound.port;
    std::vector<std::unique_ptr<TestClient>> clients;
    clients.push_back(std::make_unique<TestClient>(true));
    // Asks for the very port the occupant holds, so opening the data port has to fail.
    clients[0]->SetDataPortNumber(taken);
    ASSERT_TRUE(clients[0]->Connect(Tcp(server.Port())));
    ASSERT_TRUE(
        PumpUntil([&] { return clients[0]->connects == 1; }, [&] { UpdateAll(server, clients); }));
    EXPECT_EQ(clients[0]->GetDataPort(), nullptr);
    int lines = 0;
    for (const std::string& line : LogLines())
        lines += line == "Client: Unable to create an unreliable data port, defaulting to reliable "
                         "mode\n";
    // Whole lines are compared, newline included, so a message repeated on later updates would
    // raise the count above 1.
    EXPECT_EQ(lines, 1);
    const std::array<int, 1> first = {1};
    ASSERT_TRUE(server.SendUnreliable(BlobMessage({8}), first));
    // The server still accepts the unreliable send; without a data port the message travels over
    // the stream.
    EXPECT_TRUE(PumpUntil([&] { return clients[0]->received.size() == 1; },
                          [&] { UpdateAll(server, clients); }));
}

TEST_F(Endpoints, MessagesTakenInByAServiceWaitForTheNextUpdate) {
    TestClient& client = Join();
    ASSERT_TRUE(client.Send(BlobMessage({1})));
    ASSERT_TRUE(client.Send(BlobMessage({2})));
    Connection* stream = server.GetClientConnection(1);
    ASSERT_TRUE(PumpUntil([&] { return stream->GetReceivedCount() == 2; },
                          [&] {
                              client.Update();
                              // ServiceClients queues what has arrived without delivering it,
                              // which is why the received count can reach 2 while the server's
                              // record stays empty.
                              server.ServiceClients();
                          }));
    EXPECT_TRUE(server.received.empty());
    ASSERT_TRUE(server.SendToClient(BlobMessage({3}), 1));
    ASSERT_TRUE(PumpUntil([&] { return client.GetStream()->GetReceivedCount() == 1; },
                          [&] {
                              server.ServiceClients();
                              client.Service();
                          }));
    EXPECT_TRUE(client.received.empty());
    // One Update on each side delivers everything that was queued, in the order it was sent.
    server.Update();
    client.Update();
    EXPECT_EQ(server.received, (std::vector<std::pair<int, Bytes>>{{1, {1}}, {1, {2}}}));
    EXPECT_EQ(client.received, (std::vector<std::pair<int, Bytes>>{{NetMessage::kHostId, {3}}}));
}
