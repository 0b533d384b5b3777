/*
 * Checks the network address value and the local address object that hands out such values: their
 * text forms, equality, resolution, and the bytes they take on the wire. FromWire writes an
 * address into a buffer and reads it back, which gives a copy marked as coming from the network.
 * Such a copy refuses to look a name up, and the equality test relies on that refusal to reach the
 * comparison by text.
 */
#include "net/CommBuffer.h"
#include "net/LocalAddress.h"
#include "net/NetAddress.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The address as a peer would read it: never resolved by name.
NetAddress FromWire(const NetAddress& address) {
    CommBuffer buffer;
    address.WriteTo(buffer);
    NetAddress read;
    read.ReadFrom(buffer);
    return read;
}

} // namespace

TEST(NetAddress, TheBroadcastTextResolvesWithoutALookUp) {
    NetAddress broadcast(NetAddress::kUdp, "255.255.255.255", 2347);
    uint32_t address = 0;
    ASSERT_TRUE(broadcast.Resolve(address));
    // The broadcast address is all ones, so the value is the same in either byte order.
    EXPECT_EQ(address, 0xFFFFFFFFu);
}

TEST(NetAddress, PrintForms) {
    EXPECT_STREQ(NetAddress().ToString().GetText(), "Uninitialized Address");
    EXPECT_STREQ(NetAddress(NetAddress::kTcp, "10.0.0.2", 2346).ToString().GetText(),
                 "TCP/IP address of 10.0.0.2 Port 2346");
    EXPECT_STREQ(NetAddress(NetAddress::kUdp, "10.0.0.2", 7).ToString().GetText(),
                 "UDP address of 10.0.0.2 Port 7");
    // The constructor takes the unknown type 5; ToString answers with a fixed text that leaves out
    // host and port.
    EXPECT_STREQ(NetAddress(5, "x", 1).ToString().GetText(), "Illegal Address");
    std::ostringstream stream;
    stream << NetAddress(NetAddress::kTcp, "a", 1);
    EXPECT_EQ(stream.str(), "TCP/IP address of a Port 1");
}

TEST(NetAddress, EqualsComparesResolvedAddressesAndIgnoresThePort) {
    NetAddress byName(NetAddress::kTcp, "localhost", 1);
    NetAddress dotted(NetAddress::kTcp, "127.0.0.1", 2);
    EXPECT_TRUE(NetAddress::Equals(byName, dotted));
    // From here the port stays at 2 and one other thing changes at a time: first the kind, then
    // the last number of the host.
    EXPECT_FALSE(NetAddress::Equals(dotted, NetAddress(NetAddress::kUdp, "127.0.0.1", 2)));
    EXPECT_FALSE(NetAddress::Equals(dotted, NetAddress(NetAddress::kTcp, "127.0.0.2", 2)));
    // An uninitialised address equals nothing, not even another uninitialised one.
    EXPECT_FALSE(NetAddress::Equals(NetAddress(), NetAddress()));
    // Hosts that do not resolve fall back to the texts, case-sensitive.
    NetAddress first = FromWire(NetAddress(NetAddress::kTcp, "gamehost", 1));
    NetAddress second = FromWire(NetAddress(NetAddress::kTcp, "GAMEHOST", 1));
    EXPECT_TRUE(NetAddress::Equals(first, first));
    EXPECT_FALSE(NetAddress::Equals(first, second));
}

TEST(NetAddress, TheWireFormRoundTrips) {
    NetAddress original(NetAddress::kUdp, "127.0.0.1", 4242);
    original.ResolveAndCache();
    CommBuffer buffer;
    ASSERT_TRUE(original.WriteTo(buffer));
    // Type 2 for UDP, the text length 9 with its low byte first, nine characters, then port 4242 =
    // 0x1092 as 0x92 0x10. After the 1 come the address bytes 127 0 0 1 and two zeros, 21 bytes in
    // all.
    const uint8_t expected[] = {2,   9,    0,    '1', '2', '7', '.', '0', '.', '0', '.',
                                '1', 0x92, 0x10, 1,   127, 0,   0,   1,   0,   0};
    ASSERT_EQ(buffer.GetLength(), sizeof expected);
    EXPECT_EQ(0, memcmp(buffer.GetData(), expected, sizeof expected));
    NetAddress read;
    ASSERT_TRUE(read.ReadFrom(buffer));
    EXPECT_TRUE(read.IsFromNetwork());
    EXPECT_EQ(read.GetType(), NetAddress::kUdp);
    EXPECT_EQ(read.GetPort(), 4242);
    EXPECT_TRUE(NetAddress::Equals(read, original));
}

TEST(NetAddress, AReadFailureLeavesItUninitialised) {
    const uint8_t typeThree[] = {3, 0, 0};
    // Announces five characters of host text but brings one.
    const uint8_t cutShort[] = {1, 5, 0, 'a'};
    for (auto [bytes, size] :
         {std::pair{typeThree, sizeof typeThree}, std::pair{cutShort, sizeof cutShort}}) {
        CommBuffer buffer;
        buffer.Assign(bytes, static_cast<uint16_t>(size), false);
        // Starts out as a valid TCP address, so the check below shows that a failed read resets it
        // instead of leaving the old value.
        NetAddress address(NetAddress::kTcp, "x", 1);
        EXPECT_FALSE(address.ReadFrom(buffer));
        EXPECT_EQ(address.GetType(), NetAddress::kUninitialized);
    }
}

TEST(NetAddress, AnAddressFromTheNetworkIsNeverLookedUpByName) {
    NetAddress named(NetAddress::kTcp, "localhost", 1);
    CommBuffer buffer;
    named.WriteTo(buffer);
    NetAddress read;
    ASSERT_TRUE(read.ReadFrom(buffer));
    uint32_t address = 0;
    // The same host text fails in the copy and resolves in the original, so the origin decides and
    // not the name.
    EXPECT_FALSE(read.Resolve(address));
    EXPECT_TRUE(named.Resolve(address));
}

TEST(LocalAddress, AnyTwoCompareEqualAndNoneIsNotEqual) {
    LocalAddress first(true, "127.0.0.1");
    LocalAddress second(false);
    // The two differ in host and in offering UDP, and still compare equal.
    EXPECT_TRUE(first.Compare(&second));
    EXPECT_FALSE(first.Compare(nullptr));
    EXPECT_EQ(first.Kind(), NetAddress::kTcp);
    EXPECT_TRUE(first.OffersUdp());
    EXPECT_FALSE(second.OffersUdp());
    EXPECT_FALSE(first.OffersSendOnlyKind());
}

TEST(LocalAddress, BuildsResolvedAddressesOnItsBindHost) {
    LocalAddress local(true, "127.0.0.1");
    NetAddress tcp = local.TcpAddress(5);
    EXPECT_TRUE(tcp.IsTcp());
    EXPECT_EQ(tcp.GetPort(), 5);
    EXPECT_STREQ(tcp.GetHost().GetText(), "127.0.0.1");
    EXPECT_TRUE(local.UdpAddress().IsUdp());
    // A static call: its host is the fixed broadcast text, not the bind host.
    NetAddress broadcast = LocalAddress::BroadcastAddress(2347);
    EXPECT_STREQ(broadcast.GetHost().GetText(), "255.255.255.255");
    EXPECT_TRUE(broadcast.IsUdp());
}
