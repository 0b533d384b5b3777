/*
 * Checks how a Connection moves messages between its queues and a socket, watched from a raw peer
 * on loopback. Send queues a message and Update does the socket work, so nearly every wait keeps
 * calling Update while the peer reads or writes plain bytes. The stream fixture supplies a
 * connection with its accepted peer, and Open must run first in each of its tests. The remaining
 * tests build their own connections to cover a pending connect, failed opens and datagrams.
 */
#include "net/Connection.h"
#include "net/Socket.h"
#include "net/TcpStream.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace nettest;
using Bytes = std::vector<uint8_t>;

namespace {

// A message that cannot be written.
class UnwritableMessage : public NetMessage {
public:
    UnwritableMessage() : NetMessage(77) {}
    bool WriteTo(CommBuffer&) const override { return false; }
};

// The bodies of the blob messages in the frames a raw peer received, in order.
std::vector<Bytes> BlobsIn(const Bytes& stream) {
    // Walks the stream frame by frame: 0x42, a 16-bit little-endian length, then the body. A lone
    // 0x20 is a frame of one byte and is skipped.
    std::vector<Bytes> blobs;
    size_t at = 0;
    while (at + 3 <= stream.size()) {
        size_t length = stream[at + 1] | stream[at + 2] << 8;
        if (stream[at] == 0x20) {
            ++at;
            continue;
        }
        // The last frame hasn't fully arrived. Stopping here lets callers parse the same growing
        // stream again from its start after each receive.
        if (at + 3 + length > stream.size())
            break;
        CommBuffer buffer;
        buffer.Assign(stream.data() + at + 3, static_cast<uint16_t>(length), false);
        BlobMessage message(1, nullptr, buffer);
        blobs.push_back(message.Bytes());
        at += 3 + length;
    }
    return blobs;
}

class StreamConnection : public NetTest {
protected:
    // A connection to a raw listener, whose accepted end is `peer`.
    void Open(size_t ringSize = Connection::kDefaultRingSize) {
        // The listener must exist before the connection is made, since its port is known only then
        // and the connect needs someone to accept it.
        listening = RawSocket::Listener(port);
        connection = std::make_unique<Connection>(Tcp(port), 9, ringSize, ringSize);
        ASSERT_TRUE(connection->IsOpen());
        peer = listening.AcceptWithin();
        ASSERT_TRUE(peer.IsOpen());
    }
    // Updates the connection and collects raw bytes until at least `frames` blobs are complete. On
    // a timeout it returns what came, and the caller's comparison fails.
    Bytes PeerReceives(size_t frames) {
        Bytes received;
        PumpUntil([&] { return BlobsIn(received).size() >= frames; },
                  [&] {
                      connection->Update();
                      peer.ReceiveInto(received);
                  });
        return received;
    }

    uint16_t port = 0;
    RawSocket listening;
    RawSocket peer;
    std::unique_ptr<Connection> connection;
};

} // namespace

TEST_F(StreamConnection, MessagesReachTheSocketInOrderAsFrames) {
    Open();
    ASSERT_TRUE(connection->Send(BlobMessage({1, 2})));
    ASSERT_TRUE(connection->Send(BlobMessage({3})));
    // No Update has run yet, so both messages are still queued.
    EXPECT_EQ(connection->GetPendingCount(), 2u);
    Bytes received = PeerReceives(2);
    // The first frame's length 6 is 2 bytes of type, 2 of block length and 2 of data; the second
    // has one data byte less, so 5.
    EXPECT_EQ(received,
              (Bytes{0x42, 6, 0, 0xB9, 0x0B, 2, 0, 1, 2, 0x42, 5, 0, 0xB9, 0x0B, 1, 0, 3}));
}

TEST_F(StreamConnection, AFullSendRingHoldsBackTheRestWithoutLosingAny) {
    Open(32);
    std::vector<Bytes> sent;
    for (uint8_t index = 0; index < 20; ++index) {
        // Each block gets its own seed, so the final comparison catches a swapped or repeated
        // message as well as a lost one.
        sent.push_back(Pattern(20, index));
        ASSERT_TRUE(connection->Send(BlobMessage(sent.back())));
    }
    connection->Update();
    EXPECT_GT(connection->GetPendingCount(), 0u); // one 27-byte frame fits a 32-byte ring
    EXPECT_EQ(BlobsIn(PeerReceives(20)), sent);
}

