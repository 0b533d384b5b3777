/*
 * Drives the library's listener, streams and datagram sockets, mostly against raw sockets on the
 * same machine, so that the tests can send and see exact bytes. Poll does the work: it takes
 * arriving bytes into the receive ring, sends what waits, and notices time-outs, broken frames and
 * a closed peer. A test therefore pumps Poll until the result shows. Time is read from
 * gFakeSeconds, which the time-out tests move by hand.
 */
#include "net/TcpListener.h"
#include "net/TcpStream.h"
#include "net/UdpSocket.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

using namespace nettest;
using Bytes = std::vector<uint8_t>;

namespace {

// A library stream accepted from a library listener, with a raw socket at the other end.
class StreamPair : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Port 0 lets the system choose a free port, so the peer has to ask the listener for the
        // real one.
        listener = std::make_unique<TcpListener>(Tcp(0));
        ASSERT_TRUE(listener->IsValid());
        ASSERT_NE(listener->GetAddress().GetPort(), 0);
        peer = RawSocket::Connected(listener->GetAddress().GetPort());
        // Accept gives null while no connection is waiting, so it is asked again until one
        // arrives.
        ASSERT_TRUE(PumpUntil([&] { return stream != nullptr; },
                              [&] { stream = listener->Accept(1024, 1024); }));
        ASSERT_TRUE(stream->IsValid());
        ASSERT_EQ(stream->GetState(), Socket::kConnected);
    }

    // What the raw peer receives within a few polls of the stream.
    Bytes PeerReceives(size_t count) {
        Bytes received;
        // If the bytes never come, this returns what did arrive, and the caller's comparison fails
        // and shows it.
        PumpUntil([&] { return received.size() >= count; },
                  [&] {
                      stream->Poll();
                      peer.ReceiveInto(received);
                  });
        return received;
    }

    std::unique_ptr<TcpListener> listener;
    RawSocket peer;
    std::unique_ptr<TcpStream> stream;
};

} // namespace

TEST_F(StreamPair, AFrameLeavesByteForByte) {
    const uint8_t body[] = {0xEB, 0x03};
    ASSERT_TRUE(stream->SendFrame(frame::kMessageWithLength, 2, body));
    EXPECT_EQ(stream->GetError(), Socket::kOk);
    // The length 2 follows 0x42 with its low byte first, and then the body unchanged.
    EXPECT_EQ(PeerReceives(5), (Bytes{0x42, 0x02, 0x00, 0xEB, 0x03}));
}

TEST_F(StreamPair, ArrivingFramesAreCountedAndKeepAlivesRemoved) {
    // One message of three bytes, with a keep-alive 0x20 on either side of it.
    peer.SendAll({0x20, 0x42, 0x03, 0x00, 'x', 'y', 'z', 0x20});
    ASSERT_TRUE(
        PumpUntil([&] { return stream->GetReceiveRing().HasFrame(); }, [&] { stream->Poll(); }));
    // The first frame is the message, so the 0x20 that came before it is no longer in the ring.
    frame::View view = stream->GetReceiveRing().FirstFrame();
    ASSERT_TRUE(view.IsMessage());
    // contentOffset counts from the frame's first byte; here it steps over 0x42 0x03 0x00.
    const uint8_t* bytes = stream->GetReceiveRing().FirstFrameBytes() + view.contentOffset;
    EXPECT_EQ(Bytes(bytes, bytes + view.contentLength), (Bytes{'x', 'y', 'z'}));
}

TEST_F(StreamPair, KeepAlivesGoOutEvery11SecondsAndSilenceCloses301SecondsOn) {
    const uint32_t start = gFakeSeconds;
    // One second short of the interval, nothing may go out.
    gFakeSeconds = start + 10;
    Bytes early;
    PumpFor(5, [&] {
        stream->Poll();
        peer.ReceiveInto(early);
    });
    EXPECT_TRUE(early.empty());
    gFakeSeconds = start + 11;
    EXPECT_EQ(PeerReceives(1), Bytes{0x20});
    // The interval counts from the last keep-alive, so the second is due at 22.
    gFakeSeconds = start + 22;
    EXPECT_EQ(PeerReceives(1), Bytes{0x20});
    // The peer stays silent: 301 s after the last byte it sent the stream closes, although
    // keep-alives kept going out.
    for (uint32_t now = start + 33; now < start + 301; now += 11) {
        gFakeSeconds = now;
        stream->Poll();
        ASSERT_EQ(stream->GetState(), Socket::kConnected) << now - start;
    }
    gFakeSeconds = start + 301;
    stream->Poll();
    EXPECT_EQ(stream->GetState(), Socket::kClosed);
    EXPECT_FALSE(stream->IsActive());
}

