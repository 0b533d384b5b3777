/*
 * Reads and writes PCM wave files through a RiffFile, which walks and builds the chunks. OpenRead
 * and OpenWrite both go through OpenFile, leave the file inside its data chunk and raise mReading
 * or mWriting as their last step, so Read, Write and RewindData refuse after a failed open. A
 * failed open can leave the file handle held until Close, CloseHandle or the destructor lets it
 * go. CopyWaveFile drives one reader and one writer through this sequence.
 */
#include "sound/WavFile.h"

#include "foundation/Debugger.h"

#include <algorithm>
#include <cstring>

using namespace platform::audio;

namespace {

constexpr int32_t kCopyPiece = 256;

void LogRefusal(const char* fileName, const char* reason) {
    gDebugger << "WAV file " << fileName << " refused: " << reason << '\n' << std::flush;
    gDebugger.Flush();
}

// Wave files store the low byte first, whatever the host's order: 0x44, 0xAC gives 0xAC44, which
// is 44100.
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would overflow
// at 24 bits.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

WaveFormat DecodeFormat(const uint8_t (&bytes)[kWaveFormatChunkSize]) {
    WaveFormat format;
    format.formatTag = ReadU16(bytes);
    format.channels = ReadU16(bytes + 2);
    format.samplesPerSecond = ReadU32(bytes + 4);
    format.averageBytesPerSecond = ReadU32(bytes + 8);
    format.blockAlign = ReadU16(bytes + 12);
    format.bitsPerSample = ReadU16(bytes + 14);
    format.extraSize = 0;
    return format;
}

void EncodeFormat(const WaveFormat& format, uint8_t (&bytes)[kWaveFormatChunkSize]) {
    PutU16(bytes, format.formatTag);
    PutU16(bytes + 2, format.channels);
    PutU32(bytes + 4, format.samplesPerSecond);
    PutU32(bytes + 8, format.averageBytesPerSecond);
    PutU16(bytes + 12, format.blockAlign);
    PutU16(bytes + 14, format.bitsPerSample);
}

// The reason a format cannot be used, or null. Every later step divides by these values.
const char* FormatProblem(const WaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm)
        return "the samples are not PCM";
    if (format.blockAlign == 0)
        return "the block alignment is 0";
    if (format.channels == 0)
        return "the channel count is 0";
    if (format.samplesPerSecond == 0 || format.averageBytesPerSecond == 0)
        return "the sample rate is 0";
    return nullptr;
}

} // namespace

WaveFile::~WaveFile() {
    CloseHandle();
}

bool WaveFile::OpenFile(const char* fileName, RiffOpenMode mode) {
    if (mReading || mWriting || !fileName || !mFile.Open(fileName, mode))
        return false;
    mRiffChunk = {};
    mRiffChunk.formType = kFourCCWave;
    mDataChunk = {};
    mDataChunk.id = kFourCCData;
    return true;
}