TEST_F(StreamConnection, FramesFromThePeerBecomeRecordsOnTheConnectionsChannel) {
    Open();
    // A frame with a one-byte blob, a lone 0x20 that must yield no record, then a frame holding
    // only a type.
    peer.SendAll({0x42, 5, 0, 0xB9, 0x0B, 1, 0, 42, 0x20, 0x42, 2, 0, 0xB9, 0x0B});
    std::vector<std::unique_ptr<Connection::Record>> records;
    PumpUntil([&] { return records.size() == 2; },
              [&] {
                  connection->Update();
                  while (auto record = connection->Receive())
                      records.push_back(std::move(record));
              });
    ASSERT_EQ(records.size(), 2u);
    // 9 is the channel Open gave the connection. Stream records carry no sender address, since
    // there is only one peer.
    EXPECT_EQ(records[0]->channel, 9);
    EXPECT_EQ(records[0]->sender, nullptr);
    EXPECT_EQ(BufferBytes(records[0]->buffer), (Bytes{0xB9, 0x0B, 1, 0, 42}));
    EXPECT_EQ(BufferBytes(records[1]->buffer), (Bytes{0xB9, 0x0B}));
}

TEST_F(StreamConnection, InputNotAllowedTakesNothing) {
    Open();
    connection->SetInputAllowed(false);
    peer.SendAll({0x42, 2, 0, 0xB9, 0x0B});
    // There is no event to wait for when nothing should happen, so a fixed number of updates gives
    // the bytes time to arrive.
    PumpFor(30, [&] { connection->Update(); });
    EXPECT_EQ(connection->GetReceivedCount(), 0u);
    // The frame must not even reach the receive ring, which shows that the socket wasn't read, not
    // just that the record was held back.
    EXPECT_FALSE(connection->GetSocket()->GetReceiveRing().HasFrame());
}

TEST_F(StreamConnection, RefusesAMessageThatCanNeverFitTheSendRing) {
    Open(64);
    // 58 data bytes make a frame of 65, one more than the ring can ever hold, so waiting for it to
    // drain wouldn't help. The 57-byte blob below fills it exactly.
    EXPECT_FALSE(connection->Send(BlobMessage(Pattern(58))));
    EXPECT_EQ(connection->GetError(), Connection::kNoRoom);
    EXPECT_TRUE(LogContains("can never fit the send buffer"));
    EXPECT_TRUE(connection->Send(BlobMessage(Pattern(57)))); // 3 + 2 + 2 + 57 = 64
    EXPECT_EQ(connection->GetPendingCount(), 1u);
}

TEST_F(StreamConnection, SendFailsWithNotOpenOnceTheSocketHasClosed) {
    Open();
    // Replacing the peer closes its socket; the connection notices only while it is being updated.
    peer = RawSocket();
    ASSERT_TRUE(PumpUntil([&] { return connection->GetSocket()->GetState() == Socket::kClosed; },
                          [&] { connection->Update(); }));
    EXPECT_FALSE(connection->Send(BlobMessage({1})));
    EXPECT_EQ(connection->GetError(), Connection::kNotOpen);
    // Closing explicitly must give the same error as the close by the peer above.
    connection->Close();
    EXPECT_FALSE(connection->Send(BlobMessage({1})));
    EXPECT_EQ(connection->GetError(), Connection::kNotOpen);
}

TEST_F(StreamConnection, AnUnwritableMessageIsLoggedAndRefused) {
    Open();
    EXPECT_FALSE(connection->Send(UnwritableMessage()));
    EXPECT_EQ(connection->GetError(), Connection::kNoMessage);
    EXPECT_TRUE(LogContains("Connection::Send: Unable to convert message to CommBuffer"));
}

TEST_F(StreamConnection, PrintsWhatItIsConnectedTo) {
    Open();
    connection->SetOutputAllowed(false);
    std::string text = connection->ToString().GetText();
    EXPECT_NE(text.find("Connection (9"), std::string::npos) << text;
    EXPECT_NE(text.find("TCP/IP address of 127.0.0.1 Port"), std::string::npos) << text;
    EXPECT_NE(text.find(", [No Output Allowed]"), std::string::npos) << text;
    // A connection given only a channel has no socket to describe.
    EXPECT_STREQ(Connection(1).ToString().GetText(), "Uninitialized Connection Object");
}

TEST_F(NetTest, MessagesQueuedWhileConnectingGoOutInOrderOnceConnected) {
    // A listener whose accept queue is full leaves the next connect pending.
    uint16_t port = 0;
    RawSocket listening = RawSocket::Listener(port);
    // Listening again with a backlog of 0 shrinks the queue, and the filler then takes the place
    // in it.
    platform::net::Listen(listening.Handle(), 0);
    RawSocket filler = RawSocket::Connected(port);
    Connection connection(Tcp(port), 4);
    ASSERT_TRUE(connection.IsOpen());
    for (uint8_t index = 0; index < 3; ++index)
        ASSERT_TRUE(connection.Send(BlobMessage({index})));
    PumpFor(20, [&] { connection.Update(); });
    // Confirms the setup worked: if the connect had already completed, the test would prove
    // nothing about messages queued before it.
    ASSERT_EQ(connection.GetSocket()->GetState(), Socket::kConnecting);
    EXPECT_EQ(connection.GetPendingCount(), 3u);
    // The filler connected first, so it is accepted first. That frees the queue for the pending
    // connect, whose end is the second one accepted.
    RawSocket first = listening.AcceptWithin();
    RawSocket peer = listening.AcceptWithin();
    ASSERT_TRUE(peer.IsOpen());
    Bytes received;
    PumpUntil([&] { return BlobsIn(received).size() >= 3; },
              [&] {
                  connection.Update();
                  peer.ReceiveInto(received);
              });
    EXPECT_EQ(BlobsIn(received), (std::vector<Bytes>{{0}, {1}, {2}}));
}