TEST_F(StreamPair, TrafficFromThePeerPostponesTheTimeOut) {
    const uint32_t start = gFakeSeconds;
    // One second before the time-out an empty message arrives and restarts the count, so the
    // stream now closes at 300 + 301 = 601.
    gFakeSeconds = start + 300;
    peer.SendAll({0x42, 0x00, 0x00});
    // The stream must read the message while the clock still shows 300; moving the clock first
    // would let the time-out strike.
    ASSERT_TRUE(
        PumpUntil([&] { return stream->GetReceiveRing().HasFrame(); }, [&] { stream->Poll(); }));
    gFakeSeconds = start + 600;
    stream->Poll();
    EXPECT_EQ(stream->GetState(), Socket::kConnected);
    gFakeSeconds = start + 601;
    stream->Poll();
    EXPECT_EQ(stream->GetState(), Socket::kClosed);
}

// The parameter is what the peer sends; each value must make the stream close.
class BrokenFrame : public StreamPair, public testing::WithParamInterface<Bytes> {};

TEST_P(BrokenFrame, ClosesTheStreamAtTheEndOfThatPoll) {
    peer.SendAll(GetParam());
    ASSERT_TRUE(
        PumpUntil([&] { return stream->GetState() == Socket::kClosed; }, [&] { stream->Poll(); }));
    // The ring is emptied too, even where a good frame came ahead of the bad byte.
    EXPECT_EQ(stream->GetReceiveRing().GetUsed(), 0u);
    Bytes rest;
    // ReceiveInto turns false once the peer sees the end of the stream, which shows that the
    // connection itself was closed and not just marked so.
    EXPECT_TRUE(PumpUntil([&] { return !peer.ReceiveInto(rest); }, [] {}));
}

// In 0x42 0x00 0x04 the length is 0x0400 = 1024, which with 3 header bytes exceeds the ring's
// 1024. In the last value 0x42 1 0 9 is a whole frame and the 0x08 after it is the fault.
INSTANTIATE_TEST_SUITE_P(Sockets, BrokenFrame,
                         testing::Values(Bytes{0x44}, Bytes{0x48}, Bytes{0x50}, Bytes{0x43, 0, 0},
                                         Bytes{0x02, 0, 0},
                                         Bytes{0x42, 0x00, 0x04},      // 1027 bytes: never fits
                                         Bytes{0x42, 1, 0, 9, 0x08})); // a good frame, then bad

TEST_F(StreamPair, ThePeerClosingClosesTheStream) {
    // Assigning an empty socket closes the peer's end.
    peer = RawSocket();
    EXPECT_TRUE(
        PumpUntil([&] { return stream->GetState() == Socket::kClosed; }, [&] { stream->Poll(); }));
}

TEST_F(StreamPair, RefusesAFrameWithoutRoomAndSendsOnAStreamOnly) {
    // With its 3 header bytes this body makes exactly 1024, all the room there is for sending. No
    // Poll comes between the two sends, so even one byte more is refused.
    Bytes body(1021, 1);
    EXPECT_TRUE(stream->SendFrame(frame::kMessageWithLength, 1021, body.data()));
    EXPECT_FALSE(stream->SendFrame(frame::kMessageWithLength, 1, body.data()));
    EXPECT_EQ(stream->GetError(), Socket::kNotReady);
    // The send side is still full, yet the error is the wrong kind of send: that is checked before
    // the room.
    EXPECT_FALSE(stream->SendFrameTo(Udp(9), frame::kMessageWithLength, 1, body.data()));
    EXPECT_EQ(stream->GetError(), Socket::kWrongSendKind);
}

TEST_F(NetTest, AConnectSucceedsOrIsRefused) {
    uint16_t port = 0;
    RawSocket listening = RawSocket::Listener(port);
    TcpStream accepted(Tcp(port), 1024, 1024);
    ASSERT_TRUE(accepted.IsValid());
    // Nobody accepts on the raw listener; the system completes the connect while it waits in the
    // queue.
    EXPECT_TRUE(PumpUntil([&] { return accepted.GetState() == Socket::kConnected; },
                          [&] { accepted.Poll(); }));
    EXPECT_EQ(accepted.GetAddress().GetType(), NetAddress::kTcp);

    listening = RawSocket(); // nothing listens there now
    TcpStream refused(Tcp(port), 1024, 1024);
    // The refusal may show up at once in the constructor or later in a poll, and both are allowed.
    // The last check holds either way.
    if (refused.IsValid()) {
        EXPECT_TRUE(PumpUntil([&] { return refused.GetState() == Socket::kConnectFailed; },
                              [&] { refused.Poll(); }));
    }
    EXPECT_FALSE(refused.IsActive());
}

