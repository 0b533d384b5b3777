/*
 * Exercises Buffer as a writer and reader that share one offset: fields are written, the offset is
 * rewound and the same fields are read back. Much of the rest concerns refusal: a field that does
 * not fit moves nothing, marks the buffer as failed and logs a single record, and only rewinding
 * makes it usable again. The parameterised BufferEnd test runs that rule over every field type
 * through small Refuses functions, while the remaining tests cover ownership, null data, missing
 * terminators and oversized input.
 */
#include "foundation/Buffer.h"
#include "foundation/String.h"

#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies only the bytes before the offset, not the whole capacity, so it must be called before
// Rewind.
std::vector<uint8_t> Written(const Buffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetOffset());
}

} // namespace

TEST(Buffer, EveryFieldTypeIsStoredLittleEndianUnalignedAndReadsBack) {
    Buffer buffer(64);
    const uint8_t block[3] = {1, 2, 3};
    ASSERT_TRUE(buffer.WriteU8(0xAB));
    ASSERT_TRUE(buffer.WriteU16(0xBEEF));
    ASSERT_TRUE(buffer.WriteI16(-2));
    ASSERT_TRUE(buffer.WriteU32(0xDEADBEEF));
    ASSERT_TRUE(buffer.WriteI32(-123456));
    ASSERT_TRUE(buffer.WriteF32(1.5f));
    ASSERT_TRUE(buffer.WriteText("abc"));
    ASSERT_TRUE(buffer.WriteText(String("")));
    ASSERT_TRUE(buffer.WriteText(String())); // no buffer: the NUL alone
    ASSERT_TRUE(buffer.Write(3, block));

    const std::vector<uint8_t> expected = {0xAB,                   // u8
                                           0xEF, 0xBE,             // u16
                                           0xFE, 0xFF,             // i16 -2
                                           0xEF, 0xBE, 0xAD, 0xDE, // u32
                                           0xC0, 0x1D, 0xFE, 0xFF, // i32 -123456
                                           0x00, 0x00, 0xC0, 0x3F, // f32 1.5
                                           'a',  'b',  'c',  0,    // text
                                           0,    0,                // two empty texts
                                           1,    2,    3};         // raw block
    EXPECT_EQ(Written(buffer), expected);

    // Writing left the offset at 26, so without this the reads would start behind the last field.
    buffer.Rewind();
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    // The two strings that will receive empty texts start non-empty, so a read that did nothing
    // would show up.
    String text, empty("x"), none("y");
    uint8_t readBlock[3] = {};
    EXPECT_TRUE(buffer.ReadU8(u8) && buffer.ReadU16(u16) && buffer.ReadI16(i16) &&
                buffer.ReadU32(u32) && buffer.ReadI32(i32) && buffer.ReadF32(f32) &&
                buffer.ReadText(text) && buffer.ReadText(empty) && buffer.ReadText(none) &&
                buffer.Read(3, readBlock));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(i32, -123456);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_TRUE(text == "abc");
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(none == "");
    EXPECT_EQ(std::memcmp(readBlock, block, 3), 0);
    // Reading has to consume exactly the 26 bytes written; a field read with the wrong width would
    // shift this.
    EXPECT_EQ(buffer.GetOffset(), expected.size());
    EXPECT_FALSE(buffer.HasFailed());
}

struct FieldCase {
    const char* name;
    size_t size;
    // A plain function pointer, so each type's check can be a template instance or an ordinary
    // function.
    bool (*read)(Buffer&); // true when the read was refused with its destination untouched
};

class BufferEnd : public testing::TestWithParam<FieldCase> {};

// A field one byte longer than what is left is refused whole: nothing moves, the destination
// keeps its value, one line is logged and the buffer stays failed until rewound.
TEST_P(BufferEnd, ReadOfAFieldPastTheEndIsRefusedAndReported) {
    const FieldCase& field = GetParam();
    std::vector<uint8_t> bytes(field.size, 0x5A);
    // The text case has five 0x5A bytes and this NUL. Cutting off the last byte below removes the
    // terminator as well, so the text is refused like the fixed-size fields.
    bytes.back() = 0; // so that a text fits exactly when the whole field is there

    Buffer whole(bytes.data(), bytes.size());
    // The function answers true for a refusal, so false here means that the read succeeded.
    EXPECT_FALSE(field.read(whole)) << "fits exactly";
    EXPECT_FALSE(whole.HasFailed());
    EXPECT_EQ(whole.GetRemaining(), 0u);

    // Created only now, so that the count of one below belongs to the short buffer alone.
    ContainerTestLog log;
    // For the one-byte field this is a length of 0 with a non-null pointer, which still counts as
    // running past the end, unlike the null buffer tested further down.
    Buffer shortOne(bytes.data(), bytes.size() - 1);
    EXPECT_TRUE(field.read(shortOne));
    EXPECT_TRUE(shortOne.HasFailed());
    EXPECT_EQ(shortOne.GetOffset(), 0u);
    ASSERT_EQ(log.GetRecords().size(), 1u);
    EXPECT_NE(log.GetRecords()[0].find("Buffer: "), std::string::npos);

    uint8_t small = 7;
    EXPECT_FALSE(shortOne.ReadU8(small)) << "stays failed although a byte would fit";
    EXPECT_EQ(small, 7);
    EXPECT_EQ(log.GetRecords().size(), 1u) << "logged once";

    shortOne.Rewind();
    EXPECT_FALSE(shortOne.HasFailed());
    // Rewinding clears the failure, so one byte can be read if there is one: a u16 case has 2 - 1
    // = 1 byte left and succeeds, the u8 case has none and fails again.
    EXPECT_EQ(shortOne.ReadU8(small), bytes.size() > 1);
}

