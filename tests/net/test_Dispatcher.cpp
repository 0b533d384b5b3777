/*
 * Checks how a MessageDispatcher turns frames from a connection into typed messages for its
 * endpoint. A raw peer socket writes hand-built frames into a real TCP connection; Process takes
 * them in, uses the factory registered for the type and hands the result to OnMessage, which
 * records it. Taking in and delivering are separate steps: Process with false only queues frames,
 * while Update passes true and delivers them. Tests therefore wait for a known number of queued
 * frames before they call Update.
 */
#include "net/Connection.h"
#include "net/MessageDispatcher.h"
#include "net/Socket.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace nettest;
using Bytes = std::vector<uint8_t>;

namespace {

// Behaves just like BlobMessage::Create but is a different function, which is enough for the
// dispatcher to see a conflicting registration.
std::unique_ptr<NetMessage> OtherBlobFactory(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                             CommBuffer& buffer) {
    return BlobMessage::Create(channel, std::move(sender), buffer);
}

// An endpoint over one stream connection that records what it is handed.
class RecordingEndpoint : public MessageDispatcher {
public:
    void Stop() override { stopped = true; }
    void Update() override { Process(connection.get(), true); }
    bool IsActive() const override { return !stopped; }
    void OnMessage(NetMessage& message) override {
        auto* blob = dynamic_cast<BlobMessage*>(&message);
        // A message that is not a blob is recorded as an empty byte list, so it still counts as a
        // delivery.
        received.push_back(blob ? blob->Bytes() : Bytes{});
        senders.push_back(message.GetSenderId());
        // Makes the endpoint inactive in the middle of a delivery run, while a further message may
        // still be queued.
        if (stopOnDelivery)
            stopped = true;
    }

    std::unique_ptr<Connection> connection;
    std::vector<Bytes> received;
    std::vector<int> senders;
    bool stopped = false;
    bool stopOnDelivery = false;
};

class Dispatcher : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The listener has to come first: it fills in the port that the connection on the next
        // line dials.
        listening = RawSocket::Listener(port);
        endpoint.connection = std::make_unique<Connection>(Tcp(port), 6);
        peer = listening.AcceptWithin();
        ASSERT_TRUE(peer.IsOpen());
    }
    // The frame of a blob message of the given type.
    static Bytes Frame(uint16_t type, Bytes body) {
        // The frame length covers the type (2 bytes), the byte count (2) and the body, hence the
        // 4. A body of {2, 2} gives length 6 and count 2. Only the low byte of each size is
        // written, so a body may have at most 251 bytes.
        Bytes frame = {0x42,
                       static_cast<uint8_t>(body.size() + 4),
                       0,
                       static_cast<uint8_t>(type),
                       static_cast<uint8_t>(type >> 8),
                       static_cast<uint8_t>(body.size()),
                       0};
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }
    void WaitForRecords(size_t count) {
        // The result of PumpUntil is not checked here, so a timeout shows up only in the
        // expectations that follow.
        PumpUntil([&] { return endpoint.connection->GetReceivedCount() >= count; },
                  [&] { endpoint.Process(endpoint.connection.get(), false); });
    }

    uint16_t port = 0;
    RawSocket listening;
    RawSocket peer;
    RecordingEndpoint endpoint;
};

} // namespace

TEST_F(Dispatcher, MessagesWaitingFromAServiceAreDeliveredAtTheNextUpdateInOrder) {
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    Bytes stream = Frame(BlobMessage::kType, {1});
    Bytes second = Frame(BlobMessage::kType, {2, 2});
    stream.insert(stream.end(), second.begin(), second.end());
    // Both frames leave in one send, so the receiving side has to find the boundary between them
    // itself.
    peer.SendAll(stream);
    WaitForRecords(2);
    EXPECT_TRUE(endpoint.received.empty());
    endpoint.Update();
    EXPECT_EQ(endpoint.received, (std::vector<Bytes>{{1}, {2, 2}}));
    EXPECT_EQ(endpoint.senders, (std::vector<int>{6, 6})); // the channel names the sender
}

TEST_F(Dispatcher, AnUnregisteredTypeIsDroppedWithALogLine) {
    peer.SendAll(Frame(4444, {1}));
    WaitForRecords(1);
    endpoint.Update();
    EXPECT_TRUE(endpoint.received.empty());
    // The unknown message is taken off the queue as well, so it cannot block the ones behind it.
    EXPECT_EQ(endpoint.connection->GetReceivedCount(), 0u);
    EXPECT_TRUE(LogContains("dropped a message of unknown type 4444"));
}

TEST_F(Dispatcher, RegisteringTheSameFactoryTwiceKeepsIt) {
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    peer.SendAll(Frame(BlobMessage::kType, {5}));
    WaitForRecords(1);
    endpoint.Update();
    EXPECT_EQ(endpoint.received, (std::vector<Bytes>{{5}}));
}

TEST_F(Dispatcher, ASecondDifferentFactoryLeavesNeitherInUse) {
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    endpoint.Register(BlobMessage::kType, OtherBlobFactory);
    // The conflict is lasting: registering the first factory again does not bring it back into
    // use.
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    peer.SendAll(Frame(BlobMessage::kType, {5}));
    WaitForRecords(1);
    endpoint.Update();
    EXPECT_TRUE(endpoint.received.empty());
}

TEST_F(Dispatcher, AMalformedMessageIsDroppedWithALogLine) {
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    // The frame itself is whole: its length 5 covers two type bytes (0x0BB9 is 3001), two count
    // bytes and one data byte. Only the count inside the message is wrong, so the fault shows when
    // the message is read and not while framing.
    peer.SendAll({0x42, 5, 0, 0xB9, 0x0B, 9, 0, 1}); // claims 9 bytes, holds 1
    WaitForRecords(1);
    endpoint.Update();
    EXPECT_TRUE(endpoint.received.empty());
    EXPECT_TRUE(LogContains("dropped a malformed message of type 3001"));
}

TEST_F(Dispatcher, DeliveryStopsOnceTheEndpointIsNoLongerActive) {
    endpoint.Register(BlobMessage::kType, BlobMessage::Create);
    endpoint.stopOnDelivery = true;
    Bytes stream = Frame(BlobMessage::kType, {1});
    Bytes second = Frame(BlobMessage::kType, {2});
    stream.insert(stream.end(), second.begin(), second.end());
    peer.SendAll(stream);
    WaitForRecords(2);
    endpoint.Update();
    EXPECT_EQ(endpoint.received.size(), 1u);
    // The second message stays queued; going inactive stops delivery but does not discard what is
    // waiting.
    EXPECT_EQ(endpoint.connection->GetReceivedCount(), 1u);
}

TEST_F(Dispatcher, NothingIsProcessedOnAClosedConnection) {
    endpoint.connection->Close();
    endpoint.Process(endpoint.connection.get(), true);
    // A null connection is accepted in the same way as a closed one and delivers nothing.
    endpoint.Process(nullptr, true);
    EXPECT_TRUE(endpoint.received.empty());
}
