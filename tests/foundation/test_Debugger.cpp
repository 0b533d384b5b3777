/*
 * Drives Debugger as an output stream whose records go to the debug output and, while a file is
 * open, to that file too. The fixture installs a sink that collects records in gDebugOutput, so a
 * test can compare both destinations. The last tests use the global logging functions without the
 * fixture and therefore install and remove the sink themselves.
 */
#include "foundation/Debugger.h"

#include "platform/DebugOutput.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared by all tests here because the sink is a plain function; each test must start by clearing
// it.
std::vector<std::string> gDebugOutput;

void RecordDebugOutput(const char* text) {
    gDebugOutput.emplace_back(text);
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as they are in the file, so the comparisons are exact.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Ends with Flush(), which hands the record on; each call makes exactly one entry in gDebugOutput.
void Emit(Debugger& log, const std::string& text) {
    log << text << '\n' << std::flush;
    log.Flush();
}

// Members are built in declaration order: mBuffer comes before mLog, which is given it, and mTemp
// before mDir, which refers to its path.
class DebuggerTest : public testing::Test {
protected:
    void SetUp() override {
        mLogPath = mDir + "/Test.log";
        gDebugOutput.clear();
        platform::SetDebugOutputSink(RecordDebugOutput);
    }
    void TearDown() override { platform::SetDebugOutputSink(nullptr); }

    char mBuffer[256] = {};
    Debugger mLog{mBuffer, sizeof mBuffer};
    TempDirectory mTemp;
    const std::string& mDir = mTemp.Path();
    std::string mLogPath;
};

TEST_F(DebuggerTest, RecordsReachTheFileInOrderExactlyAsInserted) {
    mLog.Open(mLogPath.c_str());
    Emit(mLog, "first");
    // std::dec restores the number base, which would otherwise stay hexadecimal for later records.
    mLog << "value = " << 42 << " (0x" << std::hex << 42 << std::dec << ")" << '\n' << std::flush;
    mLog.Flush();
    Emit(mLog, "third");
    EXPECT_EQ(ReadFile(mLogPath), "first\nvalue = 42 (0x2a)\nthird\n");
    EXPECT_EQ(gDebugOutput,
              (std::vector<std::string>{"first\n", "value = 42 (0x2a)\n", "third\n"}));
}

TEST_F(DebuggerTest, ARecordBeforeTheFileOpensReachesOnlyTheDebugOutput) {
    Emit(mLog, "early");
    mLog.Open(mLogPath.c_str());
    Emit(mLog, "later");
    EXPECT_EQ(ReadFile(mLogPath), "later\n");
    EXPECT_EQ(gDebugOutput, (std::vector<std::string>{"early\n", "later\n"}));
}

TEST_F(DebuggerTest, ReopeningTruncatesTheFile) {
    mLog.Open(mLogPath.c_str());
    Emit(mLog, "first pass");
    mLog.Open(mLogPath.c_str());
    Emit(mLog, "second pass");
    EXPECT_EQ(ReadFile(mLogPath), "second pass\n");
}

TEST_F(DebuggerTest, AnEmptyFlushAddsNothingToTheFile) {
    mLog.Open(mLogPath.c_str());
    mLog.Flush();
    EXPECT_EQ(ReadFile(mLogPath), "");
    // The debug output still receives one record, an empty one.
    EXPECT_EQ(gDebugOutput, (std::vector<std::string>{""}));
}

TEST_F(DebuggerTest, AnOverlongRecordIsCutAndTheNextOneIsWhole) {
    mLog.Open(mLogPath.c_str());
    Emit(mLog, std::string(400, 'x'));
    Emit(mLog, "next");
    // The buffer holds 255 characters and the terminator; the cut record keeps its line feed.
    EXPECT_EQ(ReadFile(mLogPath), std::string(254, 'x') + "\nnext\n");
    // A stream left in a failed state would ignore later insertions, so the cut must not leave an
    // error behind.
    EXPECT_TRUE(mLog.good());
}

TEST_F(DebuggerTest, AFileThatCannotOpenIsReportedAndLoggingGoesOn) {
    // The parent directory does not exist, so opening fails; the failure itself becomes the first
    // record.
    const std::string bad = mDir + "/missing-dir/Test.log";
    mLog.Open(bad.c_str());
    EXPECT_FALSE(mLog.IsFileEnabled());
    ASSERT_EQ(gDebugOutput.size(), 1u);
    EXPECT_EQ(gDebugOutput[0], "Unable to open the file [" + bad + "]\n");
    Emit(mLog, "still here");
    EXPECT_EQ(gDebugOutput.back(), "still here\n");
}

TEST_F(DebuggerTest, CloseStopsFileOutput) {
    mLog.Open(mLogPath.c_str());
    Emit(mLog, "kept");
    mLog.Close();
    Emit(mLog, "not in the file");
    EXPECT_EQ(ReadFile(mLogPath), "kept\n");
}

TEST(GlobalDebugger, LogLineWritesOneWholeRecord) {
    gDebugOutput.clear();
    platform::SetDebugOutputSink(RecordDebugOutput);
    LogLine("Initializing InputHandler");
    platform::SetDebugOutputSink(nullptr);
    EXPECT_EQ(gDebugOutput, (std::vector<std::string>{"Initializing InputHandler\n"}));
}

TEST(GlobalDebugger, LogPiecesWritesOneWholeRecordAtOnce) {
    gDebugOutput.clear();
    platform::SetDebugOutputSink(RecordDebugOutput);
    LogPieces("Task change of unit ", 42, " too long to send");
    // The copy is taken before the next record, which proves that LogPieces sent its line by
    // itself instead of leaving it for the following call to push out.
    const std::vector<std::string> beforeTheNextRecord = gDebugOutput;
    LogLine("next");
    platform::SetDebugOutputSink(nullptr);
    EXPECT_EQ(beforeTheNextRecord,
              (std::vector<std::string>{"Task change of unit 42 too long to send\n"}));
    EXPECT_EQ(gDebugOutput.size(), 2u);
}

} // namespace
