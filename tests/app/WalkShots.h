#pragma once
// Screenshots of a walk through the real program, each kept once as "<prefix><name>.bmp" in
// "walk_shots" beside the test program, to be looked at.

#include "common/renderer/Renderer.h"
#include "tests/app/WalkFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

class WalkShots {
public:
    explicit WalkShots(std::string prefix)
        : mPrefix(std::move(prefix)), mFolder(walk::kStartDirectory / "walk_shots") {
        std::filesystem::create_directories(mFolder);
    }
    // Keeps the frame last drawn under the name; later calls with the name do nothing.
    void Once(const std::string& name) {
        if (!mTaken.insert(name).second)
            return;
        const std::string file = (mFolder / (mPrefix + name + ".bmp")).string();
        EXPECT_TRUE(gRenderer.SaveScreenshot(String(file.c_str()))) << name;
    }

private:
    std::string mPrefix;
    std::filesystem::path mFolder;
    std::set<std::string> mTaken;
};
