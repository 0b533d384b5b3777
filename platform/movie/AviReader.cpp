/*
 * Opens an uncompressed AVI movie, describes its first video stream and hands out its frames by
 * number. Open runs a parser over the nested RIFF chunks: it takes frame size, row order and rate
 * from the 'hdrl' list, then walks the 'movi' list and records where each frame's bytes lie
 * without loading them. ReadFrame later seeks to a recorded offset, so the file stays open after a
 * successful Open. The parser fills the reader's own video description and error text in place;
 * when it fails, Open clears the description but keeps the text.
 */
#include "platform/movie/AviReader.h"

#include "platform/FileSystem.h"
#include "platform/movie/AviLayout.h"
#include "platform/movie/LittleEndian.h"

#include <algorithm>

namespace platform::movie {

namespace {

// The id and the size, four bytes each, that stand before a chunk's data. The size field does not
// count them.
constexpr std::uint64_t kChunkHeaderBytes = 8;
// 'rec ' lists only group a moment's chunks; anything nested deeper is not a movie we wrote.
constexpr int kMaxRecordDepth = 2;

// Quotes an id for an error message, lowest byte first as it lies in the file. Bytes outside
// printable ASCII become '?', so a damaged id cannot garble the text.
std::string FourCCText(std::uint32_t id) {
    std::string text = "'";
    for (int i = 0; i < 4; ++i) {
        const char c = char(id >> (8 * i));
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text + "'";
}

// One chunk as found in the file; `end` is where its next sibling starts.
struct Chunk {
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    // Offsets are 64-bit while sizes are 32-bit, so data + size cannot wrap even for a size of
    // 0xFFFFFFFF and the bounds checks stay valid.
    std::uint64_t data = 0;
    std::uint64_t end = 0;
    std::uint32_t listType = 0; // LIST chunks: their type; the children start at data + 4
    std::uint64_t ChildrenStart() const { return data + 4; }
    std::uint64_t DataEnd() const { return data + size; }
};

// Frames a second between one frame an hour and a thousand a second.
bool IsUsableRate(std::uint32_t rate, std::uint32_t scale) {
    // Compares by multiplying in 64 bits, which avoids both rounding and overflow. 30000/1001
    // passes: 30000 <= 1001000 and 108000000 >= 1001.
    return rate != 0 && scale != 0 && std::uint64_t(rate) <= std::uint64_t(scale) * 1000 &&
           std::uint64_t(rate) * 3600 >= scale;
}

// The frame chunk ids of one stream: "##db" and "##dc" (both hold uncompressed frames here).
bool IsFrameChunkOf(std::uint32_t id, std::uint32_t stream) {
    // The first two characters of the id, the stream digits, are in the low half and the
    // two-letter kind is in the high half, so each half is compared by itself.
    const std::uint32_t suffix = id & 0xFFFF0000u;
    return (id & 0xFFFFu) == (AviFrameChunkId(stream) & 0xFFFFu) &&
           (suffix == (MakeFourCC(0, 0, 'd', 'b') & 0xFFFF0000u) ||
            suffix == (MakeFourCC(0, 0, 'd', 'c') & 0xFFFF0000u));
}

// Makes one pass over an open file. It borrows the file, the description and the error text by
// reference, so all three must outlive it, and it expects an empty description because frames are
// appended to it.
class AviParser {
public:
    AviParser(audio::RiffFile& file, AviVideo& video, std::string& error)
        : mFile(file), mVideo(video), mError(error) {}

    // Any non-zero result from a step ends the parse and is passed up unchanged, with the error
    // text already set by Fail.
    HResult Parse() {
        Chunk riff;
        if (HResult r = ReadRiffHeader(riff))
            return r;
        bool haveHeaders = false, haveMovie = false;
        Chunk movie;
        // Each chunk ends at least 8 bytes after it starts, so the walk always advances, even over
        // chunks of size 0. Unknown chunks are stepped over.
        for (std::uint64_t at = riff.ChildrenStart(); at < riff.DataEnd();) {
            Chunk chunk;
            if (HResult r = ReadChunk(at, riff.end, "the file", chunk))
                return r;
            if (chunk.id == kFourCCList && chunk.listType == kFourCCHeaderList && !haveHeaders) {
                if (HResult r = ParseHeaderList(chunk))
                    return r;
                haveHeaders = true;
            } else if (chunk.id == kFourCCList && chunk.listType == kFourCCMovieList &&
                       !haveMovie) {
                // The list is only remembered here, because its frames cannot be recognised or
                // measured until the headers have given the stream number and frame size. This
                // also lets 'movi' come before 'hdrl'.
                movie = chunk;
                haveMovie = true;
            }
            at = chunk.end;
        }
        if (!haveHeaders)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it has no 'hdrl' header list");
        if (!haveMovie)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it has no 'movi' list");
        return ParseMovieList(movie, 0);
    }

private:
    // Returns the code it is given so that a caller can record the reason and leave in one
    // statement.
    HResult Fail(HResult code, std::string text) {
        mError = std::move(text);
        return code;
    }

    // Seeks before each read, so callers need not care where an earlier read left the file. A
    // short read counts as a failure.
    HResult ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count) {
        if (!mFile.Seek(offset) || mFile.Read(buffer, std::int32_t(count)) != std::int32_t(count))
            return Fail(VFW_E_FILE_TOO_SHORT,
                        "it cannot be read at offset " + std::to_string(offset));
        return S_OK;
    }

    HResult ReadRiffHeader(Chunk& riff) {
        const std::uint64_t fileSize = mFile.GetFileSize();
        std::uint8_t header[12];
        // The size test comes first, and it also keeps fileSize - 8 in the message further down
        // from going below zero.
        if (fileSize < sizeof header || ReadAt(0, header, sizeof header) != S_OK)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it is too short to be an AVI file");
        if (ReadLe32(header) != audio::kFourCCRiff || ReadLe32(header + 8) != kFourCCAvi)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it is not a RIFF 'AVI ' file");
        riff.id = audio::kFourCCRiff;
        riff.size = ReadLe32(header + 4);
        riff.listType = kFourCCAvi;
        riff.data = kChunkHeaderBytes;
        // The declared size includes the four bytes of the 'AVI ' type, so a smaller value would
        // put the end before the first child at offset 12.
        if (riff.size < 4)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "its RIFF size is too small");
        // A 1000-byte file may declare at most 992 bytes. A smaller declaration is accepted, and
        // whatever follows the RIFF chunk is ignored.
        if (riff.DataEnd() > fileSize)
            return Fail(VFW_E_FILE_TOO_SHORT, "it is truncated: the RIFF chunk declares " +
                                                  std::to_string(riff.size) + " bytes, the file " +
                                                  "holds " + std::to_string(fileSize - 8));
        riff.end = riff.DataEnd();
        return S_OK;
    }

