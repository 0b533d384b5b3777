/*
 * Checks the Huffman decoder against files built by an encoder, by hand and by deliberate damage.
 * Coded bytes go into a temporary file, the decoder expands that into a second one, and the result
 * is read back together with the verdict and the logged messages. Round trips cover both ways of
 * listing the symbols and codes of up to 256 bits. The rest feeds in truncated files, flipped
 * bits, contradictory code tables and unusable output files, where a refusal has to come with a
 * logged reason.
 */
#include "foundation/HuffmanEncoder.h"
#include "foundation/HuffmanExpander.h"

#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <queue>
#include <string>
#include <vector>

// The encoder is the project's own (foundation/HuffmanEncoder.h), written from the coded layout.
using namespace huffman_coding;

namespace {

// A unary code: symbol k of the list has length k + 1, the last two share the longest length.
Lengths ChainLengths(const std::vector<int>& symbols) {
    Lengths lengths{};
    for (size_t i = 0; i < symbols.size(); ++i)
        lengths[size_t(symbols[i])] = int(std::min(i + 1, symbols.size() - 1));
    return lengths;
}

// unique_ptr calls this for non-null pointers only, and closing a file made by tmpfile also
// deletes it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File TemporaryWith(const Bytes& bytes) {
    File file(std::tmpfile());
    // data() of an empty vector may be null, which fwrite should not be given.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // The decoder reads from the current position, so the file has to be back at its start.
    std::rewind(file.get());
    return file;
}

Bytes ReadAll(std::FILE* file) {
    // The stream was just written to, and C requires a flush or a repositioning before the same
    // stream is read.
    std::fflush(file);
    std::rewind(file);
    Bytes bytes;
    // c stays an int so that the byte 0xFF is not taken for EOF.
    for (int c; (c = std::getc(file)) != EOF;)
        bytes.push_back(uint8_t(c));
    return bytes;
}

// Expands coded into expanded; returns the decoder's verdict.
bool Expand(const Bytes& coded, Bytes& expanded) {
    File input = TemporaryWith(coded);
    File output(std::tmpfile());
    const bool ok = HuffmanDecoder(input.get(), output.get());
    // The output is read back even after a failure, so the tests can also limit what a refused
    // file may leave behind.
    expanded = ReadAll(output.get());
    return ok;
}

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes EveryByteValue() {
    Bytes bytes;
    for (int round = 0; round < 3; ++round) {
        // In each round value 0 appears once and value 6 seven times, which gives the symbols
        // unequal weights.
        for (int value = 0; value < 256; ++value)
            bytes.insert(bytes.end(), size_t(value % 7 + 1), uint8_t(value));
    }
    return bytes;
}

Bytes Sample() {
    return FromText("the terrain quadrant holds heights, colours and normals; "
                    "each quadrant is read from the expanded file.");
}

} // namespace

// Bits: list form, 0 more symbols, 'A'; 'A' length 1 code 0; end length 1 code 1;
// data A A end; one bit of padding.
TEST(HuffmanExpander, AHandAssembledFileExpandsAndTheEncoderWritesTheSameBytes) {
    // The last byte is 00010010 in bits: three bits that finish the end symbol's length, its code
    // 1, the data 0 0 1 and the padding bit 0.
    const Bytes handMade = {0x01, 0x04, 0x00, 0x12};
    Lengths lengths{};
    lengths['A'] = 1;
    lengths[kEnd] = 1;
    // Comparing the encoder with hand-made bytes matters because a layout error shared by encoder
    // and decoder would pass the round trips unnoticed.
    EXPECT_EQ(Encode(FromText("AA"), CanonicalCodes(lengths)), handMade);
    Bytes expanded;
    EXPECT_TRUE(Expand(handMade, expanded));
    EXPECT_EQ(expanded, FromText("AA"));
}

struct RoundTripCase {
    const char* name;
    Bytes data;
    Presence presence;
    Lengths lengths; // all zero: Huffman lengths from the data
};

class HuffmanRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(HuffmanRoundTrip, ExpandsToTheExactOriginalBytes) {
    const RoundTripCase& c = GetParam();
    // All-zero lengths choose the path that derives the codes from the data; a single non-zero
    // length means the case brings its own table.
    const bool huffman = std::all_of(c.lengths.begin(), c.lengths.end(), [](int l) { return !l; });
    const Bytes coded = huffman ? EncodeWithHuffmanCodes(c.data, c.presence)
                                : Encode(c.data, CanonicalCodes(c.lengths), c.presence);
    // Starts out non-empty, so the case whose data is empty shows that the content was really
    // replaced.
    Bytes expanded{0xEE};
    ContainerTestLog log;
    EXPECT_TRUE(Expand(coded, expanded));
    EXPECT_EQ(expanded, c.data);
    EXPECT_TRUE(log.GetRecords().empty());
}

namespace {

// The end symbol comes last, so ChainLengths gives it one of the two longest codes.
std::vector<int> SymbolsUpTo(int last) {
    std::vector<int> symbols;
    for (int symbol = 0; symbol <= last; ++symbol)
        symbols.push_back(symbol);
    symbols.push_back(kEnd);
    return symbols;
}

Bytes OneOfEach(int last) {
    Bytes bytes;
    // Counts down, so with chain lengths the longest byte code is the first one in the data.
    for (int symbol = last; symbol >= 0; --symbol)
        bytes.push_back(uint8_t(symbol));
    return bytes;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Files, HuffmanRoundTrip,
    testing::Values(RoundTripCase{"TextWithListedSymbols", Sample(), Presence::List, {}},
                    RoundTripCase{"TextWithAllPresenceBits", Sample(), Presence::AllBits, {}},
                    RoundTripCase{"EveryByteValue", EveryByteValue(), Presence::Auto, {}},
                    RoundTripCase{"OneByteSymbol", Bytes(100, 'z'), Presence::List, {}},
                    RoundTripCase{"OnlyTheEndSymbol", {}, Presence::AllBits, {}},
                    // 40 symbols with codes of 1 to 39 bits: lengths past 32 use the 8-bit field.
                    RoundTripCase{"CodesLongerThan32Bits", OneOfEach(38), Presence::AllBits,
                                  ChainLengths(SymbolsUpTo(38))},
                    // 257 symbols with codes of 1 to 256 bits: the widest length field.
                    RoundTripCase{"CodesOf256Bits", OneOfEach(255), Presence::AllBits,
                                  ChainLengths(SymbolsUpTo(255))}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(HuffmanExpander, AnEmptyInputGivesAnEmptyOutput) {
    Bytes expanded{1};
    // This file has no bytes at all and is accepted. Coding empty data is different, since that
    // still writes a table and the end symbol.
    EXPECT_TRUE(Expand({}, expanded));
    EXPECT_TRUE(expanded.empty());
}

TEST(HuffmanExpander, EveryTruncationIsRefusedWithAnError) {
    const Bytes coded = EncodeWithHuffmanCodes(Sample());
    // Starts at 1 because a length of 0 is the empty input, which is accepted.
    for (size_t length = 1; length < coded.size(); ++length) {
        ContainerTestLog log;
        Bytes expanded;
        EXPECT_FALSE(Expand(Bytes(coded.begin(), coded.begin() + long(length)), expanded))
            << length;
        EXPECT_NE(log.GetText().find("HuffmanDecoder: "), std::string::npos);
        // Bytes decoded before the cut may remain in the output, but never more than the whole
        // text has.
        EXPECT_LE(expanded.size(), Sample().size());
    }
}

// A flipped bit may still give a well-formed file; whatever the verdict, the expander must
// stop within the input and say why when it refuses.
TEST(HuffmanExpander, EveryFlippedBitEndsCleanly) {
    const Bytes coded = EncodeWithHuffmanCodes(Sample());
    for (size_t bit = 0; bit < coded.size() * 8; ++bit) {
        Bytes corrupted = coded;
        // Bit 0 is the top bit of the first byte. For bit 10 the modulo is taken before the shift,
        // so byte 1 is changed with 0x80 >> 2 = 0x20.
        corrupted[bit / 8] ^= uint8_t(0x80 >> bit % 8);
        ContainerTestLog log;
        Bytes expanded;
        const bool ok = Expand(corrupted, expanded);
        // Works in both directions: a refusal needs a message, and a success must not leave one.
        EXPECT_EQ(log.GetRecords().empty(), ok) << bit;
        // A coded symbol takes at least one bit, so a byte of input can yield at most eight bytes
        // of output.
        EXPECT_LE(expanded.size(), corrupted.size() * 8) << bit;
    }
}

struct MalformedCase {
    const char* name;
    // The codes are written out because clashing tables like these cannot come from CanonicalCodes
    // with proper lengths.
    std::vector<std::pair<int, std::string>> codes; // symbol and its code as '0'/'1'
    std::string data;                               // raw data bits after the table
    const char* error;
};

class HuffmanMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(HuffmanMalformed, IsRefusedWithAnError) {
    const MalformedCase& c = GetParam();
    CodeTable codes;
    for (const auto& [symbol, bits] : c.codes) {
        for (char bit : bits)
            codes[size_t(symbol)].push_back(bit == '1');
    }
    BitWriter out;
    WriteTable(out, codes, Presence::List);
    for (char bit : c.data)
        out.Bit(bit == '1');
    ContainerTestLog log;
    Bytes expanded;
    EXPECT_FALSE(Expand(out.Get(), expanded));
    EXPECT_NE(log.GetText().find(c.error), std::string::npos) << log.GetText();
}

// Symbol 98 is 'b'. It is blamed in all three clashes, even where its code is the shorter one,
// because 'a' was entered before it. In the fourth case 0001 reads as 'a' and then 01, which no
// symbol has. In the last one eight zero bits are four times 'a', and no end symbol follows.
INSTANTIATE_TEST_SUITE_P(Tables, HuffmanMalformed,
                         testing::Values(MalformedCase{"TwoSymbolsShareACode",
                                                       {{'a', "0"}, {'b', "0"}, {kEnd, "1"}},
                                                       "1",
                                                       "symbol 98 clashes"},
                                         MalformedCase{"ACodeIsThePrefixOfALaterOne",
                                                       {{'a', "0"}, {'b', "01"}, {kEnd, "1"}},
                                                       "1",
                                                       "symbol 98 clashes"},
                                         MalformedCase{"ALaterCodeIsThePrefixOfAnEarlierOne",
                                                       {{'a', "01"}, {'b', "0"}, {kEnd, "1"}},
                                                       "1",
                                                       "symbol 98 clashes"},
                                         MalformedCase{"DataFollowsACodeThatIsNotInTheTable",
                                                       {{'a', "00"}, {kEnd, "1"}},
                                                       "0001",
                                                       "not in its table"},
                                         MalformedCase{"DataStopsBeforeTheEndSymbol",
                                                       {{'a', "00"}, {kEnd, "1"}},
                                                       "00000000",
                                                       "ends before its end symbol"}),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HuffmanExpander, TwoExpansionsInARowStartFromACleanReader) {
    const Bytes coded = EncodeWithHuffmanCodes(Sample());
    Bytes expanded;
    ContainerTestLog log;
    // Cutting the file past the middle makes the first run fail partway; bits or table entries
    // left over from it would spoil the second.
    EXPECT_FALSE(
        Expand(Bytes(coded.begin(), coded.begin() + long(coded.size() / 2) + 1), expanded));
    EXPECT_TRUE(Expand(coded, expanded));
    EXPECT_EQ(expanded, Sample());
}

TEST(HuffmanExpander, AnOutputThatCannotBeWrittenIsAnError) {
    const Bytes coded = EncodeWithHuffmanCodes(Sample());
    File input = TemporaryWith(coded);
    // /dev/null is opened for reading, so writing to this stream fails although the pointer is
    // valid.
    File readOnly(std::fopen("/dev/null", "rb"));
    ASSERT_TRUE(readOnly);
    ContainerTestLog log;
    EXPECT_FALSE(HuffmanDecoder(input.get(), readOnly.get()));
    EXPECT_NE(log.GetText().find("could not write"), std::string::npos);
    // Null files are refused with false as well, whichever of the two is missing.
    EXPECT_FALSE(HuffmanDecoder(input.get(), nullptr));
    EXPECT_FALSE(HuffmanDecoder(nullptr, readOnly.get()));
}