// True when the read failed and left its destination alone.
template <typename T, bool (Buffer::*read)(T&)>
bool RefusesField(Buffer& buffer) {
    // The marker 9 cannot come out of the test bytes, which are 0x5A with a final 0, so a changed
    // destination is always noticed.
    T value = T(9);
    return !(buffer.*read)(value) && value == T(9);
}

bool RefusesBlock(Buffer& buffer) {
    // Only the first byte is set to 9 and checked; a copy that had begun would have put 0x5A
    // there.
    uint8_t block[12] = {9};
    return !buffer.Read(12, block) && block[0] == 9;
}

bool RefusesText(Buffer& buffer) {
    String text("kept");
    return !buffer.ReadText(text) && text == "kept";
}

// Each size must equal what its function consumes, since the test builds one buffer of exactly
// that size and one a byte shorter. The block's 12 therefore goes with the 12 in RefusesBlock, and
// the text's 6 includes the NUL.
INSTANTIATE_TEST_SUITE_P(
    Fields, BufferEnd,
    testing::Values(FieldCase{"u8", 1, RefusesField<uint8_t, &Buffer::ReadU8>},
                    FieldCase{"u16", 2, RefusesField<uint16_t, &Buffer::ReadU16>},
                    FieldCase{"i16", 2, RefusesField<int16_t, &Buffer::ReadI16>},
                    FieldCase{"u32", 4, RefusesField<uint32_t, &Buffer::ReadU32>},
                    FieldCase{"i32", 4, RefusesField<int32_t, &Buffer::ReadI32>},
                    FieldCase{"f32", 4, RefusesField<float, &Buffer::ReadF32>},
                    FieldCase{"block", 12, RefusesBlock}, FieldCase{"text", 6, RefusesText}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(Buffer, WritePastTheCapacityIsRefusedAndLeavesTheRestAlone) {
    ContainerTestLog log;
    Buffer buffer(5);
    EXPECT_TRUE(buffer.WriteU32(0x01020304));
    // Four of the five bytes are used, so a two-byte field has one byte too few.
    EXPECT_FALSE(buffer.WriteU16(0xFFFF));
    EXPECT_FALSE(buffer.WriteText("x")); // would fit, but the buffer has failed
    EXPECT_EQ(buffer.GetOffset(), 4u);
    // An owned block starts zeroed, so 0xFF here would reveal half of the refused field.
    EXPECT_EQ(buffer.GetData()[4], 0) << "the last byte is untouched";
    EXPECT_EQ(log.GetRecords().size(), 1u);
}

TEST(Buffer, AnOwnedBlockStartsZeroed) {
    Buffer buffer(32);
    EXPECT_TRUE(buffer.OwnsData());
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + 32),
              std::vector<uint8_t>(32, 0));
}

// With null data, reads and writes are refused too, but the buffer neither counts as failed nor
// logs anything.
TEST(Buffer, NullCursorIgnoresEverythingQuietly) {
    ContainerTestLog log;
    Buffer buffer(nullptr, 0);
    uint32_t value = 77;
    String text("kept");
    EXPECT_FALSE(buffer.WriteU32(1));
    EXPECT_FALSE(buffer.WriteText("a"));
    EXPECT_FALSE(buffer.ReadU32(value));
    EXPECT_FALSE(buffer.ReadText(text));
    EXPECT_EQ(value, 77u);
    EXPECT_TRUE(text == "kept");
    EXPECT_EQ(buffer.GetCursor(), nullptr);
    EXPECT_FALSE(buffer.HasFailed());
    EXPECT_TRUE(log.GetRecords().empty());
}

TEST(Buffer, WrappingDoesNotTakeTheBytesOver) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    // Allocated on the heap so that its destructor runs at a chosen point, while the array is
    // still in scope to be checked.
    auto* buffer = new Buffer(bytes, sizeof bytes);
    EXPECT_FALSE(buffer->OwnsData());
    uint16_t value = 0;
    EXPECT_TRUE(buffer->ReadU16(value));
    EXPECT_EQ(value, 0x0201);
    delete buffer; // freeing a stack array here would be caught by the sanitizer
    EXPECT_EQ(bytes[3], 4);
}

TEST(Buffer, TextWithoutItsNulInsideTheBufferIsRefused) {
    ContainerTestLog log;
    uint8_t bytes[3] = {'a', 'b', 'c'};
    Buffer buffer(bytes, sizeof bytes);
    String text("kept");
    EXPECT_FALSE(buffer.ReadText(text));
    EXPECT_TRUE(text == "kept");
    EXPECT_TRUE(buffer.HasFailed());
    EXPECT_NE(log.GetText().find("no terminating NUL"), std::string::npos);
}

TEST(Buffer, ReceivedBytesBeyondTheLargestCapacityAreCutAndReported) {
    ContainerTestLog log;
    // The capacity must stop at 65535; keeping just the low 16 bits of 70000 would give 4464
    // instead.
    std::vector<uint8_t> bytes(70000, 1);
    Buffer buffer(bytes.data(), bytes.size());
    EXPECT_EQ(buffer.GetCapacity(), 65535);
    EXPECT_EQ(log.GetRecords().size(), 1u);
}
