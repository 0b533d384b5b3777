#pragma once
// Scratch files of the sound code: uniquely named copies of evicted sounds in one directory,
// and the clean-up of copies an earlier run left behind.

#include <string>
#include <string_view>

namespace platform::audio {

// Makes a new empty file named prefix + four hex digits + ".TMP" in `directory` (a game path;
// created when missing) and returns its game path; empty when none could be made.
std::string MakeTempFile(std::string_view directory, std::string_view prefix);

// Deletes every file in `directory` whose name matches the pattern ("ZKW*.TMP", any case);
// returns how many went.
int DeleteMatchingFiles(std::string_view directory, std::string_view pattern);

// The directory joined with a file name, with one separator between them.
std::string JoinGamePath(std::string_view directory, std::string_view name);

} // namespace platform::audio
