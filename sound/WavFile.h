#pragma once
// Reads and writes RIFF WAVE files: the 16-byte format chunk and the data chunk. A file is
// either being read or being written, never both.

#include "platform/audio/AudioTypes.h"
#include "platform/audio/RiffFile.h"

#include <cstdint>

using WaveFormat = platform::audio::WaveFormat;

class WaveFile {
public:
    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens the file and moves to the start of its sample data; returns the data size, or -1
    // when the object is already open or the file is missing, not a WAV file, or holds a
    // format we cannot play (anything but PCM, or a zero block alignment, rate or channel
    // count); those are logged. A data chunk that runs past the end of the file is cut to what
    // is there. The format's extra size is set to 0.
    int32_t OpenRead(const char* fileName, WaveFormat& format);
    // Creates the file with the 16-byte format and an empty data chunk; 0, or -1 on failure.
    int32_t OpenWrite(const char* fileName, const WaveFormat& format);

    // Bytes moved, or -1 when not open that way. Reading stops at the end of the sample data.
    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    // Back to the first sample, for a looping stream that ran out; false when not reading.
    bool RewindData();

    // Leaves the data and RIFF chunks (a written file gets its final chunk sizes) and closes;
    // true only when all three steps succeeded. The file is closed in every case.
    bool Close();
    // Closes the handle without finishing the chunks.
    void CloseHandle();

    bool IsReading() const { return mReading; }
    bool IsWriting() const { return mWriting; }
    uint32_t GetDataSize() const { return mDataChunk.size; }

private:
    // Opens the file when this object is not in use, and resets the chunk records.
    bool OpenFile(const char* fileName, platform::audio::RiffOpenMode mode);

    platform::audio::RiffFile mFile;
    platform::audio::RiffChunk mDataChunk;
    platform::audio::RiffChunk mRiffChunk;
    uint32_t mDataRead = 0;
    bool mReading = false;
    bool mWriting = false;
};

// Copies the sample data of one WAV file into a new one with the same format, in pieces of at
// most 256 bytes. True only when all the data arrived and both files closed cleanly.
bool CopyWaveFile(const char* destination, const char* source);
