#pragma once
// The runtime folder the build lays out beside the test programs, and the part of it that the
// program cannot start without.

#include <filesystem>
#include <string>

// The runtime folder beside the test program (or one folder up): the game's data, fonts and
// pictures. Empty when there is none.
inline std::string FindGameDirectory() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    for (const fs::path& dir : {program.parent_path(), program.parent_path().parent_path()})
        if (fs::exists(dir / "game" / "QuorTel.0", error))
            return (dir / "game").string();
    return {};
}

// Copies what every start needs, the string table and the menu fonts, into `directory`; false
// when the runtime folder has not been built.
inline bool CopyStartData(const std::string& directory) {
    namespace fs = std::filesystem;
    const std::string game = FindGameDirectory();
    if (game.empty() || !fs::exists(game + "/Fonts"))
        return false;
    std::error_code error;
    fs::copy(game + "/QuorTel.0", directory + "/QuorTel.0", fs::copy_options::overwrite_existing,
             error);
    fs::copy(game + "/Fonts", directory + "/Fonts",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error;
}
