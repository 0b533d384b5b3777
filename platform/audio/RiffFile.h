#pragma once
// Buffered RIFF file access in the style the WAV code expects: open, descend into a chunk found
// by id (or into the RIFF chunk of a given form), ascend out of it (which, for a chunk being
// written, writes its final size), create chunks, read and write. Chunk sizes from a file are
// never trusted beyond the end of the file or of the enclosing chunk.

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform::audio {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourCCRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kFourCCWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFourCCFormat = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kFourCCData = MakeFourCC('d', 'a', 't', 'a');

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;         // of the data, without the 8-byte header
    uint32_t formType = 0;     // RIFF chunks only
    uint64_t headerOffset = 0; // file offset of the chunk's id
    uint64_t dataOffset = 0;   // file offset of the data (after the form type for RIFF)
    bool beingWritten = false;
    bool truncated = false; // the size read ran past the file or the parent and was cut
};

enum class RiffOpenMode { Read, Create };
enum class RiffFind { RiffForm, Chunk };

class RiffFile {
public:
    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // The path is a game path (see platform::ResolvePath). Create truncates or makes the file.
    bool Open(std::string_view path, RiffOpenMode mode);
    // True when the file was open and closed without error.
    bool Close();
    bool IsOpen() const { return mFile != nullptr; }

    // Finds, from the current position, the chunk with chunk.id (or the RIFF chunk of form
    // chunk.formType) inside `parent` (null: the whole file) and moves into its data.
    bool Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find);
    // Moves past the chunk's end; for a chunk being written, first writes its size and a pad
    // byte when the size is odd.
    bool Ascend(RiffChunk& chunk);
    // Writes a chunk header (id and size; a RIFF chunk also its form type) and moves into it.
    bool CreateChunk(RiffChunk& chunk, bool riff);

    // Bytes transferred, or -1 on a failure.
    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    bool Seek(uint64_t offset);
    uint64_t Tell() const;
    uint64_t GetFileSize() const { return mFileSize; }

private:
    bool ReadHeader(uint32_t& id, uint32_t& size);
    bool WriteUint32(uint32_t value);

    FILE* mFile = nullptr;
    bool mFailed = false;
    uint64_t mFileSize = 0;
};

} // namespace platform::audio
