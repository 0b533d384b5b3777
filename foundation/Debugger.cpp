#include "foundation/Debugger.h"

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

namespace {
char gDebuggerBuffer[4096];
} // namespace

// Built before every other global of the program (and so destroyed after them), because their
// constructors and destructors log.
__attribute__((init_priority(101))) Debugger gDebugger(gDebuggerBuffer, sizeof gDebuggerBuffer);

Debugger::RecordBuffer::RecordBuffer(char* buffer, size_t size) : mBuffer(buffer), mSize(size) {
    Rewind();
}

void Debugger::RecordBuffer::Rewind() {
    setp(mBuffer, mBuffer + mSize - 1);
    mOverflowed = false;
}

const char* Debugger::RecordBuffer::Terminate() {
    if (mOverflowed && pptr() > pbase())
        pptr()[-1] = '\n'; // the cut dropped the record's own line feed
    *pptr() = '\0';        // the put area ends one short of the buffer, so there is always room
    return mBuffer;
}

Debugger::RecordBuffer::int_type Debugger::RecordBuffer::overflow(int_type ch) {
    mOverflowed = true;
    return traits_type::not_eof(ch);
}

Debugger::Debugger(char* buffer, size_t size) : std::ostream(nullptr), mRecord(buffer, size) {
    rdbuf(&mRecord);
}

Debugger::~Debugger() {
    Close();
}

void Debugger::Open(const char* fileName) {
    Close(); // a restart reopens the log, which must truncate it
    mFile.open(platform::ResolvePath(fileName ? fileName : ""), std::ios::out | std::ios::trunc);
    if (mFile.is_open()) {
        mFileEnabled = true;
        return;
    }
    *this << "Unable to open the file [" << (fileName ? fileName : "") << "]" << '\n' << std::flush;
    Flush();
}

void Debugger::Close() {
    if (mFile.is_open())
        mFile.close();
    mFile.clear();
    mFileEnabled = false;
}

void Debugger::Flush() {
    const char* record = mRecord.Terminate();
    if (mFileEnabled) {
        mFile << record;
        mFile.flush();
    }
    if (mDebugOutputEnabled)
        platform::OutputDebugString(record);
    mRecord.Rewind();
    clear(); // a record that overflowed must not silence the next ones
}

void LogLine(const char* text) {
    gDebugger << text << '\n' << std::flush;
    gDebugger.Flush();
}
