#pragma once
// Turns a bare file name into the path of a file that exists by looking through an ordered list
// of search directories; every loader asks it before opening a file. The directory added last
// is searched first. With cached listings each directory is listed once, when it is added, and
// lookups never touch the disk; names match whatever their case.

#include "foundation/Filename.h"
#include "foundation/SinglyLinkedList.h"
#include "foundation/String.h"

#include <set>
#include <string>

class FileFinder {
public:
    struct PathNode {
        String path;                   // full path of the directory, backslash form
        std::set<std::string> listing; // lower-cased names of every entry; empty when not cached
    };

    FileFinder() = default;
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // Set before adding paths: it decides whether AddPath lists the directory.
    void SetUseCachedListings(bool use) { mUseCachedListings = use; }
    bool GetUseCachedListings() const { return mUseCachedListings; }

    // Adds a directory (lower-cased, made a full path); a directory already present is ignored,
    // and so is a string without a buffer. A directory that cannot be read is still added.
    void AddPath(const String& directory);

    // True with `result` set to the path of an existing file. With cached listings the name's
    // own directory is not consulted, only its file part; without them the name itself is
    // tried first, then each search directory.
    bool Find(Filename& result, const Filename& name) const;

    int GetPathCount() const { return mPaths.GetCount(); }

    // The full path the finder stores for a directory: the working directory joined with a
    // relative path, separators as backslashes, "." and ".." resolved.
    static String MakeFullPath(const char* directory);

private:
    bool mUseCachedListings = false;
    SinglyLinkedList<PathNode> mPaths;
};

// The finder of the bitmap loaders, published by the application at start-up; null before.
extern FileFinder* gFileFinder;
