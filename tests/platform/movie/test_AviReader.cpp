// The AVI reader and writer: what a movie's headers and chunks become, and how broken files fail.

#include "AviBytes.h"
#include "platform/movie/AviReader.h"
#include "platform/movie/AviWriter.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <climits>

namespace platform::movie {
namespace {

using avi_test::MovieFields;

// Checks the reader against two sources of movies: AviWriter's own output, and files assembled
// field by field and written into a temporary directory. Valid movies must yield their layout,
// timing and frame data. A table of broken ones must give a certain error code and text and leave
// the reader closed. Two sweeps then cut one small movie at each length and overwrite its bytes
// one at a time. The shared reader is opened again and again, often without a Close between.
class AviReaderTest : public ::testing::Test {
protected:
    // Calls that give no name share one path, so a test that loops puts each new file in the place
    // of the last.
    std::string Write(const std::string& bytes, const std::string& name = "movie.avi") {
        dir.MakeFile(name, bytes);
        return dir.Path() + "/" + name;
    }
    // With the default fields a row is 4 * 3 = 12 bytes, already a multiple of four, so a frame
    // holds 24 bytes. The reds 0, 10 and 20 tell the three frames apart.
    static MovieFields ThreeFrames() {
        MovieFields m;
        for (int i = 0; i < 3; ++i)
            m.frames.push_back(avi_test::SolidFrame(m, std::uint8_t(10 * i), 0, 0));
        return m;
    }

