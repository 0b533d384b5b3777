/*
 * Walks and writes nested RIFF chunks over a stdio stream, whose file position is the shared
 * cursor. Reading goes Descend, Read, Ascend, with the RiffChunk carrying the bounds from one call
 * to the next. Writing goes CreateChunk, Write, Ascend, and inner chunks are ascended before the
 * outer one so that its size covers them. A short write is remembered until Close reports it.
 */
#include "platform/audio/RiffFile.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace platform::audio {

namespace {

constexpr uint64_t kHeaderBytes = 8;

// Built byte by byte, so the host's byte order does not matter: 44 AC 00 00 gives 44100.
uint32_t FromLittleEndian(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

RiffFile::~RiffFile() {
    Close();
}

bool RiffFile::Open(std::string_view path, RiffOpenMode mode) {
    Close();
    mFile = OpenFile(path, mode == RiffOpenMode::Read ? "rb" : "w+b");
    if (!mFile)
        return false;
    mFailed = false;
    mFileSize = 0;
    // The size becomes the outer limit for Descend.
    if (std::fseek(mFile, 0, SEEK_END) == 0) {
        const long size = std::ftell(mFile);
        mFileSize = size > 0 ? uint64_t(size) : 0;
    }
    std::fseek(mFile, 0, SEEK_SET);
    return true;
}

bool RiffFile::Close() {
    if (!mFile)
        return false;
    // fclose writes out what is still buffered, so it can fail even when each Write succeeded.
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    return closed && !mFailed;
}

uint64_t RiffFile::Tell() const {
    if (!mFile)
        return 0;
    const long position = std::ftell(mFile);
    return position > 0 ? uint64_t(position) : 0;
}

bool RiffFile::Seek(uint64_t offset) {
    // The limit keeps the offset within a 32-bit long.
    return mFile && offset <= uint64_t(0x7FFFFFFF) &&
           std::fseek(mFile, long(offset), SEEK_SET) == 0;
}

int32_t RiffFile::Read(void* buffer, int32_t count) {
    if (!mFile || count < 0 || (!buffer && count > 0))
        return -1;
    const size_t read = std::fread(buffer, 1, size_t(count), mFile);
    // A short count at the end of the file is a normal result; only a stream error gives -1.
    if (read < size_t(count) && std::ferror(mFile))
        return -1;
    return int32_t(read);
}

int32_t RiffFile::Write(const void* buffer, int32_t count) {
    if (!mFile || count < 0 || (!buffer && count > 0))
        return -1;
    const size_t written = std::fwrite(buffer, 1, size_t(count), mFile);
    if (written < size_t(count))
        mFailed = true;
    // Ascend writes back into an earlier header, which must not shrink the known size.
    mFileSize = std::max(mFileSize, Tell());
    return int32_t(written);
}

bool RiffFile::ReadHeader(uint32_t& id, uint32_t& size) {
    uint8_t header[kHeaderBytes];
    if (Read(header, int32_t(kHeaderBytes)) != int32_t(kHeaderBytes))
        return false;
    id = FromLittleEndian(header);
    size = FromLittleEndian(header + 4);
    return true;
}

bool RiffFile::WriteUint32(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return Write(bytes, 4) == 4;
}

// Steps from header to header among siblings, without entering the chunks it passes. A failed
// search leaves the file position where it stopped, so seek back before looking for another id.
bool RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find) {
    if (!mFile)
        return false;
    uint64_t end = mFileSize;
    if (parent)
        end = std::min(end, parent->headerOffset + kHeaderBytes + parent->size);
    for (uint64_t position = Tell(); position + kHeaderBytes <= end;) {
        uint32_t id = 0, size = 0;
        if (!Seek(position) || !ReadHeader(id, size))
            return false;
        // Chunks start on even offsets: one at 100 with 5 bytes of data is followed by one at 100
        // + 8 + 5 + 1 = 114. The 64-bit sum cannot wrap for a huge size.
        const uint64_t next = position + kHeaderBytes + size + (size & 1);
        bool found = false;
        uint64_t dataOffset = position + kHeaderBytes;
        uint32_t formType = 0;
        if (find == RiffFind::RiffForm) {
            uint8_t form[4];
            if (id == kFourCCRiff && size >= 4 && Read(form, 4) == 4) {
                formType = FromLittleEndian(form);
                found = formType == chunk.formType;
                dataOffset += 4;
            }
        } else {
            found = id == chunk.id;
        }
        if (found) {
            chunk.id = id;
            chunk.formType = formType;
            chunk.headerOffset = position;
            chunk.dataOffset = dataOffset;
            chunk.beingWritten = false;
            // In a 1000-byte file, a chunk at 36 that claims 5000 bytes is cut to 1000 - 44 = 956.
            const uint64_t available = end - std::min(end, position + kHeaderBytes);
            chunk.truncated = size > available;
            chunk.size = uint32_t(std::min<uint64_t>(size, available));
            return Seek(dataOffset);
        }
        position = next;
    }
    return false;
}

bool RiffFile::Ascend(RiffChunk& chunk) {
    if (!mFile)
        return false;
    if (chunk.beingWritten) {
        // The current position is taken as the end of the data, so the caller must stand there. A
        // header at 12 and an end at 36 give 36 - 20 = 16.
        const uint64_t end = Tell();
        const uint64_t size = end - (chunk.headerOffset + kHeaderBytes);
        if (size > 0xFFFFFFFFu)
            return false;
        chunk.size = uint32_t(size);
        chunk.beingWritten = false;
        if (!Seek(chunk.headerOffset + 4) || !WriteUint32(chunk.size) || !Seek(end))
            return false;
        // The pad byte is not counted in the stored size.
        if (chunk.size & 1) {
            const uint8_t pad = 0;
            if (Write(&pad, 1) != 1)
                return false;
        }
        return std::fflush(mFile) == 0;
    }
    return Seek(chunk.headerOffset + kHeaderBytes + chunk.size + (chunk.size & 1));
}

bool RiffFile::CreateChunk(RiffChunk& chunk, bool riff) {
    if (!mFile)
        return false;
    chunk.headerOffset = Tell();
    if (riff)
        chunk.id = kFourCCRiff;
    // This size is provisional; Ascend overwrites it.
    if (!WriteUint32(chunk.id) || !WriteUint32(chunk.size))
        return false;
    if (riff && !WriteUint32(chunk.formType))
        return false;
    chunk.dataOffset = Tell();
    chunk.beingWritten = true;
    chunk.truncated = false;
    return true;
}

} // namespace platform::audio
