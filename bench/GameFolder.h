#pragma once
// The game reads its models and motions from paths relative to its own folder: a benchmark of
// the game's real work moves there once, before its first world. Run from the build folder
// (the game's data in "game"; QV_GAME_DIR names another).

#include <cstdlib>
#include <filesystem>

inline bool EnterGameFolder() {
    static const bool entered = [] {
        const char* folder = std::getenv("QV_GAME_DIR");
        std::error_code error;
        std::filesystem::current_path(folder ? folder : "game", error);
        return !error;
    }();
    return entered;
}
