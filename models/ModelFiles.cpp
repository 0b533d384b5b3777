/*
 * Turns model file names into open streams, byte buffers and written caches, and parses the
 * numbers of the text formats. Both open helpers map the path through platform::ResolvePath and
 * use binary mode, so bytes pass unchanged. Failure comes back as false.
 */
#include "models/ModelFiles.h"

#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

bool FindModelFile(Filename& path, const Filename& name) {
    if (gFileFinder && gFileFinder->Find(path, name))
        return true;
    if (!name.Exists())
        return false;
    path = name;
    return true;
}

bool OpenModelFile(std::ifstream& stream, const Filename& path) {
    stream.open(platform::ResolvePath(path.GetText()), std::ios::binary);
    return stream.is_open();
}

bool CreateModelFile(std::ofstream& stream, const Filename& path) {
    stream.open(platform::ResolvePath(path.GetText()), std::ios::binary | std::ios::trunc);
    return stream.is_open();
}

bool ReadModelFileBytes(const Filename& path, std::vector<uint8_t>& bytes) {
    std::ifstream stream;
    if (!OpenModelFile(stream, path))
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

void LogModelLine(const String& text) {
    LogLine(text.GetText());
}

bool WriteCacheFile(const Filename& path, const char* what,
                    const std::function<void(std::ostream&)>& write) {
    std::ofstream stream;
    if (CreateModelFile(stream, path)) {
        write(stream);
        stream.close();
    }
    // A failed open, a failed write or a failed flush in close() leaves the stream in a failed
    // state, so this one test covers all three.
    if (stream)
        return true;
    LogModelLine(String("*** cannot write the ") + what + " " + path);
    return false;
}

bool ParseInteger(const char* token, int& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(token, &end, 10);
    // The whole token must be used: "12a" stops at 'a' and fails. errno catches overflow where
    // long has 32 bits, the bounds where it has 64.
    if (end == token || *end != '\0' || errno != 0 || number < -0x7FFFFFFFL || number > 0x7FFFFFFFL)
        return false;
    value = int(number);
    return true;
}

bool ParseNumber(const char* token, float& value) {
    char* end = nullptr;
    // Written even when the token is then refused: "1e99" becomes infinity and fails the last
    // test.
    value = std::strtof(token, &end);
    return end != token && *end == '\0' && std::isfinite(value);
}
