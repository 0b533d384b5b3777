#pragma once
// What the tests that run the real program as separate processes share: a runtime folder of its
// own for each process with its script of events, the digests it leaves there, and the texts of
// its string table.

#include "tools/netplay/NetplayChecks.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace netplay {

namespace fs = std::filesystem;

// The file each process's scripted run rewrites with what it shows.
inline const char* const kDigestFile = "state.txt";

// A copy of the runtime folder with the network game's map among its scenarios and the events
// the process plays.
inline bool PrepareFolder(const fs::path& game, const fs::path& folder, const char* script) {
    std::error_code error;
    fs::remove_all(folder, error);
    fs::copy(game, folder, fs::copy_options::recursive, error);
    if (error)
        return false;
    fs::copy_file(game / "Tests" / "NetGame.kav", folder / "Scenarios" / "NetGame.kav",
                  fs::copy_options::overwrite_existing, error);
    std::ofstream(folder / "events.txt") << script;
    return !error;
}

inline std::string Digest(const fs::path& folder) {
    return ReadFile((folder / kDigestFile).string());
}

// Lets a process's "await file NAME" go on.
inline void Release(const fs::path& folder, const char* name) {
    std::ofstream(folder / name) << "go\n";
}

// The text of a string-table key, as the program shows it.
inline std::string TableText(const fs::path& folder, const std::string& key) {
    std::istringstream lines(ReadFile((folder / "QuorTel.0").string()));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "\t\"", 0) == 0 && line.size() > key.size() + 2)
            return line.substr(key.size() + 2, line.find('"', key.size() + 2) - key.size() - 2);
    return "?";
}

inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> list;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

// Waits (bounded) until the digest in the folder satisfies the test; says whether it did.
template <typename Test>
bool AwaitDigest(const fs::path& folder, Test test, uint32_t deadlineMs) {
    const uint32_t start = platform::GetTickCount();
    while (platform::TickDifference(platform::GetTickCount(), start) < deadlineMs) {
        if (test(Digest(folder)))
            return true;
        Sleep(200);
    }
    return false;
}

inline bool AwaitScreen(const fs::path& folder, const char* screen, uint32_t deadlineMs) {
    return AwaitDigest(
        folder, [screen](const std::string& text) { return ValueOf(text, "screen") == screen; },
        deadlineMs);
}

} // namespace netplay