    // Reads the chunk header at `at` and checks that the chunk lies inside its parent.
    HResult ReadChunk(std::uint64_t at, std::uint64_t parentEnd, const char* parentName,
                      Chunk& chunk) {
        // One to seven stray bytes at the end of a list cannot hold a header and are an error, not
        // padding.
        if (at + kChunkHeaderBytes > parentEnd)
            return Fail(VFW_E_FILE_TOO_SHORT, "a chunk header at offset " + std::to_string(at) +
                                                  " runs past the end of " + parentName);
        std::uint8_t header[kChunkHeaderBytes];
        if (HResult r = ReadAt(at, header, sizeof header))
            return r;
        chunk.id = ReadLe32(header);
        chunk.size = ReadLe32(header + 4);
        chunk.data = at + kChunkHeaderBytes;
        if (chunk.DataEnd() > parentEnd)
            return Fail(VFW_E_FILE_TOO_SHORT, "the " + FourCCText(chunk.id) + " chunk at offset " +
                                                  std::to_string(at) + " runs past the end of " +
                                                  parentName);
        // A missing pad byte after the last chunk of a list is harmless.
        chunk.end = std::min(chunk.DataEnd() + (chunk.size & 1), parentEnd);
        if (chunk.id == kFourCCList) {
            std::uint8_t type[4];
            // Guarantees that ChildrenStart() is not beyond DataEnd() for any list that is
            // accepted.
            if (chunk.size < 4)
                return Fail(VFW_E_INVALID_FILE_FORMAT,
                            "a LIST at offset " + std::to_string(at) + " has no type");
            if (HResult r = ReadAt(chunk.data, type, 4))
                return r;
            chunk.listType = ReadLe32(type);
        }
        return S_OK;
    }

