/*
 * Checks that starting video or audio still succeeds when SDL is told to use a driver it does not
 * have, and that message boxes work without a screen. The driver tests stop the subsystem first,
 * set the environment variable only around the start call, then ask which driver runs. The message
 * box tests use a recording sink or a headless setting, so nobody has to click.
 */
#include "platform/AudioDriver.h"
#include "platform/MessageBox.h"
#include "platform/PhysicalMemory.h"
#include "platform/window/VideoDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : mName(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            mOld = old, mHadOld = true;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (mHadOld)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    // Tells a variable that was set to an empty string from one that was not set, which has to be
    // removed again.
    bool mHadOld = false;
};

TEST(VideoDriver, WithoutAUsableDisplayTheOffscreenDriverTakesOver) {
    platform::StopVideo();
    {
        ScopedEnvironment noDisplay("SDL_VIDEODRIVER", "no-such-driver");
        ASSERT_TRUE(platform::StartVideo());
    }
    EXPECT_STREQ(platform::GetVideoDriverName(), "offscreen");
    EXPECT_TRUE(platform::IsHeadless());
    EXPECT_FALSE(platform::HasDisplay());
    EXPECT_TRUE(platform::StartVideo()); // already running
}

TEST(AudioDriver, WithoutASoundDeviceTheDummyDriverTakesOver) {
    platform::StopAudio();
    {
        ScopedEnvironment noDevice("SDL_AUDIODRIVER", "no-such-driver");
        ASSERT_TRUE(platform::StartAudio());
    }
    EXPECT_STREQ(platform::GetAudioDriverName(), "dummy");
    platform::StopAudio();
}

std::string gBoxText, gBoxTitle;
void RecordBox(const char* text, const char* title) {
    gBoxText = text;
    gBoxTitle = title;
}

TEST(MessageBox, AnInstalledSinkSeesTheBoxInsteadOfTheScreen) {
    platform::SetMessageBoxSink(RecordBox);
    platform::ShowMessageBox("Text", "Title", platform::MessageBoxIcon::Exclamation);
    // The sink is global, so it is removed before the next test shows a box.
    platform::SetMessageBoxSink(nullptr);
    EXPECT_EQ(gBoxText, "Text");
    EXPECT_EQ(gBoxTitle, "Title");
}

TEST(MessageBox, WithoutADisplayNoBoxWaitsForAClick) {
    ScopedEnvironment headless("SDL_VIDEODRIVER", "offscreen");
    platform::StopVideo();
    EXPECT_FALSE(platform::HasDisplay());
    // Returns at once: the text goes to stderr only.
    platform::ShowMessageBox("headless", "Title", platform::MessageBoxIcon::Information);
}

TEST(PhysicalMemory, TheMachineReportsItsMemory) {
    EXPECT_GT(platform::GetTotalPhysicalMemory(), 22020096u);
}

} // namespace
