/*
 * Pins down the byte format and limits of CommBuffer, then how NetMessage puts its type in front
 * of a body. Written bytes are compared literally, while reads start from hand-made bytes passed
 * to Assign, whose last argument says whether each field carries a leading tag. Growth, the
 * 65535-byte ceiling and the latched read error are tested at their exact edges. Reads move a
 * position through the buffer, so the order of calls within a test matters.
 */
#include "net/CommBuffer.h"
#include "net/NetMessage.h"
#include "tests/net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using nettest::BufferBytes;
using Bytes = std::vector<uint8_t>;

TEST(CommBuffer, StartsAt64AndGrowsOnceTo128Over65SingleBytes) {
    CommBuffer buffer;
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.GetCapacity(), 64);
    // The first 64 bytes fill the starting capacity; the 65th forces one growth, by the capacity
    // itself: 64 + 64 = 128.
    for (int index = 0; index < 65; ++index)
        ASSERT_TRUE(buffer.WriteU8(static_cast<uint8_t>(index)));
    EXPECT_EQ(buffer.GetCapacity(), 128);
    EXPECT_EQ(buffer.GetLength(), 65);
}

TEST(CommBuffer, ALargeWriteGrowsByItsSizePlusTheCapacity) {
    CommBuffer buffer;
    Bytes block(100, 0xAB);
    ASSERT_TRUE(buffer.WriteData(block.data(), 100)); // 102 bytes >= 64: grows by 102 + 64
    EXPECT_EQ(buffer.GetCapacity(), 64 + 102 + 64);
}

TEST(CommBuffer, WritersAreLittleEndianAndUntagged) {
    CommBuffer buffer;
    buffer.WriteU32(0x11223344);
    buffer.WriteU16(0xA1B2);
    // A string is a 16-bit length and then its characters, with no terminator. A null pointer is
    // written as length 0, which gives the last two zero bytes below.
    buffer.WriteString("abc");
    buffer.WriteString(static_cast<const char*>(nullptr));
    EXPECT_EQ(BufferBytes(buffer),
              (Bytes{0x44, 0x33, 0x22, 0x11, 0xB2, 0xA1, 3, 0, 'a', 'b', 'c', 0, 0}));
}

TEST(CommBuffer, RefusesAWritePast65535Bytes) {
    CommBuffer buffer;
    Bytes block(65000, 1);
    ASSERT_TRUE(buffer.WriteData(block.data(), 65000)); // 65002 bytes
    // The block and its length need 602 bytes, which would end at 65604. The refusal must leave
    // the length as it was, with no half-written prefix.
    EXPECT_FALSE(buffer.WriteData(block.data(), 600));
    EXPECT_EQ(buffer.GetLength(), 65002);
    // 65535 - 65002 = 533 single bytes fill the buffer exactly.
    for (int index = 0; index < 533; ++index)
        ASSERT_TRUE(buffer.WriteU8(1));
    EXPECT_EQ(buffer.GetLength(), 65535);
    EXPECT_FALSE(buffer.WriteU8(1));
    EXPECT_FALSE(buffer.WriteU16(1));
    EXPECT_EQ(buffer.GetLength(), 65535);
    // Growing by the usual step would carry the capacity past 65535 here, so this makes sure it
    // still covers the length.
    EXPECT_GE(buffer.GetCapacity(), buffer.GetLength());
}

TEST(CommBuffer, AFailedReadLatchesUntilRewound) {
    CommBuffer buffer;
    uint8_t bytes[] = {0x01, 0x02, 0x03};
    buffer.Assign(bytes, 3, false);
    uint16_t word = 0;
    uint8_t byte = 0;
    ASSERT_TRUE(buffer.ReadU16(word));
    EXPECT_EQ(word, 0x0201);
    EXPECT_FALSE(buffer.ReadU16(word)); // one byte left
    EXPECT_TRUE(buffer.HasError());
    EXPECT_FALSE(buffer.ReadU8(byte)); // latched, although a byte remains
    buffer.Rewind();
    EXPECT_TRUE(buffer.ReadU8(byte));
    EXPECT_EQ(byte, 0x01);
}

TEST(CommBuffer, ReadDataRefusesABlockLargerThanTheRoom) {
    CommBuffer buffer;
    Bytes block(10, 7);
    buffer.WriteData(block.data(), 10);
    uint8_t room[8];
    uint16_t length = 0;
    // The stored length is 10 and the room is 8. After Rewind the same block reads in full into a
    // room of exactly 10.
    EXPECT_FALSE(buffer.ReadData(room, sizeof room, length));
    EXPECT_TRUE(buffer.HasError());
    buffer.Rewind();
    uint8_t enough[10];
    EXPECT_TRUE(buffer.ReadData(enough, sizeof enough, length));
    EXPECT_EQ(length, 10);
}

