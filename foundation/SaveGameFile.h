#pragma once
// One file of the save formats: a save game, the save index or the campaign state.
//
// Reading is checked against the file's size, so a truncated or hostile file fails cleanly
// instead of handing out garbage. The first failed read or write is logged and fails the
// file: every later one fails too, so a reader that lost its place never reads on out of step.
//
// A file created for writing is written beside its target under a temporary name and put in
// place by Commit in one rename. Until then the file it replaces stays whole, and a file given
// up (closed or destroyed without Commit) leaves nothing behind.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class SaveGameFile {
public:
    SaveGameFile() = default;
    ~SaveGameFile() { Close(); }
    SaveGameFile(const SaveGameFile&) = delete;
    SaveGameFile& operator=(const SaveGameFile&) = delete;

    // False when the file is missing or unreadable; logs nothing, since what a missing file
    // means is the caller's to say.
    bool OpenForReading(std::string_view gamePath);
    // Starts the temporary file; false (logged) when it cannot be created, e.g. because the
    // directory is missing.
    bool Create(std::string_view gamePath);
    // Puts a written file in place. False (logged) when anything failed on the way; the target
    // is then as it was before Create.
    bool Commit();
    // Closes the file; a written file that was not committed is dropped.
    void Close();

    bool Write(const void* bytes, std::size_t count);
    bool WriteU8(uint8_t value) { return Write(&value, 1); }
    bool WriteU32(uint32_t value);
    bool WriteI32(int32_t value) { return WriteU32(std::bit_cast<uint32_t>(value)); }
    bool WriteF32(float value) { return WriteU32(std::bit_cast<uint32_t>(value)); }

    bool Read(void* bytes, std::size_t count);
    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value) { return ReadBitsOf(value); }
    bool ReadF32(float& value) { return ReadBitsOf(value); }
    bool Skip(std::size_t count);
    // A length or count stored in the file, of items of `itemSize` bytes each. Refused when it
    // is above `limit` or when that many items would run past the end of the file.
    bool ReadLength(uint32_t& length, uint32_t limit, uint32_t itemSize = 1);

    // Logs "<file>: <what> at offset <n>" and fails the file; section code reports its own
    // findings this way.
    void Fail(std::string_view what);

    bool IsOpen() const { return mFile != nullptr; }
    bool IsWriting() const { return mWriting; }
    bool HasFailed() const { return mFailed; }
    uint64_t GetOffset() const;
    uint64_t GetRemaining() const; // reading: bytes between the offset and the end
    const std::string& GetName() const { return mName; }
    // For section code that speaks stdio; it must leave the offset at the end of its section.
    std::FILE* GetHandle() const { return mFile; }

private:
    bool CanRead(std::size_t count);
    template <typename T>
    bool ReadBitsOf(T& value) {
        uint32_t bits;
        if (!ReadU32(bits))
            return false;
        value = std::bit_cast<T>(bits);
        return true;
    }

    std::FILE* mFile = nullptr;
    std::string mName;          // the name the game gave
    std::string mTemporaryName; // writing only
    uint64_t mSize = 0;         // reading only
    bool mWriting = false;
    bool mFailed = false;
};