    // Reads the first `count` bytes of a chunk that must hold at least `required`.
    HResult ReadFields(const Chunk& chunk, std::uint8_t* fields, std::uint32_t count,
                       std::uint32_t required) {
        if (chunk.size < required)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "its " + FourCCText(chunk.id) + " chunk holds " +
                                                       std::to_string(chunk.size) +
                                                       " bytes, at least " +
                                                       std::to_string(required) + " are needed");
        // Clearing first makes the fields that a shorter chunk leaves out read as zero, such as
        // the optional last 8 bytes of 'strh'. The buffer must have room for count bytes.
        std::fill_n(fields, count, 0);
        return ReadAt(chunk.data, fields, std::min(count, chunk.size));
    }

    // Accepts the main header and the stream lists in any order, which is why the frame rate is
    // chosen only after the loop, when both of its sources have been read.
    HResult ParseHeaderList(const Chunk& list) {
        bool haveMain = false;
        std::uint32_t streamNumber = 0;
        for (std::uint64_t at = list.ChildrenStart(); at < list.DataEnd();) {
            Chunk chunk;
            if (HResult r = ReadChunk(at, list.DataEnd(), "the 'hdrl' list", chunk))
                return r;
            if (chunk.id == kFourCCMainHeader && !haveMain) {
                std::uint8_t fields[kMainHeaderSize];
                if (HResult r = ReadFields(chunk, fields, kMainHeaderSize, kMainHeaderSize))
                    return r;
                mMicroSecPerFrame = ReadLe32(fields + kMainMicroSecPerFrame);
                haveMain = true;
            } else if (chunk.id == kFourCCList && chunk.listType == kFourCCStreamList) {
                // The number goes up for every stream list, video or not, because frame chunk ids
                // name a stream by its position among all of them.
                if (HResult r = ParseStreamList(chunk, streamNumber++))
                    return r;
            }
            at = chunk.end;
        }
        if (!haveMain)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it has no 'avih' main header");
        if (!mHaveVideo)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "it has no video stream");
        return ChooseFrameRate();
    }

    // Relies on 'strh' coming before 'strf': until the header has shown a video stream, a format
    // chunk is passed over. Lists of other kinds succeed without storing anything.
    HResult ParseStreamList(const Chunk& list, std::uint32_t streamNumber) {
        if (mHaveVideo)
            return S_OK; // the first video stream is the one shown
        std::uint8_t header[kStreamHeaderSize];
        bool haveHeader = false, isVideo = false;
        for (std::uint64_t at = list.ChildrenStart(); at < list.DataEnd();) {
            Chunk chunk;
            if (HResult r = ReadChunk(at, list.DataEnd(), "a 'strl' list", chunk))
                return r;
            if (chunk.id == kFourCCStreamHeader && !haveHeader) {
                if (HResult r = ReadFields(chunk, header, kStreamHeaderSize, kStreamHeaderRequired))
                    return r;
                haveHeader = true;
                isVideo = ReadLe32(header + kStreamType) == kFourCCVideo;
            } else if (chunk.id == kFourCCStreamFormat && isVideo) {
                // Frame ids have two decimal digits, so stream 100 would produce the same id as
                // stream 0 and pick up its frames.
                if (streamNumber > 99)
                    return Fail(VFW_E_INVALID_FILE_FORMAT, "its video stream number is over 99");
                if (HResult r = ParseBitmapInfo(chunk))
                    return r;
                mStreamRate = ReadLe32(header + kStreamRate);
                mStreamScale = ReadLe32(header + kStreamScale);
                mVideoStream = streamNumber;
                mHaveVideo = true;
                return S_OK;
            }
            at = chunk.end;
        }
        if (isVideo)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "its video stream has no 'strf' format");
        return S_OK;
    }

    HResult ParseBitmapInfo(const Chunk& format) {
        std::uint8_t info[kBitmapInfoSize];
        if (HResult r = ReadFields(format, info, kBitmapInfoSize, kBitmapInfoSize))
            return r;
        const std::uint32_t infoSize = ReadLe32(info + kBitmapSize);
        const std::int32_t width = std::int32_t(ReadLe32(info + kBitmapWidth));
        const std::int32_t height = std::int32_t(ReadLe32(info + kBitmapHeight));
        const std::uint16_t planes = ReadLe16(info + kBitmapPlanes);
        const std::uint16_t bits = ReadLe16(info + kBitmapBitCount);
        const std::uint32_t compression = ReadLe32(info + kBitmapCompression);
        // A header longer than 40 bytes is accepted as long as it fits in the chunk; the extra
        // fields are not read.
        if (infoSize < kBitmapInfoSize || infoSize > format.size)
            return Fail(VFW_E_INVALID_FILE_FORMAT,
                        "its bitmap header size " + std::to_string(infoSize) + " is wrong");
        if (compression != kBitmapUncompressed)
            return Fail(VFW_E_UNSUPPORTED_STREAM, "its video is compressed (" +
                                                      FourCCText(compression) +
                                                      "); only uncompressed frames are played");
        if (bits != 16 && bits != 24 && bits != 32)
            return Fail(VFW_E_UNSUPPORTED_STREAM, "its frames have " + std::to_string(bits) +
                                                      " bits a pixel; 16, 24 or 32 are played");
        if (planes != 1)
            return Fail(VFW_E_INVALID_FILE_FORMAT,
                        "its bitmap header names " + std::to_string(planes) + " planes");
        // The height's sign gives the row order; the most negative value has no magnitude.
        const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
        // The width is tested for its sign before the cast to unsigned, and the height by its
        // magnitude, since a negative height is valid.
        if (width <= 0 || std::uint32_t(width) > kMaxAviFrameSide || rows == 0 ||
            rows > kMaxAviFrameSide)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "its frame size " + std::to_string(width) +
                                                       " x " + std::to_string(height) +
                                                       " is out of range");
        mVideo.width = std::uint32_t(width);
        mVideo.height = std::uint32_t(rows);
        mVideo.bitsPerPixel = bits;
        mVideo.bottomUp = height > 0;
        // A row of 3 pixels at 24 bits takes 9 bytes and is stored as (72 + 31) / 32 * 4 = 12. The
        // frame size includes this padding.
        mVideo.stride = std::uint32_t(AviStride(mVideo.width, bits));
        mVideo.frameBytes = mVideo.stride * mVideo.height;
        return S_OK;
    }

    // The video stream's own rate, else the main header's frame period.
    HResult ChooseFrameRate() {
        // Both members stay 0 if the stream gave no rate, and a zero is rejected, so this falls
        // through to the main header.
        if (IsUsableRate(mStreamRate, mStreamScale)) {
            mVideo.rate = mStreamRate;
            mVideo.scale = mStreamScale;
        } else if (IsUsableRate(1'000'000, mMicroSecPerFrame)) {
            // A period of 40000 microseconds becomes 1000000/40000, which is 25 frames a second,
            // without rounding.
            mVideo.rate = 1'000'000;
            mVideo.scale = mMicroSecPerFrame;
        } else {
            return Fail(VFW_E_INVALID_FILE_FORMAT,
                        "it has no usable frame rate (stream " + std::to_string(mStreamRate) + "/" +
                            std::to_string(mStreamScale) + ", main header " +
                            std::to_string(mMicroSecPerFrame) + " microseconds a frame)");
        }
        return S_OK;
    }

    // Collects frames in file order, descending into 'rec ' lists where they occur, so a frame's
    // number is its position in this walk. Chunks of other streams are skipped.
    HResult ParseMovieList(const Chunk& list, int depth) {
        for (std::uint64_t at = list.ChildrenStart(); at < list.DataEnd();) {
            Chunk chunk;
            if (HResult r = ReadChunk(at, list.DataEnd(), "the 'movi' list", chunk))
                return r;
            if (chunk.id == kFourCCList && chunk.listType == kFourCCRecordList) {
                // The 'movi' list is depth 0, so a 'rec ' inside a 'rec ' is still read and a
                // third level is refused. This bounds the recursion on a malformed file.
                if (depth >= kMaxRecordDepth)
                    return Fail(VFW_E_INVALID_FILE_FORMAT, "its 'rec ' lists nest too deeply");
                if (HResult r = ParseMovieList(chunk, depth + 1))
                    return r;
            } else if (IsFrameChunkOf(chunk.id, mVideoStream)) {
                if (HResult r = AddFrame(chunk))
                    return r;
            }
            at = chunk.end;
        }
        return S_OK;
    }

    // An empty chunk repeats the frame before it.
    HResult AddFrame(const Chunk& chunk) {
        if (chunk.size == 0) {
            // Copies the entry, not the pixels, so both numbers lead to the same bytes. With no
            // earlier frame a default entry keeps the numbering in step.
            mVideo.frames.push_back(mVideo.frames.empty() ? AviFrameEntry{} : mVideo.frames.back());
            return S_OK;
        }
        if (chunk.size < mVideo.frameBytes)
            return Fail(VFW_E_INVALID_FILE_FORMAT, "frame " + std::to_string(mVideo.frames.size()) +
                                                       " holds " + std::to_string(chunk.size) +
                                                       " bytes where its layout needs " +
                                                       std::to_string(mVideo.frameBytes));
        // Records the size the layout needs, not the chunk's own, so surplus bytes at the end of a
        // chunk are never read.
        mVideo.frames.push_back({chunk.data, mVideo.frameBytes});
        return S_OK;
    }

    audio::RiffFile& mFile;
    AviVideo& mVideo;
    std::string& mError;
    // Zero until 'avih' has been read, and zero is also what makes ChooseFrameRate reject it.
    std::uint32_t mMicroSecPerFrame = 0;
    std::uint32_t mStreamRate = 0;
    std::uint32_t mStreamScale = 0;
    std::uint32_t mVideoStream = 0;
    // Set once the format has been accepted; from then on later stream lists are ignored.
    bool mHaveVideo = false;
};

} // namespace