TEST(CommBuffer, AStringLongerThanWhatRemainsFails) {
    CommBuffer buffer;
    // The prefix claims 5 characters, but only 2 follow.
    uint8_t bytes[] = {5, 0, 'a', 'b'};
    buffer.Assign(bytes, 4, false);
    String text;
    EXPECT_FALSE(buffer.ReadString(text));
    EXPECT_TRUE(buffer.HasError());
}

struct TaggedCase {
    const char* name;
    Bytes bytes;
    bool succeeds;
};

// Reads one u16 field of a typed buffer: the tag must be 4 and two bytes must follow it.
class TaggedU16 : public testing::TestWithParam<TaggedCase> {};

TEST_P(TaggedU16, ChecksTheTagAndTheRoomAfterIt) {
    CommBuffer buffer;
    buffer.Assign(GetParam().bytes.data(), static_cast<uint16_t>(GetParam().bytes.size()), true);
    uint16_t value = 0;
    EXPECT_EQ(buffer.ReadU16(value), GetParam().succeeds);
    EXPECT_EQ(buffer.HasError(), !GetParam().succeeds);
    // The value is compared only on success, where bytes 2, 3 read little-endian as 0x0302.
    if (GetParam().succeeds) {
        EXPECT_EQ(value, 0x0302);
    }
}

INSTANTIATE_TEST_SUITE_P(CommBuffer, TaggedU16,
                         testing::Values(TaggedCase{"RightTag", {4, 2, 3}, true},
                                         TaggedCase{"WrongTag", {6, 2, 3}, false},
                                         TaggedCase{"TagAboveNine", {12, 2, 3}, false},
                                         TaggedCase{"ShortAfterTag", {4, 2}, false},
                                         TaggedCase{"Empty", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommBuffer, TypedBuffersRefuseWritesAndReadTaggedTexts) {
    CommBuffer buffer;
    // Tag 8, length 2, "hi", then tag 0 and the value 1: a text followed by a bool.
    uint8_t bytes[] = {8, 2, 0, 'h', 'i', 0, 1};
    buffer.Assign(bytes, sizeof bytes, true);
    EXPECT_FALSE(buffer.WriteU8(1));
    String text;
    bool flag = false;
    ASSERT_TRUE(buffer.ReadString(text));
    EXPECT_STREQ(text.GetText(), "hi");
    ASSERT_TRUE(buffer.ReadBool(flag));
    EXPECT_TRUE(flag);
}

TEST(CommBuffer, ACopyTakesBytesPositionAndError) {
    CommBuffer buffer;
    buffer.WriteU16(0x1234);
    uint32_t value = 0;
    // Four bytes are asked for and two are there, so the copy below has an error to take over.
    buffer.ReadU32(value); // fails, sets error
    CommBuffer copy(buffer);
    EXPECT_EQ(BufferBytes(copy), BufferBytes(buffer));
    EXPECT_TRUE(copy.HasError());
}

TEST(NetMessage, WritesItsTypeIntoAClearedBuffer) {
    CommBuffer buffer;
    // These four bytes must be gone afterwards: WriteTo clears the buffer before it writes 1003,
    // which is 0x03EB.
    buffer.WriteU32(99);
    NetMessage withdrawn(1003);
    ASSERT_TRUE(withdrawn.WriteTo(buffer));
    EXPECT_EQ(BufferBytes(buffer), (Bytes{0xEB, 0x03}));
}

TEST(NetMessage, RebuildsItsTypeFromAReceivedBufferAndItsSenderId) {
    CommBuffer buffer;
    uint8_t bytes[] = {0xB9, 0x0B};
    buffer.Assign(bytes, 2, true); // a typed flag is cleared: the body is untagged
    NetMessage fromClient(7, nullptr, buffer);
    EXPECT_TRUE(fromClient.IsValid());
    EXPECT_EQ(fromClient.GetType(), 3001);
    EXPECT_EQ(fromClient.GetSenderId(), 7);
    // Channel 7 above is its own sender id, while the host channel is turned into kHostId.
    NetMessage fromHost(NetMessage::kChannelHost, nullptr, buffer);
    EXPECT_EQ(fromHost.GetSenderId(), NetMessage::kHostId);
    CommBuffer empty;
    // With no bytes there is no type to read, so the message is invalid.
    EXPECT_FALSE(NetMessage(1, nullptr, empty).IsValid());
}