int32_t WaveFile::OpenRead(const char* fileName, WaveFormat& format) {
    if (!OpenFile(fileName, RiffOpenMode::Read) ||
        !mFile.Descend(mRiffChunk, nullptr, RiffFind::RiffForm))
        return -1;
    RiffChunk formatChunk;
    formatChunk.id = kFourCCFormat;
    if (!mFile.Descend(formatChunk, &mRiffChunk, RiffFind::Chunk))
        return -1;
    uint8_t bytes[kWaveFormatChunkSize];
    // A longer format chunk is accepted: with 18 bytes, the first 16 are read and the Ascend below
    // skips the other 2.
    if (formatChunk.size < kWaveFormatChunkSize ||
        mFile.Read(bytes, kWaveFormatChunkSize) != int32_t(kWaveFormatChunkSize)) {
        LogRefusal(fileName, "the format chunk is short");
        return -1;
    }
    const WaveFormat read = DecodeFormat(bytes);
    if (const char* problem = FormatProblem(read)) {
        LogRefusal(fileName, problem);
        return -1;
    }
    if (!mFile.Ascend(formatChunk) || !mFile.Descend(mDataChunk, &mRiffChunk, RiffFind::Chunk))
        return -1;
    if (mDataChunk.truncated) {
        gDebugger << "WAV file " << fileName << ": the data runs past the end of the file; using "
                  << mDataChunk.size << " bytes" << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    // The size is returned as int32_t with -1 for failure, so anything above INT32_MAX would come
    // out negative.
    if (mDataChunk.size > uint32_t(INT32_MAX)) {
        LogRefusal(fileName, "the data is too large");
        return -1;
    }
    // The caller's format is written only here, so a refused file leaves it untouched.
    format = read;
    mDataRead = 0;
    mReading = true;
    return int32_t(mDataChunk.size);
}

int32_t WaveFile::OpenWrite(const char* fileName, const WaveFormat& format) {
    if (!OpenFile(fileName, RiffOpenMode::Create) || !mFile.CreateChunk(mRiffChunk, true))
        return -1;
    RiffChunk formatChunk;
    formatChunk.id = kFourCCFormat;
    formatChunk.size = kWaveFormatChunkSize;
    uint8_t bytes[kWaveFormatChunkSize];
    EncodeFormat(format, bytes);
    // The format chunk has to be left before the data chunk is created, or the data would nest
    // inside it. The data chunk stays open for Write.
    if (!mFile.CreateChunk(formatChunk, false) ||
        mFile.Write(bytes, kWaveFormatChunkSize) != int32_t(kWaveFormatChunkSize) ||
        !mFile.Ascend(formatChunk) || !mFile.CreateChunk(mDataChunk, false))
        return -1;
    mWriting = true;
    return 0;
}

int32_t WaveFile::Read(void* buffer, int32_t count) {
    if (!mReading || count < 0)
        return -1;
    // With 1000 bytes of data and 900 read, a request for 256 becomes 100, and at the end 0. This
    // keeps chunks that follow the data out of the samples.
    const int32_t wanted =
        int32_t(std::min<uint32_t>(uint32_t(count), mDataChunk.size - mDataRead));
    const int32_t read = mFile.Read(buffer, wanted);
    if (read > 0)
        mDataRead += uint32_t(read);
    return read;
}

int32_t WaveFile::Write(const void* buffer, int32_t count) {
    if (!mWriting)
        return -1;
    return mFile.Write(buffer, count);
}

bool WaveFile::RewindData() {
    if (!mReading || !mFile.Seek(mDataChunk.dataOffset))
        return false;
    mDataRead = 0;
    return true;
}

bool WaveFile::Close() {
    const bool wasOpen = mReading || mWriting;
    mReading = mWriting = false;
    if (!wasOpen) {
        mFile.Close();
        return false;
    }
    // The data chunk lies inside the RIFF chunk, so it is left first.
    const bool ascended = mFile.Ascend(mDataChunk) && mFile.Ascend(mRiffChunk);
    const bool closed = mFile.Close();
    return ascended && closed;
}

void WaveFile::CloseHandle() {
    mReading = mWriting = false;
    mFile.Close();
}

bool CopyWaveFile(const char* destination, const char* source) {
    WaveFile in;
    WaveFormat format;
    const int32_t size = in.OpenRead(source, format);
    // A source with no sample data fails here too, before the destination is created.
    if (size < 1) {
        in.CloseHandle();
        return false;
    }
    WaveFile out;
    if (out.OpenWrite(destination, format) != 0) {
        out.CloseHandle();
        in.CloseHandle();
        return false;
    }
    uint8_t piece[kCopyPiece];
    int32_t left = size;
    bool complete = true;
    // 600 bytes go as 256, 256 and 88. A read that ends early leaves left above 0, which makes the
    // result false.
    while (left > 0) {
        const int32_t read = in.Read(piece, std::min(left, kCopyPiece));
        if (read < 1)
            break;
        if (out.Write(piece, read) != read) {
            complete = false;
            break;
        }
        left -= read;
    }
    // Both closes run before the result is combined; inside the && a failure would skip the
    // second.
    const bool outClosed = out.Close();
    const bool inClosed = in.Close();
    return complete && left == 0 && outClosed && inClosed;
}
