#pragma once
// A scratch working folder with the game's motion list and some of its model folders, so that
// the game's own relative names resolve inside it as they do in the game.

#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>

// Copies "Models/motions.dat" and the named folders of "Models" from the game folder (under
// the build folder, the working directory of the tests) into a fresh folder and enters it.
inline ::testing::AssertionResult
EnterGameModelFolders(std::unique_ptr<TempDirectory>& directory,
                      std::initializer_list<const char*> folders) {
    namespace fs = std::filesystem;
    const fs::path models = fs::absolute("game") / "Models";
    if (!fs::exists(models / "motions.dat"))
        return ::testing::AssertionFailure() << "run from the build folder";
    directory = std::make_unique<TempDirectory>(true);
    fs::create_directories("Models");
    fs::copy(models / "motions.dat", "Models/motions.dat");
    for (const char* folder : folders) {
        fs::create_directories(fs::path("Models") / folder);
        fs::copy(models / folder, fs::path("Models") / folder);
    }
    return ::testing::AssertionSuccess();
}