    // Declared before the reader and so destroyed after it: members go in reverse order, and the
    // reader may still have a movie from this directory open.
    TempDirectory dir;
    AviReader reader;
};

TEST_F(AviReaderTest, WrittenMovieReadsBackWithItsLayoutRateAndFrames) {
    struct Case {
        std::uint16_t bits;
        std::uint32_t width, height, stride;
    };
    // Rows are padded to four bytes, and the odd width makes that show: 5 pixels take 10 bytes at
    // 16 bits, padded to 12, and 15 bytes at 24 bits, padded to 16. At 32 bits the 20 bytes need
    // no padding.
    for (const Case c : {Case{16, 5, 3, 12}, Case{24, 5, 3, 16}, Case{32, 5, 3, 20}}) {
        SCOPED_TRACE(c.bits);
        const AviVideoFormat format{c.width, c.height, c.bits, 30000, 1001};
        const std::string path = dir.Path() + "/written.avi";
        AviWriter writer;
        ASSERT_TRUE(writer.Create(path, format));
        std::vector<Rgba8> picture(c.width * c.height, Rgba8{200, 100, 50, 255});
        picture[0] = {255, 255, 255, 255}; // top-left
        ASSERT_TRUE(writer.WriteFrame(PackAviFrame(picture, format)));
        ASSERT_TRUE(writer.WriteRepeatedFrame());
        ASSERT_TRUE(writer.Finish());

        ASSERT_EQ(reader.Open(path), S_OK) << reader.ErrorText();
        const AviVideo& video = reader.Video();
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(video.bitsPerPixel, c.bits);
        EXPECT_TRUE(video.bottomUp);
        EXPECT_EQ(video.stride, c.stride);
        EXPECT_EQ(video.frameBytes, c.stride * c.height);
        EXPECT_EQ(video.rate, 30000u);
        EXPECT_EQ(video.scale, 1001u);
        ASSERT_EQ(video.FrameCount(), 2u);
        std::vector<std::uint8_t> first, second;
        ASSERT_EQ(reader.ReadFrame(0, first), S_OK);
        ASSERT_EQ(reader.ReadFrame(1, second), S_OK);
        EXPECT_EQ(first, second) << "an empty chunk repeats the frame before it";
        // Rows are stored bottom-up: the picture's top-left pixel starts the last row.
        const std::uint8_t* topLeft = first.data() + (c.height - 1) * c.stride;
        // The first stored byte is blue at 24 and 32 bits. At 16 bits it is the low byte, five
        // bits of blue and three of green. White gives 0xFF in all three layouts, the other colour
        // in none.
        EXPECT_EQ(topLeft[0], 0xFF);
        EXPECT_NE(first[0], 0xFF);
        // The next case creates its movie at the same path, so this one is closed first.
        reader.Close();
    }
}

TEST_F(AviReaderTest, FrameTimesFollowTheStreamRate) {
    MovieFields m = ThreeFrames();
    m.rate = 30000;
    m.scale = 1001; // 29.97 frames a second
    ASSERT_EQ(reader.Open(Write(avi_test::Bytes(m))), S_OK) << reader.ErrorText();
    const AviVideo& video = reader.Video();
    // Times count 100 ns units. 1001 / 30000 s is 333666.67 of them, so 333666 still lies in frame
    // 0 and 333667 is the first whole unit in frame 1.
    const StreamTime frame = 333667; // 1001 / 30000 s, rounded up
    EXPECT_EQ(video.FrameAt(0), 0u);
    EXPECT_EQ(video.FrameAt(frame - 1), 0u);
    EXPECT_EQ(video.FrameAt(frame), 1u);
    EXPECT_EQ(video.Duration(), 1001000);
    EXPECT_EQ(video.FrameAt(video.Duration() - 1), 2u);
    // FrameAt does not stop at the last frame: at the duration it gives 3 for a movie of three
    // frames, so a caller has to compare the result with FrameCount.
    EXPECT_EQ(video.FrameAt(video.Duration()), 3u);
    // INT64_MAX * 30000 needs more than 64 bits, hence the 128-bit product. The quotient, about
    // 2.8e13, fits again.
    const auto farPastTheEnd =
        std::uint64_t((unsigned __int128)INT64_MAX * 30000 / (1001ull * 10'000'000));
    EXPECT_EQ(video.FrameAt(INT64_MAX), farPastTheEnd) << "no overflow";
}

TEST_F(AviReaderTest, MainHeaderPeriodStandsInForAMissingStreamRate) {
    MovieFields m = ThreeFrames();
    m.rate = 0;
    m.microSecPerFrame = 40000;
    ASSERT_EQ(reader.Open(Write(avi_test::Bytes(m))), S_OK) << reader.ErrorText();
    // 40000 microseconds are 400000 units of 100 ns, for each of three frames.
    EXPECT_EQ(reader.Video().Duration(), 3 * 400000);
}

TEST_F(AviReaderTest, TopDownFramesRecordListsAndOtherStreamsChunks) {
    MovieFields m = ThreeFrames();
    m.height = -2;
    const std::string frame = avi_test::SolidFrame(m, 1, 2, 3);
    m.frames.clear();
    // The one video frame sits inside a 'rec ' list under the id '00dc', between chunks that must
    // not count as frames. "sound" and the JUNK data have odd lengths, so a reader that did not
    // skip the padding byte would lose its place.
    m.extraMovieChunks = avi_test::Chunk("01wb", "sound") +
                         avi_test::List("rec ", avi_test::Chunk("00dc", frame) +
                                                    avi_test::Chunk("01wb", "more sound")) +
                         avi_test::Chunk("JUNK", std::string(7, '\0'));
    ASSERT_EQ(reader.Open(Write(avi_test::Bytes(m))), S_OK) << reader.ErrorText();
    // The sign of the stored height only sets the row order; the height itself is reported as
    // positive.
    EXPECT_FALSE(reader.Video().bottomUp);
    EXPECT_EQ(reader.Video().height, 2u);
    ASSERT_EQ(reader.Video().FrameCount(), 1u);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(reader.ReadFrame(0, bytes), S_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), frame);
}

TEST_F(AviReaderTest, LeadingEmptyChunkIsABlackFrameAndAnEmptyMovieHasNoFrames) {
    MovieFields m = ThreeFrames();
    m.frames.insert(m.frames.begin(), "");
    ASSERT_EQ(reader.Open(Write(avi_test::Bytes(m))), S_OK);
    // Starts non-empty, so that the check below proves ReadFrame cleared it.
    std::vector<std::uint8_t> bytes{1};
    ASSERT_EQ(reader.ReadFrame(0, bytes), S_OK);
    EXPECT_TRUE(bytes.empty());
    // The inserted chunk makes four frames, so index 4 is the first one out of range.
    EXPECT_EQ(reader.ReadFrame(4, bytes), E_INVALIDARG);

    m.frames.clear();
    ASSERT_EQ(reader.Open(Write(avi_test::Bytes(m), "empty.avi")), S_OK);
    EXPECT_EQ(reader.Video().FrameCount(), 0u);
    EXPECT_EQ(reader.Video().Duration(), 0);
}

// One way to break a valid movie. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct BrokenCase {
    const char* name;
    void (*breakIt)(MovieFields&);
    HResult expected;
    const char* reason; // part of the error text
};

