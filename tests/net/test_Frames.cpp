/*
 * Pins down the byte layout of frames and the behaviour of the send and receive rings, without
 * sockets. Tables of byte strings go through frame::Parse and frame::ParseDatagram, and the other
 * tests drive SendRing and ReceiveRing directly. The layout they fix is a frame byte, then for
 * 0x42 a two-byte length with the low byte first and the body; a datagram carries four mark bytes
 * in front.
 */
#include "net/ByteRing.h"
#include "net/Frame.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

Bytes SendRingBytes(const SendRing& ring) {
    return Bytes(ring.GetBytes(), ring.GetBytes() + ring.GetUsed());
}

} // namespace

TEST(Frames, AWithdrawnMessageIsFramedForAStreamAndADatagram) {
    // The message type 1003 (0x03EB), low byte first, with nothing after it.
    const uint8_t body[] = {0xEB, 0x03};
    SendRing stream;
    ASSERT_TRUE(stream.AppendFrame(frame::kMessageWithLength, 2, body, false));
    EXPECT_EQ(SendRingBytes(stream), (Bytes{0x42, 0x02, 0x00, 0xEB, 0x03}));
    SendRing datagram;
    ASSERT_TRUE(datagram.AppendFrame(frame::kMessageWithLength, 2, body, true));
    EXPECT_EQ(SendRingBytes(datagram),
              (Bytes{0xC0, 0xDE, 0xF1, 0x11, 0x42, 0x02, 0x00, 0xEB, 0x03}));
}

TEST(Frames, A1022ByteBodyDoesNotFitA1024ByteRingButA1021ByteOneDoes) {
    Bytes body(1022, 5);
    SendRing ring(1024);
    // The frame byte and length take 3 bytes, so 1022 needs 1025 and is refused, while 1021 fills
    // the 1024 exactly. The second append also shows that the refused one left nothing behind.
    EXPECT_FALSE(ring.AppendFrame(frame::kMessageWithLength, 1022, body.data(), false));
    EXPECT_TRUE(ring.AppendFrame(frame::kMessageWithLength, 1021, body.data(), false));
}

struct ParseCase {
    const char* name;
    Bytes bytes;
    frame::Status status;
    // Compared only for complete frames; the other rows just carry 0.
    uint32_t size;
};

class FrameParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FrameParse, ClassifiesTheFrontFrame) {
    const ParseCase& test = GetParam();
    frame::View view = frame::Parse(test.bytes.data(), test.bytes.size(), 1024);
    EXPECT_EQ(view.status, test.status);
    if (test.status == frame::Status::Complete) {
        EXPECT_EQ(view.size, test.size);
    }
}

