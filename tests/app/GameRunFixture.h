#pragma once
// Runs the real entry in a directory of its own, with its own instance lock, boxes recorded
// instead of shown, and a hook that drives the main loop frame by frame.

#include "app/Application.h"
#include "app/BackdropPacer.h"
#include "app/MainLoop.h"
#include "app/StringTable.h"
#include "app/WinMain.h"
#include "foundation/Debugger.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "tests/app/GameDirectory.h"
#include "tests/platform/TempDirectory.h"
#include "ui/Spectre.h"
#include "world/ObjectFactory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class GameRunFixture : public testing::Test {
protected:
    struct Box {
        std::string text, title;
    };
    static std::vector<Box>& Boxes() {
        static std::vector<Box> boxes;
        return boxes;
    }
    static void RecordBox(const char* text, const char* title) { Boxes().push_back({text, title}); }

    void SetUp() override {
        // One process runs many games here: forget what an earlier command line asked for.
        gApplication.mFlags = Application().mFlags;
        gApplication.mSetup.startAtOnce = 0;
        gApplication.mSetup.gameKind = 0;
        gApplication.mSetup.host = 0;
        Boxes().clear();
        platform::SetInstanceLockDirectory(mDir.Path().c_str());
        platform::SetMessageBoxSink(RecordBox);
        // Without its texts and fonts the program stops at once, as it should.
        if (!CopyStartData(mDir.Path()))
            GTEST_SKIP() << "the runtime folder has no string table or fonts: build the data";
    }
    void TearDown() override {
        SetMainLoopHook(nullptr);
        SetMainMenuBackdropPacing(true);
        platform::SetMessageBoxSink(nullptr);
        platform::SetInstanceLockDirectory(nullptr);
        gDebugger.Close();
        ForgetWhatTheProgramSetUp();
    }

    // The program sets these up for its whole life and never undoes them, as it ends with the
    // process; tests that run after it here expect them as a fresh process has them.
    static void ForgetWhatTheProgramSetUp() {
        gStringTable.Clear();
        SetClassMaker("Spectre", nullptr);
        Spectre::SetEnvironment(nullptr);
        Spectre::SetCameraMode(0);
        Spectre::SetInvertMouse(false);
    }

    // Runs the game; the hook is called after every frame. A run that has not quit by frame
    // `limit` of its own is asked to, so a broken quit path fails the test instead of hanging.
    int Run(const char* commandLine, std::function<void(uint32_t frame)> hook,
            uint32_t limit = 300) {
        mFramesRun = 0;
        SetMainMenuBackdropPacing(false); // the hooks change the world and look at every frame
        SetMainLoopHook([this, hook, limit](uint32_t frame) {
            ++mFramesRun;
            hook(frame);
            if (mFramesRun >= limit) {
                mHitLimit = true;
                RequestQuit();
            }
        });
        return WinMain(commandLine);
    }

    std::vector<std::string> LogLines() const {
        std::ifstream in(mDir.Path() + "/QuorvaneTellmar.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool FileExists(const char* name) const {
        return std::ifstream(mDir.Path() + "/" + name).good();
    }

    TempDirectory mDir{true};
    uint32_t mFramesRun = 0;
    bool mHitLimit = false;
};