TEST_F(NetTest, ADatagramCarriesTheMarkAndOneFrame) {
    uint16_t port = 0;
    RawSocket receiver = RawSocket::Datagram(port);
    UdpSocket socket(Udp(0), 1024, 1024);
    ASSERT_TRUE(socket.IsValid());
    const uint8_t body[] = {0xEB, 0x03};
    ASSERT_TRUE(socket.SendFrameTo(Udp(port), frame::kMessageWithLength, 2, body));
    uint8_t bytes[64];
    long length = -1;
    platform::net::Endpoint from;
    PumpUntil([&] { return length > 0; },
              [&] { length = platform::net::ReceiveFrom(receiver.Handle(), bytes, 64, from); });
    // The maximum keeps the range valid if nothing arrived and length is still negative; the
    // comparison then fails instead of reading outside the array. What is expected is the four
    // bytes of the mark and then the same frame as on a stream.
    EXPECT_EQ(Bytes(bytes, bytes + std::max(length, 0L)),
              (Bytes{0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x02, 0x00, 0xEB, 0x03}));
    EXPECT_EQ(from.port, socket.GetAddress().GetPort());
}

TEST_F(NetTest, ADatagramSocketRefusesUnusableDestinationsAndStreamSends) {
    UdpSocket socket(Udp(0), 1024, 1024);
    const uint8_t body[] = {1};
    // Port 0 is no destination, and it gives the same error as a TCP address.
    EXPECT_FALSE(socket.SendFrameTo(Udp(0), frame::kMessageWithLength, 1, body));
    EXPECT_EQ(socket.GetError(), Socket::kNotUdpDestination);
    EXPECT_FALSE(socket.SendFrameTo(Tcp(5), frame::kMessageWithLength, 1, body));
    EXPECT_EQ(socket.GetError(), Socket::kNotUdpDestination);
    EXPECT_FALSE(socket.SendFrame(frame::kMessageWithLength, 1, body));
    EXPECT_EQ(socket.GetError(), Socket::kWrongSendKind);
    // The mark takes 4 bytes and the frame header 3, so 1017 bytes of body are the most that fit
    // in 1024; this is 1018.
    Bytes tooBig(1024 - 7 + 1, 0);
    EXPECT_FALSE(socket.SendFrameTo(Udp(9), frame::kMessageWithLength,
                                    static_cast<uint16_t>(tooBig.size()), tooBig.data()));
    EXPECT_EQ(socket.GetError(), Socket::kNotReady);
}

TEST_F(NetTest, MalformedDatagramsAreDroppedWholeAndTheSendersStayInStep) {
    UdpSocket socket(Udp(0), 1024, 1024);
    uint16_t port = socket.GetAddress().GetPort();
    uint16_t first = 0;
    uint16_t second = 0;
    RawSocket honest = RawSocket::Datagram(first);
    RawSocket hostile = RawSocket::Datagram(second);
    // Sends raw bytes past the library, which would put the mark and a proper header in front.
    auto send = [&](RawSocket& from, const Bytes& bytes) {
        platform::net::SendTo(from.Handle(), bytes.data(), bytes.size(), RawSocket::Endpoint(port));
    };
    send(hostile, {0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x05, 0x00, 1});    // cut short
    send(hostile, {0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x00, 0x00, 0x42}); // a frame and a piece
    send(hostile, {0x42, 0x00, 0x00, 0x42, 0x00});                   // no mark
    send(hostile, {0xC0, 0xDE, 0xF1, 0x11, 0x20});                   // not a message
    // Sent last, so by the time this frame is in the ring the four before it have been judged and
    // counted.
    send(honest, {0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x01, 0x00, 'h'});
    ASSERT_TRUE(
        PumpUntil([&] { return socket.GetReceiveRing().HasFrame(); }, [&] { socket.Poll(); }));
    EXPECT_EQ(socket.GetDroppedCount(), 4u);
    EXPECT_TRUE(LogContains("UdpSocket: dropped a datagram"));
    EXPECT_EQ(socket.GetReceiveRing().GetFrameCount(), 1u);
    // A dropped datagram must leave no sender behind, or this would name the hostile port.
    EXPECT_EQ(socket.FirstFrameSender().GetPort(), first);
    // Removal goes through the socket and not the ring, so the senders move on together with the
    // frames.
    socket.RemoveFirstFrame();
    EXPECT_FALSE(socket.GetReceiveRing().HasFrame());
}