// Drops the movie opened before, even if the new one then fails. On success the file is left open
// for ReadFrame.
HResult AviReader::Open(std::string_view gamePath) {
    Close();
    if (!PathExists(gamePath) || IsDirectory(gamePath)) {
        mError = "the file does not exist";
        return VFW_E_NOT_FOUND;
    }
    if (!mFile.Open(gamePath, audio::RiffOpenMode::Read)) {
        mError = "the file cannot be opened";
        return VFW_E_NOT_FOUND;
    }
    AviParser parser(mFile, mVideo, mError);
    if (HResult r = parser.Parse()) {
        // Discards a description that may be half filled. Close leaves mError alone, so the
        // parser's reason survives for the caller.
        Close();
        return r;
    }
    return S_OK;
}

void AviReader::Close() {
    mFile.Close();
    mVideo = AviVideo{};
}

// Replaces the contents of bytes with one whole frame, rows still padded and in the file's order.
// A bad index or a reader that is not open leaves bytes untouched.
HResult AviReader::ReadFrame(std::uint64_t index, std::vector<std::uint8_t>& bytes) {
    if (!IsOpen())
        return MS_E_NOTINIT;
    if (index >= mVideo.FrameCount())
        return E_INVALIDARG;
    const AviFrameEntry& entry = mVideo.frames[index];
    // Success with an empty vector means there are no pixels for this number, so callers must
    // check for it before using the data.
    if (entry.size == 0) {
        bytes.clear();
        return S_OK;
    }
    bytes.resize(entry.size);
    // If this fails, bytes already has the full frame size but its contents are not a valid frame;
    // go by the result, not the size.
    if (!mFile.Seek(entry.offset) ||
        mFile.Read(bytes.data(), std::int32_t(entry.size)) != std::int32_t(entry.size)) {
        mError = "frame " + std::to_string(index) + " can no longer be read";
        return VFW_E_FILE_TOO_SHORT;
    }
    return S_OK;
}

} // namespace platform::movie
