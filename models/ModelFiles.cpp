#include "models/ModelFiles.h"

#include "foundation/Debugger.h"
#include "foundation/FileFinder.h"
#include "platform/FileSystem.h"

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
