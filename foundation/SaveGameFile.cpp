/*
 * Reads and writes one save file through stdio, with a sticky failure flag that stops further
 * reads and writes after the first error. Writing runs Create, the Write calls, then Commit, which
 * closes the temporary file through Finish and renames it over the target. While mWriting is set,
 * Close deletes the temporary file, so each path that wants to keep it clears that flag first.
 * Reading measures the size on opening and checks requests against what remains.
 */
#include "foundation/SaveGameFile.h"

#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

void LogFileError(const std::string& name, std::string_view what) {
    LogPieces(name, ": ", what);
}

} // namespace

bool SaveGameFile::OpenForReading(std::string_view gamePath) {
    Close();
    std::FILE* file = platform::OpenFile(gamePath, "rb");
    if (!file)
        return false;
    // The size is measured up front because CanRead and ReadLength bound their requests by it. The
    // members are set only once both seeks have worked, so a failure leaves the object closed.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    mFile = file;
    mName = gamePath;
    mSize = static_cast<uint64_t>(size);
    mWriting = false;
    mFailed = false;
    return true;
}

bool SaveGameFile::Create(std::string_view gamePath) {
    Close();
    mName = gamePath;
    mTemporaryName = mName + std::string(kTemporarySuffix);
    mFile = platform::OpenFile(mTemporaryName, "wb");
    if (!mFile) {
        LogFileError(mName,
                     std::string("cannot create ") + mTemporaryName + ": " + std::strerror(errno));
        mTemporaryName.clear();
        return false;
    }
    mWriting = true;
    mFinished = false;
    mFailed = false;
    return true;
}

// Flushes and closes the temporary file but leaves it under its temporary name. Calling it again
// after success returns true and does nothing.
bool SaveGameFile::Finish() {
    if (mFinished)
        return true;
    if (!mFile || !mWriting)
        return false;
    // Checked before fclose, because Fail reads the offset from the open handle.
    if (!mFailed && (std::fflush(mFile) != 0 || std::ferror(mFile)))
        Fail("write error");
    // Closing can still report a write error, so its result decides success too. The handle is
    // cleared at once so that Close cannot close it twice.
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    if (mFailed)
        LogFileError(mName, "not saved; the previous file is kept");
    else if (!closed)
        LogFileError(mName, "write error on closing; the previous file is kept");
    else
        mFinished = true;
    if (!mFinished)
        Close();
    return mFinished;
}

// The rename comes after the file is closed. If it fails, mWriting stays set and Close deletes the
// temporary file.
bool SaveGameFile::Commit() {
    if (!Finish())
        return false;
    const bool committed = platform::RenameFile(mTemporaryName, mName);
    if (!committed)
        LogFileError(mName, std::string("cannot replace it: ") + std::strerror(errno));
    else
        mWriting = false; // nothing left to drop
    Close();
    return committed;
}

// After Finish the handle is already null, yet mWriting still gets the temporary file deleted. The
// handle is closed first because some platforms refuse to delete an open file. mName and mFailed
// are kept, so HasFailed still answers afterwards.
void SaveGameFile::Close() {
    if (mFile)
        std::fclose(mFile);
    mFile = nullptr;
    if (mWriting)
        platform::DeleteFile(mTemporaryName);
    mTemporaryName.clear();
    mWriting = false;
    mFinished = false;
}

// Clearing mWriting first makes Close release the handle but leave the temporary file on disk.
void SaveGameFile::Abandon() {
    mWriting = false;
    Close();
}

bool SaveGameFile::Write(const void* bytes, std::size_t count) {
    if (!mFile || !mWriting || mFailed)
        return false;
    if (count && std::fwrite(bytes, 1, count, mFile) != count) {
        Fail(std::string("cannot write ") + std::to_string(count) + " bytes");
        return false;
    }
    return true;
}

bool SaveGameFile::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    StoreLe32(bytes, value);
    return Write(bytes, sizeof bytes);
}

// Refuses a request before any byte is consumed: with 2 bytes left, asking for 4 fails the file.
bool SaveGameFile::CanRead(std::size_t count) {
    if (!mFile || mWriting || mFailed)
        return false;
    const uint64_t remaining = GetRemaining();
    if (count > remaining) {
        Fail("needs " + std::to_string(count) + " bytes but only " + std::to_string(remaining) +
             " are left");
        return false;
    }
    return true;
}

bool SaveGameFile::Read(void* bytes, std::size_t count) {
    if (!CanRead(count))
        return false;
    if (count && std::fread(bytes, 1, count, mFile) != count) {
        Fail("read error");
        return false;
    }
    return true;
}

bool SaveGameFile::ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, sizeof bytes))
        return false;
    value = LoadLe32(bytes);
    return true;
}

bool SaveGameFile::Skip(std::size_t count) {
    // Needed because fseek itself accepts a position past the end of a file.
    if (!CanRead(count))
        return false;
    if (std::fseek(mFile, static_cast<long>(count), SEEK_CUR) != 0) {
        Fail("seek error");
        return false;
    }
    return true;
}

bool SaveGameFile::ReadLength(uint32_t& length, uint32_t limit, uint32_t itemSize) {
    uint32_t stored;
    if (!ReadU32(stored))
        return false;
    if (stored > limit) {
        Fail("length " + std::to_string(stored) + " is above its limit of " +
             std::to_string(limit));
        return false;
    }
    // Multiplied in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and pass the
    // check. length is assigned only after both checks.
    const uint64_t bytes = uint64_t(stored) * itemSize;
    if (bytes > GetRemaining()) {
        Fail("length " + std::to_string(stored) + " runs past the end of the file");
        return false;
    }
    length = stored;
    return true;
}

void SaveGameFile::Fail(std::string_view what) {
    // Keeps the log to the first cause, since later errors usually follow from it.
    if (mFailed)
        return;
    mFailed = true;
    LogFileError(mName, std::string(what) + " at offset " + std::to_string(GetOffset()));
}

uint64_t SaveGameFile::GetOffset() const {
    if (!mFile)
        return 0;
    const long offset = std::ftell(mFile);
    return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

uint64_t SaveGameFile::GetRemaining() const {
    if (!mFile || mWriting)
        return 0;
    const uint64_t offset = GetOffset();
    // Clamped to 0, as the subtraction would wrap if the offset were beyond the size.
    return offset < mSize ? mSize - offset : 0;
}