// The Message row has a fifth byte that belongs to the next frame, so size 4 shows that parsing
// ends at the frame's own length. In LongerThanTheRing the length is 0x03FE, or 1022, and 1025
// bytes could never fit the limit of 1024, so it is broken at once instead of incomplete for ever.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameParse,
    testing::Values(ParseCase{"KeepAlive", {0x20}, frame::Status::Complete, 1},
                    ParseCase{"Message", {0x42, 1, 0, 9, 0x42}, frame::Status::Complete, 4},
                    ParseCase{"MessageWithoutLength", {0x40}, frame::Status::Complete, 1},
                    ParseCase{"HeaderCut", {0x42, 1}, frame::Status::Incomplete, 0},
                    ParseCase{"BodyCut", {0x42, 3, 0, 1}, frame::Status::Incomplete, 0},
                    ParseCase{"Flag04", {0x44}, frame::Status::Broken, 0},
                    ParseCase{"Flag08", {0x48}, frame::Status::Broken, 0},
                    ParseCase{"Flag10", {0x50}, frame::Status::Broken, 0},
                    ParseCase{"Typed", {0x43, 0, 0}, frame::Status::Broken, 0},
                    ParseCase{"NeitherMessageNorControl", {0x02, 0, 0}, frame::Status::Broken, 0},
                    ParseCase{"LongerThanTheRing", {0x42, 0xFE, 0x03}, frame::Status::Broken, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DatagramCase {
    const char* name;
    Bytes bytes;
    bool kept;
};

class DatagramParse : public testing::TestWithParam<DatagramCase> {};

TEST_P(DatagramParse, KeepsExactlyOneWholeFrameAfterTheMark) {
    frame::View view;
    EXPECT_EQ(frame::ParseDatagram(GetParam().bytes.data(), GetParam().bytes.size(), view),
              GetParam().kept);
}

// A datagram has no continuation, so CutShort is dropped where a stream would wait for more.
// TwoFrames holds two frames that are each valid alone and is still refused, because one datagram
// carries one frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, DatagramParse,
    testing::Values(DatagramCase{"Whole", {0xC0, 0xDE, 0xF1, 0x11, 0x42, 2, 0, 0xEB, 0x03}, true},
                    DatagramCase{"MarkOnly", {0xC0, 0xDE, 0xF1, 0x11}, false},
                    DatagramCase{"WrongMark", {0xC0, 0xDE, 0xF1, 0x12, 0x42, 0, 0}, false},
                    DatagramCase{"CutShort", {0xC0, 0xDE, 0xF1, 0x11, 0x42, 2, 0, 0xEB}, false},
                    DatagramCase{
                        "ExtraBytes", {0xC0, 0xDE, 0xF1, 0x11, 0x42, 1, 0, 0xEB, 0x42}, false},
                    DatagramCase{"TwoFrames", {0xC0, 0xDE, 0xF1, 0x11, 0x40, 0x40}, false},
                    DatagramCase{"Broken", {0xC0, 0xDE, 0xF1, 0x11, 0x08}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveRing, CountsWholeFramesAcrossPiecesAndHandsThemOutInOrder) {
    ReceiveRing ring(64);
    Bytes stream = {0x42, 2, 0, 'a', 'b', 0x20, 0x42, 1, 0, 'c'};
    // Appending one byte at a time puts a break at every position, even inside the length fields.
    // The ten bytes form frames of 5, 1 and 4 bytes.
    for (uint8_t byte : stream)
        ASSERT_TRUE(ring.Append(&byte, 1));
    ASSERT_EQ(ring.GetFrameCount(), 3u);
    frame::View first = ring.FirstFrame();
    EXPECT_EQ(first.contentLength, 2);
    EXPECT_EQ(ring.FirstFrameBytes()[first.contentOffset], 'a');
    ring.RemoveFirstFrame();
    EXPECT_TRUE(ring.FirstFrame().IsControl());
    ring.RemoveFirstFrame();
    EXPECT_EQ(ring.FirstFrameBytes()[ring.FirstFrame().contentOffset], 'c');
    ring.RemoveFirstFrame();
    EXPECT_EQ(ring.GetUsed(), 0u);
}

TEST(ReceiveRing, ReusesTheRoomOfRemovedFrames) {
    ReceiveRing ring(8);
    const uint8_t frameBytes[] = {0x42, 2, 0, 1, 2};
    // Each round adds 5 bytes to a ring of 8, so the second append would already fail (5 + 5 = 10)
    // if a removed frame kept its room.
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(ring.Append(frameBytes, sizeof frameBytes)) << round;
        ring.RemoveFirstFrame();
    }
    EXPECT_EQ(ring.GetFreeRoom(), 8u);
}

TEST(ReceiveRing, ABrokenFrameEmptiesTheRingAndMarksIt) {
    ReceiveRing ring(64);
    // The first four bytes are a whole, valid frame; 0x48 then carries a flag that is refused. The
    // good frame in front is discarded along with the rest.
    const uint8_t bytes[] = {0x42, 1, 0, 7, 0x48, 0x42};
    ring.Append(bytes, sizeof bytes);
    EXPECT_TRUE(ring.IsBroken());
    EXPECT_EQ(ring.GetUsed(), 0u);
    EXPECT_FALSE(ring.HasFrame());
}
