/*
 * Checks the limit on what a connection queues for its peer, with a raw socket as that peer. Send
 * adds to the queue and Update moves it towards the peer. Against a peer that does not read, the
 * queue grows until a Send is refused and the connection closes; against one that reads, far more
 * than the limit gets through.
 */
#include "net/Connection.h"
#include "net/Socket.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nettest;

namespace {

// A peer that never reads: the kernel's buffers fill, then the connection's own queue, which
// stops at its limit with a log line, closes, and lets go of everything it held.
TEST_F(NetTest, APeerThatDoesNotReadIsClosedAtTheLimitAndItsQueueFreed) {
    uint16_t port = 0;
    RawSocket listening = RawSocket::Listener(port);
    Connection connection(Tcp(port), 9, 1024, 1024);
    // The connection is open before the peer is accepted, because the system completes the connect
    // for a listening socket by itself.
    ASSERT_TRUE(connection.IsOpen());
    RawSocket peer = listening.AcceptWithin();
    ASSERT_TRUE(peer.IsOpen());
    constexpr size_t kLimit = 64 * 1024;
    connection.SetPendingLimit(kLimit);
    const BlobMessage message(Pattern(200));
    size_t sent = 0;
    bool refused = false;
    PumpUntil([&] { return refused; },
              [&] {
                  // Fifty messages carry at least 10000 bytes between two updates, which fills the
                  // buffers within a few passes.
                  for (int i = 0; i < 50 && !refused; ++i) {
                      refused = !connection.Send(message);
                      sent += refused ? 0 : 1;
                      EXPECT_LE(connection.GetPendingBytes(), kLimit);
                  }
                  connection.Update();
              });
    ASSERT_TRUE(refused) << "a peer that never reads was never cut off";
    // 100 messages carry 20000 bytes of body, well under the 65536 limit, so a refusal before that
    // would be too early.
    EXPECT_GT(sent, 100u);
    EXPECT_EQ(connection.GetError(), uint32_t(Connection::kPeerNotReading));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.GetPendingCount(), 0u);
    EXPECT_EQ(connection.GetPendingBytes(), 0u);
    EXPECT_TRUE(LogContains("the peer does not read, closed"));
    EXPECT_TRUE(LogContains("127.0.0.1")) << "the log line names the peer";
}

// A reading peer is never cut off, however much goes through.
TEST_F(NetTest, APeerThatReadsGetsEverythingPastTheLimit) {
    uint16_t port = 0;
    RawSocket listening = RawSocket::Listener(port);
    Connection connection(Tcp(port), 9, 1024, 1024);
    RawSocket peer = listening.AcceptWithin();
    ASSERT_TRUE(peer.IsOpen());
    connection.SetPendingLimit(8 * 1024);
    const BlobMessage message(Pattern(200));
    std::vector<uint8_t> received;
    size_t sent = 0;
    PumpUntil([&] { return sent >= 1000; },
              [&] {
                  // Sends while less than half the limit is pending, so one more message of 200
                  // bytes stays well below 8192. In the end 200000 bytes of body go through, over
                  // 24 times the limit.
                  if (connection.GetPendingBytes() < 4 * 1024 && connection.Send(message))
                      ++sent;
                  connection.Update();
                  peer.ReceiveInto(received);
              });
    EXPECT_EQ(sent, 1000u);
    EXPECT_TRUE(connection.IsOpen());
}

} // namespace
