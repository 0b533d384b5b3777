#pragma once
// Plays the demo scenario in the real program, frame by frame on stepped ticks: the fixture
// copies what the game needs and calls the test's step after every frame once the world, the
// interface and the player's viewpoint are up.

#include "app/Application.h"
#include "platform/Ticks.h"
#include "tests/app/GameRunFixture.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"

#include <filesystem>
#include <functional>

class DemoPlayFixture : public GameRunFixture {
protected:
    static constexpr uint32_t kFrameMilliseconds = 50;

    void TearDown() override {
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
    int RunDemo(const std::function<void(Application& app, Spectre& eye)>& step, uint32_t limit) {
        namespace fs = std::filesystem;
        fs::copy(FindGameDirectory() + "/Models", mDir.Path() + "/Models",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx.kav", mDir.Path() + "/Scenarios/first.kav");
        platform::SetSteppedTicksForTesting(true);
        return Run(
            "window kav=first.kav",
            [&](uint32_t) {
                platform::AdvanceTicksForTesting(kFrameMilliseconds);
                Application& app = gApplication;
                if (app.mLocalSpectre && gGameIntf && app.mObjects)
                    step(app, *app.mLocalSpectre);
            },
            limit);
    }
};
