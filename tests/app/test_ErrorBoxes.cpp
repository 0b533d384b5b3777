/*
 * Checks how the program reports serious errors: a box raised by ShowErrorBox and caught by a
 * recording sink, and the fatal paths, which run as death tests because they end the process. The
 * box test works on the global renderer, application flags and message box sink, so it puts the
 * sink and the flag back before it checks anything.
 */
#include "app/Application.h"
#include "app/ErrorBoxes.h"
#include "common/renderer/Renderer.h"
#include "platform/MessageBox.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gText, gTitle;
void RecordBox(const char* text, const char* title) {
    gText = text;
    gTitle = title;
}

TEST(ErrorBoxes, TheMajorErrorBoxReleasesARunningRendererFirst) {
    platform::ResetGraphicsEnvironment();
    ASSERT_TRUE(gRenderer.Initialize(0, nullptr, nullptr, nullptr));
    ASSERT_NE(gRenderer.mDirectDraw, nullptr);
    // ShowErrorBox meets a live renderer with its flag up; mDirectDraw, non-null above and null
    // afterwards, is the proof of the release.
    gApplication.mFlags |= Application::kRendererRunning;
    platform::SetMessageBoxSink(RecordBox);
    ShowErrorBox("Unable to initialize correctly.");
    platform::SetMessageBoxSink(nullptr);
    gApplication.mFlags &= ~Application::kRendererRunning;
    EXPECT_EQ(gRenderer.mDirectDraw, nullptr);
    EXPECT_EQ(gText, "Unable to initialize correctly.");
    EXPECT_EQ(gTitle, "Vorlanx : Major error!");
}

// A fatal error is a failure: the process must not report success.
TEST(ErrorBoxesDeathTest, AFatalErrorEndsTheProcessWithAFailureCode) {
    EXPECT_EXIT(FatalError("A fatal error has occurred."),
                testing::ExitedWithCode(kFatalErrorExitCode), "Fatal Error: A fatal error");
}

TEST(ErrorBoxesDeathTest, RunningOutOfMemoryIsFatal) {
    EXPECT_EXIT(OutOfMemoryHandler(), testing::ExitedWithCode(kFatalErrorExitCode),
                "Fatal Error: The application has run out of memory! This is a catastrohphic "
                "condition, so it is shutting down. Sorry.");
}

} // namespace
