#pragma once
// The game names its files the way the original platform did: ".\Scenarios\Map.KAV", any case,
// backslashes, sometimes a drive. Everything that touches the disk goes through here, so one
// place maps those names onto the Linux file system.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Maps a game path to the host path: backslashes become slashes, a drive ("C:") is dropped,
// and each component that exists under another case is matched case-insensitively. Components
// that do not exist are kept as written, so the result also names files about to be created.
std::string ResolvePath(std::string_view gamePath);

bool PathExists(std::string_view gamePath); // a file or a directory
bool IsDirectory(std::string_view gamePath);
bool GetLastWriteTime(std::string_view gamePath, uint64_t& time); // nanoseconds since the epoch
FILE* OpenFile(std::string_view gamePath, const char* mode);
bool DeleteFile(std::string_view gamePath);
bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath); // replaces the target
bool CreateDirectory(std::string_view gamePath);

struct FoundFile {
    std::string name; // the entry's own name, as on disk
    bool isDirectory = false;
    uint64_t size = 0;
    uint64_t lastWriteTime = 0;
};

// Lists the entries of one directory whose names match a pattern with '*' and '?', ignoring
// case; "dir\*.kav". Includes "." and ".." when the pattern matches them, as the game expects.
std::vector<FoundFile> FindFiles(std::string_view gamePattern);

// Wildcard match of a file name, ignoring case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

} // namespace platform
