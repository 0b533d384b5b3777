#pragma once
// The program's one log stream. Callers insert the pieces of a record, then a line feed and
// std::flush, then call Flush(), which writes the record to the log file and the debug output.

#include <fstream>
#include <ostream>
#include <streambuf>

class Debugger : public std::ostream {
public:
    Debugger(char* buffer, size_t size);
    ~Debugger() override;

    // Creates or truncates the log file; on failure logs "Unable to open the file [name]" and
    // keeps writing to the debug output only.
    void Open(const char* fileName);
    void Close();
    bool IsFileEnabled() const { return mFileEnabled; }

    // Emits the current record and starts the next one at the buffer's start. A record longer
    // than the buffer is cut so that it still fits with its terminator, and keeps its line feed
    // so that the next record starts a line of its own.
    void Flush();

    void SetDebugOutputEnabled(bool enabled) { mDebugOutputEnabled = enabled; }

private:
    class RecordBuffer : public std::streambuf {
    public:
        RecordBuffer(char* buffer, size_t size);
        void Rewind();
        // Terminates the record in the buffer and returns its text.
        const char* Terminate();

    protected:
        int_type overflow(int_type ch) override; // the record is full: drop what does not fit

    private:
        char* mBuffer;
        size_t mSize;
        bool mOverflowed = false;
    };

    RecordBuffer mRecord;
    bool mFileEnabled = false;
    std::ofstream mFile;
    bool mDebugOutputEnabled = true;
};

extern Debugger gDebugger;

// Writes one whole record: gDebugger << text << '\n' << std::flush; gDebugger.Flush().
void LogLine(const char* text);

// One whole record from its pieces, written at once so that it is neither held back nor joined
// to the next record.
template <typename... Pieces>
void LogPieces(const Pieces&... pieces) {
    (gDebugger << ... << pieces) << '\n' << std::flush;
    gDebugger.Flush();
}
