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
    ~TempDirectory() {
        if (!mPrevious.empty())
            std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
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