// A case spoils one aspect and leaves the rest valid, so that the error can have one cause.
// Structure and value faults expect the invalid-format code, sizes running past their container
// the too-short code, and a compression or depth that is not handled the unsupported code. The
// compression value, stored low byte first, spells the MJPG of the expected text.
const BrokenCase kBrokenCases[] = {
    {"NotRiff", [](MovieFields& m) { m.riffId = "RIFX"; }, VFW_E_INVALID_FILE_FORMAT, "RIFF"},
    {"WaveForm", [](MovieFields& m) { m.form = "WAVE"; }, VFW_E_INVALID_FILE_FORMAT, "RIFF"},
    {"RiffLongerThanFile", [](MovieFields& m) { m.riffSizeDelta = 2; }, VFW_E_FILE_TOO_SHORT,
     "truncated"},
    {"NoHeaderList", [](MovieFields& m) { m.withHeaderList = false; }, VFW_E_INVALID_FILE_FORMAT,
     "hdrl"},
    {"NoMovieList", [](MovieFields& m) { m.withMovieList = false; }, VFW_E_INVALID_FILE_FORMAT,
     "movi"},
    {"ShortMainHeader", [](MovieFields& m) { m.mainHeaderBytes = 40; }, VFW_E_INVALID_FILE_FORMAT,
     "'avih'"},
    {"OnlySound", [](MovieFields& m) { m.streamType = "auds"; }, VFW_E_INVALID_FILE_FORMAT,
     "no video stream"},
    {"ShortFormat", [](MovieFields& m) { m.formatBytes = 20; }, VFW_E_INVALID_FILE_FORMAT,
     "'strf'"},
    {"InfoSizeBeyondChunk", [](MovieFields& m) { m.infoSize = 1000; }, VFW_E_INVALID_FILE_FORMAT,
     "header size"},
    {"Compressed", [](MovieFields& m) { m.compression = 0x47504A4D; }, VFW_E_UNSUPPORTED_STREAM,
     "'MJPG'"},
    {"EightBits", [](MovieFields& m) { m.bitsPerPixel = 8; }, VFW_E_UNSUPPORTED_STREAM, "8 bits"},
    {"TwoPlanes", [](MovieFields& m) { m.planes = 2; }, VFW_E_INVALID_FILE_FORMAT, "planes"},
    {"ZeroWidth", [](MovieFields& m) { m.width = 0; }, VFW_E_INVALID_FILE_FORMAT, "out of range"},
    {"HugeWidth", [](MovieFields& m) { m.width = 5000; }, VFW_E_INVALID_FILE_FORMAT,
     "out of range"},
    {"ZeroHeight", [](MovieFields& m) { m.height = 0; }, VFW_E_INVALID_FILE_FORMAT, "out of range"},
    {"MostNegativeHeight", [](MovieFields& m) { m.height = INT_MIN; }, VFW_E_INVALID_FILE_FORMAT,
     "out of range"},
    {"NoFrameRate",
     [](MovieFields& m) {
         // Both must be zero: with the stream rate alone missing, the main header's period would
         // be used instead.
         m.rate = 0;
         m.microSecPerFrame = 0;
     },
     VFW_E_INVALID_FILE_FORMAT, "frame rate"},
    {"AbsurdFrameRates",
     [](MovieFields& m) {
         // These claim 100000 and 1000000 frames a second. Left at its default, the period would
         // still offer a usable 10.
         m.rate = 100000;
         m.microSecPerFrame = 1;
     },
     VFW_E_INVALID_FILE_FORMAT, "frame rate"},
    {"ShortFrame", [](MovieFields& m) { m.frames[1].resize(5); }, VFW_E_INVALID_FILE_FORMAT,
     "frame 1 holds 5 bytes"},
    {"ChunkPastItsList",
     [](MovieFields& m) { m.extraMovieChunks = avi_test::Chunk("00db", "abcd", 5000); },
     VFW_E_FILE_TOO_SHORT, "runs past the end of the 'movi' list"},
    {"UntypedList", [](MovieFields& m) { m.extraMovieChunks = avi_test::Chunk("LIST", "ab"); },
     VFW_E_INVALID_FILE_FORMAT, "no type"},
    {"RecordListsNestedTooDeeply",
     [](MovieFields& m) {
         // Three levels are refused, while a single 'rec ' list is accepted by the test of record
         // lists above.
         m.extraMovieChunks =
             avi_test::List("rec ", avi_test::List("rec ", avi_test::List("rec ", "")));
     },
     VFW_E_INVALID_FILE_FORMAT, "nest"},
};

