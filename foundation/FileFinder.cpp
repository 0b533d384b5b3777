/*
 * Keeps an ordered list of search directories and looks up the file part of a name in it. AddPath
 * normalises a directory through MakeFullPath, so that its duplicate check can compare plain text,
 * and puts it at the head of the list. Find walks from there and takes the first hit. The caching
 * flag must be set before the first AddPath: a directory added without it has an empty listing, in
 * which a cached Find matches nothing.
 */
#include "foundation/FileFinder.h"

#include "platform/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

FileFinder* gFileFinder = nullptr;

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7F can have, hence the
    // cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string WorkingDirectory() {
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    return error ? std::string() : cwd;
}

// The file part of a game path: what follows its last backslash.
std::string FilePartOf(const char* name) {
    const std::string text = name;
    const size_t slash = text.rfind('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool IsReadable(const std::string& gamePath) {
    FILE* file = platform::OpenFile(gamePath, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

// Splits the text at either separator and rebuilds it with backslashes. With the working directory
// /game, "data\..\gfx/" becomes the parts game, data, .., gfx; the ".." drops data, and the result
// is "\game\gfx\".
String FileFinder::MakeFullPath(const char* directory) {
    std::string text = directory;
    std::string drive;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        drive = text.substr(0, 2);
        text.erase(0, 2);
    }
    const bool trailingSeparator = !text.empty() && IsSeparator(text.back());
    if (text.empty() || !IsSeparator(text.front()))
        text = WorkingDirectory() + "\\" + text;

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::string part = text.substr(start, end - start);
        // A ".." with nothing left to drop is ignored, so the path cannot climb above its root.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full = drive;
    for (const std::string& part : parts)
        full += "\\" + part;
    // Without parts the path is the root, which needs its separator even when the input ended in
    // none.
    if (parts.empty() || trailingSeparator)
        full += "\\";
    return String(full.c_str());
}

void FileFinder::AddPath(const String& directory) {
    if (!directory.HasBuffer())
        return;
    const String path = MakeFullPath(Lower(directory.GetText()).c_str());
    for (SinglyLinkedListIterator<PathNode> it = mPaths.Begin(); !it.IsAtEnd(); ++it)
        if (mPaths.GetAt(it)->path == path)
            return;

    PathNode node;
    node.path = path;
    if (mUseCachedListings) {
        // "*" rather than "*.*": the system's "*.*" also matches names without a dot.
        std::string pattern = path.GetText();
        // MakeFullPath returns at least one backslash, so back() has a character to read.
        if (pattern.back() != '\\')
            pattern += '\\';
        for (const platform::FoundFile& entry : platform::FindFiles(pattern + "*"))
            node.listing.insert(Lower(entry.name));
    }
    mPaths.Prepend(node);
}

bool FileFinder::Find(Filename& result, const Filename& name) const {
    const std::string filePart = FilePartOf(name.GetText());
    if (mUseCachedListings) {
        const std::string key = Lower(filePart);
        for (SinglyLinkedListIterator<PathNode> it = mPaths.Begin(); !it.IsAtEnd(); ++it) {
            const PathNode& node = *mPaths.GetAt(it);
            if (node.listing.count(key) != 0) {
                // The result keeps the letter case of the requested name, not that of the
                // directory entry.
                result = filePart.c_str();
                result.SetDirectory(node.path);
                return true;
            }
        }
        return false;
    }

    if (name.Exists()) {
        result = name;
        return true;
    }
    for (SinglyLinkedListIterator<PathNode> it = mPaths.Begin(); !it.IsAtEnd(); ++it) {
        Filename candidate(filePart.c_str());
        candidate.SetDirectory(mPaths.GetAt(it)->path);
        if (IsReadable(candidate.GetText())) {
            result = candidate;
            return true;
        }
    }
    return false;
}
