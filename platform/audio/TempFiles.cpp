/*
 * Claims unique scratch names by creating the files, and deletes files by pattern. Suffixes come
 * from one atomic counter, so threads do not draw the same value at once.
 */
#include "platform/audio/TempFiles.h"

#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::audio {

namespace {

// One try for each four-digit hex suffix.
constexpr int kNameVariants = 0x10000;

// Spread the names of different processes apart so they rarely probe the same ones.
std::atomic<uint32_t> gNextSuffix{
    static_cast<uint32_t>((uint32_t(::getpid()) * 2654435761u) ^
                          uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()))};

} // namespace

std::string JoinGamePath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // Either separator is accepted, and an empty directory gives the bare name.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return path;
}

std::string MakeTempFile(std::string_view directory, std::string_view prefix) {
    if (!directory.empty() && !IsDirectory(directory))
        CreateDirectory(directory);
    for (int attempt = 0; attempt < kNameVariants; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%04X.TMP", gNextSuffix.fetch_add(1) & 0xFFFFu);
        const std::string path = JoinGamePath(directory, std::string(prefix) + suffix);
        // O_EXCL checks and claims the name in one step, even against other processes.
        const int fd = ::open(ResolvePath(path).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try; other errors end the search.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

int DeleteMatchingFiles(std::string_view directory, std::string_view pattern) {
    int deleted = 0;
    // Matching directories are skipped, and failed deletions are not counted.
    for (const FoundFile& file : FindFiles(JoinGamePath(directory, pattern)))
        if (!file.isDirectory && DeleteFile(JoinGamePath(directory, file.name)))
            ++deleted;
    return deleted;
}

} // namespace platform::audio