TEST_F(NetTest, ADatagramThatDoesNotFitWaitsForRoomInsteadOfBeingLost) {
    // Room for 16 bytes holds at most two of the 8-byte frames, so the third has to wait.
    UdpSocket socket(Udp(0), 16, 1024);
    uint16_t port = 0;
    RawSocket sender = RawSocket::Datagram(port);
    Bytes datagram = {0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x05, 0x00, 1, 2, 3, 4, 5}; // 8-byte frame
    for (int count = 0; count < 3; ++count)
        platform::net::SendTo(sender.Handle(), datagram.data(), datagram.size(),
                              RawSocket::Endpoint(socket.GetAddress().GetPort()));
    int taken = 0;
    PumpUntil([&] { return taken == 3; },
              [&] {
                  socket.Poll();
                  // Emptying the ring makes the room that the next Poll needs for the waiting
                  // datagram.
                  while (socket.GetReceiveRing().HasFrame()) {
                      EXPECT_EQ(socket.FirstFrameSender().GetPort(), port);
                      socket.RemoveFirstFrame();
                      ++taken;
                  }
              });
    EXPECT_EQ(taken, 3);
}

TEST_F(NetTest, ADatagramTheSystemRefusesIsDroppedRatherThanHoldingBackTheNext) {
    // The send size is large enough for the huge frame, so it is the system that refuses it and
    // not the check for room.
    UdpSocket socket(Udp(0), 1024, 65535);
    uint16_t port = 0;
    RawSocket receiver = RawSocket::Datagram(port);
    Bytes huge(65520, 1); // more than one IPv4 datagram carries
    EXPECT_FALSE(socket.CanEverHoldFrame(huge.size()));
    // The call still succeeds although the datagram is dropped. Nothing stays pending, so the next
    // one can go out.
    EXPECT_TRUE(socket.SendFrameTo(Udp(port), frame::kMessageWithLength,
                                   static_cast<uint16_t>(huge.size()), huge.data()));
    EXPECT_EQ(socket.GetPendingSendBytes(), 0u);
    EXPECT_TRUE(LogContains("UdpSocket: dropped a datagram of"));
    const uint8_t small[] = {1};
    EXPECT_TRUE(socket.SendFrameTo(Udp(port), frame::kMessageWithLength, 1, small));
}

TEST_F(StreamPair, ClosingTwiceClosesTheHandleOnce) {
    stream->Close();
    // The handle is given up on the first Close, so the second finds nothing to close. That
    // matters because the system may already have given the same number to another socket.
    EXPECT_EQ(stream->GetHandle(), platform::net::kNoSocket);
    EXPECT_EQ(stream->GetState(), Socket::kClosed);
    stream->Close();
    EXPECT_EQ(stream->GetState(), Socket::kClosed);
    EXPECT_FALSE(stream->SendFrame(frame::kMessageWithLength, 0, nullptr));
    EXPECT_EQ(stream->GetError(), Socket::kNotReady);
}

// A flood of connects that the host has not yet taken must not fill the listener's queue: a
// connect the system drops there waits out its retries (1, 3, 7, 15 s), and a real player's
// would be among them.
TEST_F(NetTest, AListenerHoldsABurstOfConnectsItHasNotYetTaken) {
    constexpr int kBurst = 300;
    std::ifstream limitFile("/proc/sys/net/core/somaxconn");
    int systemLimit = 0;
    // The system cuts a longer queue down to this value, so with less than 300 the test could not
    // pass. Without the file it runs anyway.
    if (limitFile >> systemLimit && systemLimit < kBurst)
        GTEST_SKIP() << "the system caps listen queues at " << systemLimit;
    TcpListener listener(Tcp(0));
    ASSERT_TRUE(listener.IsValid());
    std::vector<std::unique_ptr<TcpStream>> burst;
    for (int i = 0; i < kBurst; ++i) {
        // No Accept is called in this test, so all 300 connections have to fit in the listener's
        // queue.
        burst.push_back(std::make_unique<TcpStream>(listener.GetAddress(), 64, 64));
        ASSERT_TRUE(burst.back()->IsValid()) << i;
    }
    int connected = 0;
    PumpUntil([&] { return connected == kBurst; },
              [&] {
                  // Counted afresh on each pass, since every pass looks at all the streams again.
                  connected = 0;
                  for (auto& stream : burst) {
                      stream->Poll();
                      connected += stream->GetState() == Socket::kConnected ? 1 : 0;
                  }
              });
    EXPECT_EQ(connected, kBurst);
}