class AviReaderBrokenTest : public AviReaderTest,
                            public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(AviReaderBrokenTest, FailsWithItsCodeAndSaysWhy) {
    MovieFields m = ThreeFrames();
    // The frames are already built for 4 x 2 pixels at 24 bits, so cases that change the size or
    // depth also leave frames of the wrong length. The header fault is the one that must be
    // reported.
    GetParam().breakIt(m);
    const HResult r = reader.Open(Write(avi_test::Bytes(m)));
    EXPECT_EQ(r, GetParam().expected) << MovieResultName(r) << ": " << reader.ErrorText();
    EXPECT_NE(reader.ErrorText().find(GetParam().reason), std::string::npos) << reader.ErrorText();
    // A failed Open must leave nothing behind, neither an open file nor a partly filled frame
    // list.
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Video().FrameCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Movies, AviReaderBrokenTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AviReaderTest, MissingFileOrDirectoryIsNotFound) {
    EXPECT_EQ(reader.Open(dir.Path() + "/none.avi"), VFW_E_NOT_FOUND);
    EXPECT_EQ(reader.Open(dir.Path()), VFW_E_NOT_FOUND);
}

TEST_F(AviReaderTest, EveryTruncationOfAMovieFails) {
    const std::string bytes = avi_test::Bytes(ThreeFrames());
    // Stops one byte short of the full length, since the whole file is valid.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const HResult r = reader.Open(Write(bytes.substr(0, length)));
        EXPECT_TRUE(Failed(r)) << "length " << length;
    }
}

TEST_F(AviReaderTest, EveryCorruptedByteEitherFailsOrReadsInsideTheFile) {
    const std::string bytes = avi_test::Bytes(ThreeFrames());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Where the byte already has this value the file stays valid and is simply read.
        for (char value : {'\xFF', '\x00'}) {
            std::string corrupt = bytes;
            corrupt[at] = value;
            if (Failed(reader.Open(Write(corrupt))))
                continue;
            const AviVideo& video = reader.Video();
            std::vector<std::uint8_t> frame;
            for (std::uint64_t i = 0; i < video.FrameCount(); ++i) {
                ASSERT_EQ(reader.ReadFrame(i, frame), S_OK) << "byte " << at << " frame " << i;
                // Empty data is allowed because a frame with no picture before it reads back as
                // empty.
                ASSERT_TRUE(frame.empty() || frame.size() == video.frameBytes);
                ASSERT_LE(video.frames[i].offset + video.frames[i].size, corrupt.size());
            }
        }
    }
}

TEST_F(AviReaderTest, WriterRefusesFormatsTheReaderWouldRefuse) {
    AviWriter writer;
    const std::string path = dir.Path() + "/refused.avi";
    // The fields are width, height, bits, rate and scale; the three refused formats have a zero
    // width, 8 bits and a zero rate.
    EXPECT_FALSE(writer.Create(path, {0, 10, 16, 15, 1}));
    EXPECT_FALSE(writer.Create(path, {10, 10, 8, 15, 1}));
    EXPECT_FALSE(writer.Create(path, {10, 10, 16, 0, 1}));
    ASSERT_TRUE(writer.Create(path, {2, 2, 16, 15, 1}));
    // A 2 x 2 frame at 16 bits takes two rows of 4 bytes, so 3 bytes are refused. The refusal does
    // not spoil the file: Finish still succeeds.
    EXPECT_FALSE(writer.WriteFrame(std::vector<std::uint8_t>(3))) << "a frame of the wrong size";
    EXPECT_TRUE(writer.Finish());
}

} // namespace
} // namespace platform::movie
