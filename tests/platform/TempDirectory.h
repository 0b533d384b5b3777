#pragma once
// A fresh directory for one test, removed afterwards; optionally the working directory while
// the test runs, so the game's relative DOS-style names resolve inside it.

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>

class TempDirectory {
public:
    explicit TempDirectory(bool enter = false) {
        char pattern[] = "/tmp/qv-test-XXXXXX";
        mPath = mkdtemp(pattern) ? pattern : "";
        if (enter) {
            mPrevious = std::filesystem::current_path();
            std::filesystem::current_path(mPath);
        }
    }
    ~TempDirectory() { Remove(); }

    // For a death test's child, which leaves by std::exit and so never runs the destructor.
    void Remove() {
        if (!mPrevious.empty())
            std::filesystem::current_path(mPrevious);
        mPrevious.clear();
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
        mPath.clear();
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return mPath; }

    // Creates a file (and its directories) below the directory; path with '/'.
    void MakeFile(const std::string& relative, const std::string& content = "") const {
        const std::filesystem::path full = std::filesystem::path(mPath) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << content;
    }

private:
    std::string mPath;
    std::filesystem::path mPrevious;
};
