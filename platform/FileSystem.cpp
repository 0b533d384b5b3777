/*
 * Lets code that uses Windows-style paths work on a case-sensitive POSIX file system. ResolvePath
 * turns such a path into a host path, and the calls that open, test or change files pass their
 * paths through it first. FindFiles resolves only the folder and matches the names in it with
 * MatchesPattern. Nothing is cached, so each call looks at the disk again.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts keep bytes above 127 from reaching tolower as negative values, which it does not
    // allow.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Exists(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0;
}

// Finds the entry of `dir` whose name equals `name` ignoring case; empty when none does.
std::string FindEntryNoCase(const std::string& dir, std::string_view name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // When several names differ only in case, the first one readdir returns wins, and that
        // order is not fixed.
        if (EqualNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string JoinPath(const std::string& dir, std::string_view name) {
    if (dir.empty())
        return std::string(name);
    if (dir.back() == '/')
        return dir + std::string(name);
    return dir + "/" + std::string(name);
}

uint64_t ToNanoseconds(const struct timespec& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

} // namespace

// An exact name is preferred, and another case is looked up only when it is missing. With
// /data/maps on disk and no a.txt in it, "C:\Data\Maps\a.txt" becomes /data/maps/a.txt; the
// missing last name is kept, so the result can be used to create a file.
std::string ResolvePath(std::string_view gamePath) {
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Paths on all drives land in one tree, and "C:a" becomes the relative path "a".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);

    const bool absolute = !path.empty() && path[0] == '/';
    std::string result = absolute ? "/" : "";
    bool matching = true; // once a component is missing, the rest are kept as written
    size_t pos = absolute ? 1 : 0;
    // At pos == size() the part is empty and skipped, and pos then moves past the end and stops
    // the loop. Empty parts vanish, so "a//b/" gives "a/b".
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string_view part(path.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        // A leading "." is kept, so "./a" stays as it is; later ones are dropped.
        if (part == "." && !result.empty())
            continue;
        std::string candidate = JoinPath(result, part);
        // ".." is copied without a lookup and left for the system to follow.
        if (matching && part != "." && part != ".." && !Exists(candidate)) {
            std::string entry = FindEntryNoCase(result, part);
            if (entry.empty())
                matching = false;
            else
                candidate = JoinPath(result, entry);
        }
        result = std::move(candidate);
    }
    if (result.empty())
        result.assign(1, '.'); // not = ".": g++ 12 reports a false -Wrestrict on that form
    return result;
}

bool PathExists(std::string_view gamePath) {
    return Exists(ResolvePath(gamePath));
}

bool IsDirectory(std::string_view gamePath) {
    struct stat st;
    return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetLastWriteTime(std::string_view gamePath, uint64_t& time) {
    struct stat st;
    if (::stat(ResolvePath(gamePath).c_str(), &st) != 0)
        return false;
    time = ToNanoseconds(st.st_mtim);
    return true;
}

FILE* OpenFile(std::string_view gamePath, const char* mode) {
    return std::fopen(ResolvePath(gamePath).c_str(), mode);
}

bool DeleteFile(std::string_view gamePath) {
    // unlink removes files, not folders; a folder makes this return false.
    return ::unlink(ResolvePath(gamePath).c_str()) == 0;
}

bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath) {
    // An existing target is replaced, also when its name differs from the given one in case.
    return std::rename(ResolvePath(fromGamePath).c_str(), ResolvePath(toGamePath).c_str()) == 0;
}

bool CreateDirectory(std::string_view gamePath) {
    // Only the last folder is created, so a missing parent makes this fail.
    return ::mkdir(ResolvePath(gamePath).c_str(), 0755) == 0 || errno == EEXIST;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // starP and starN remember the last '*' and where its match began. On a mismatch the star
    // takes one more character and matching resumes behind it: for "aab" and "*ab", the second 'a'
    // fails against 'b', so the star takes the first 'a' and "ab" then matches.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                      std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(std::string_view gamePattern) {
    std::string pattern(gamePattern);
    for (char& c : pattern)
        if (c == '\\')
            c = '/';
    const size_t slash = pattern.rfind('/');
    const std::string dirPart = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string namePart = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const std::string dir = dirPart.empty() ? "." : ResolvePath(dirPart);

    std::vector<FoundFile> found;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return found;
    // "." and ".." are not filtered out, so the pattern "*" returns them as well.
    while (dirent* e = ::readdir(d)) {
        if (!MatchesPattern(e->d_name, namePart))
            continue;
        FoundFile f;
        f.name = e->d_name;
        struct stat st;
        // An entry that cannot be examined, such as a link to a missing file, is still listed,
        // with these fields left unset here.
        if (::stat(JoinPath(dir, e->d_name).c_str(), &st) == 0) {
            f.isDirectory = S_ISDIR(st.st_mode);
            f.size = static_cast<uint64_t>(st.st_size);
            f.lastWriteTime = ToNanoseconds(st.st_mtim);
        }
        found.push_back(std::move(f));
    }
    ::closedir(d);
    // readdir gives no fixed order. Sorting by bytes makes the result repeatable and puts "B"
    // before "a".
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

} // namespace platform
