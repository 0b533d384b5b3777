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

// Copies what every start needs into `directory`: the string table, the menu fonts and the
// scenario the main menu stands on with its terrain. False when the runtime folder has not
// been built.
inline bool CopyStartData(const std::string& directory) {
    namespace fs = std::filesystem;
    const std::string game = FindGameDirectory();
    if (game.empty() || !fs::exists(game + "/Fonts") ||
        !fs::exists(game + "/Scenarios/Vorlanx.kav"))
        return false;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    std::error_code error;
    fs::copy(game + "/QuorTel.0", directory + "/QuorTel.0", options, error);
    for (const char* folder : {"/Fonts", "/Terrain"})
        if (!error)
            fs::copy(game + folder, directory + folder, options, error);
    if (!error)
        fs::create_directories(directory + "/Scenarios", error);
    if (!error)
        fs::copy(game + "/Scenarios/Vorlanx.kav", directory + "/Scenarios/Vorlanx.kav", options,
                 error);
    return !error;
}