TEST_F(NetTest, OpeningWithAnUninitialisedAddressLeavesItUnopened) {
    Connection connection(NetAddress(), 1);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetError(), Connection::kWrongAddressType);
    EXPECT_FALSE(connection.Send(BlobMessage({1})));
    EXPECT_EQ(connection.GetError(), Connection::kNotOpen);
    // A TCP address is of the wrong kind for a datagram socket and gives the same error as an
    // address without a type.
    EXPECT_FALSE(connection.OpenDatagram(Tcp(1)));
    EXPECT_EQ(connection.GetError(), Connection::kWrongAddressType);
}

TEST_F(NetTest, AConnectionOnAnInvalidSocketReleasesIt) {
    auto invalid = std::make_unique<TcpStream>(platform::net::kNoSocket, 1024, 1024);
    ASSERT_FALSE(invalid->IsValid());
    // The connection takes ownership, finds the socket invalid and drops it, so GetSocket returns
    // null afterwards.
    Connection connection(std::move(invalid), 3);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetSocket(), nullptr);
    EXPECT_EQ(connection.GetError(), Connection::kOpenFailed);
}

TEST_F(NetTest, ADatagramConnectionSendsOnlyWithAnAddressEachToItsOwn) {
    uint16_t firstPort = 0;
    uint16_t secondPort = 0;
    RawSocket first = RawSocket::Datagram(firstPort);
    RawSocket second = RawSocket::Datagram(secondPort);
    Connection connection(Udp(0), Connection::kModeSendOnly);
    ASSERT_TRUE(connection.IsOpen());
    // A plain Send names no destination, and this datagram connection has none to fall back on.
    EXPECT_FALSE(connection.Send(BlobMessage({1})));
    EXPECT_EQ(connection.GetError(), Connection::kNotAllowed);
    // Both messages are queued before the first Update, so each must keep its own address until it
    // is sent.
    ASSERT_TRUE(connection.SendTo(Udp(firstPort), BlobMessage({1})));
    ASSERT_TRUE(connection.SendTo(Udp(secondPort), BlobMessage({2})));
    auto receive = [&](RawSocket& socket) {
        uint8_t bytes[64];
        long length = -1;
        platform::net::Endpoint from;
        PumpUntil([&] { return length > 0; },
                  [&] {
                      connection.Update();
                      length = platform::net::ReceiveFrom(socket.Handle(), bytes, 64, from);
                  });
        // After a timeout `length` can still be -1; the clamp then gives an empty result instead
        // of an end before the beginning.
        return Bytes(bytes, bytes + std::max(length, 0L));
    };
    // A datagram starts with four fixed bytes, followed by the same frame a stream would carry.
    EXPECT_EQ(receive(first), (Bytes{0xC0, 0xDE, 0xF1, 0x11, 0x42, 5, 0, 0xB9, 0x0B, 1, 0, 1}));
    EXPECT_EQ(receive(second), (Bytes{0xC0, 0xDE, 0xF1, 0x11, 0x42, 5, 0, 0xB9, 0x0B, 1, 0, 2}));
}

TEST_F(NetTest, ADatagramConnectionTagsRecordsWithTheirSenderAndFilters) {
    Connection withSender(Udp(0), Connection::kModeWithSender);
    Connection filtering(Udp(0), 7);
    filtering.SetFilter(Udp(0, "127.0.0.2"));
    uint16_t port = 0;
    RawSocket sender = RawSocket::Datagram(port);
    Bytes datagram = {0xC0, 0xDE, 0xF1, 0x11, 0x42, 2, 0, 0xB9, 0x0B};
    // Both connections are sent the same bytes. The first one's record shows that the datagram is
    // well formed, so the second one's empty queue comes from its filter.
    for (Connection* connection : {&withSender, &filtering})
        platform::net::SendTo(sender.Handle(), datagram.data(), datagram.size(),
                              RawSocket::Endpoint(connection->GetSocket()->GetAddress().GetPort()));
    std::unique_ptr<Connection::Record> record;
    PumpUntil([&] { return record != nullptr; },
              [&] {
                  withSender.Update();
                  record = withSender.Receive();
              });
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->channel, Connection::kModeWithSender);
    ASSERT_NE(record->sender, nullptr);
    EXPECT_EQ(record->sender->GetPort(), port);
    PumpFor(30, [&] { filtering.Update(); });
    EXPECT_EQ(filtering.GetReceivedCount(), 0u); // 127.0.0.1 is not 127.0.0.2
}
