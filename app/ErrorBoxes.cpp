/*
 * Tells the user of serious errors in a message box, releasing a running renderer before the box
 * opens. Missing data also sets a flag that stays set until it is cleared for a new pass, while a
 * fatal error ends the process.
 */
#include "app/ErrorBoxes.h"

#include "app/Application.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "platform/DebuggerBreak.h"
#include "platform/MessageBox.h"

#include <cstdlib>

namespace {

constexpr const char* kErrorBoxTitle = "Vorlanx : Major error!";
constexpr const char* kFatalErrorTitle = "Fatal Error";
bool gFatalErrorShown = false;
bool gMissingDataReported = false;

void ReleaseRunningRenderer() {
    if (gApplication.mFlags & Application::kRendererRunning)
        gRenderer.ReleaseAll();
}

void ShowAndLog(const char* text, const char* title) {
    // Logged and flushed before the box opens, so the text is kept even if the process ends while
    // the box is up.
    gDebugger << title << ": " << text << '\n' << std::flush;
    gDebugger.Flush();
    platform::ShowMessageBox(text, title, platform::MessageBoxIcon::Exclamation);
}

} // namespace

void ShowErrorBox(const char* text) {
    ReleaseRunningRenderer();
    ShowAndLog(text ? text : "", kErrorBoxTitle);
}

void ReportMissingData(const char* text) {
    gMissingDataReported = true;
    ShowErrorBox(text);
}

bool MissingDataReported() {
    return gMissingDataReported;
}

void ClearMissingDataReport() {
    gMissingDataReported = false;
}

void FatalError(const char* text) {
    // Set before the work below, so a second fatal error raised during it goes straight to the
    // exit.
    if (!gFatalErrorShown) {
        gFatalErrorShown = true;
        ReleaseRunningRenderer();
        if (text)
            ShowAndLog(text, kFatalErrorTitle);
        platform::BreakIntoDebuggerIfAttached();
    }
    // No destructors: the state they would tidy is what just failed.
    std::_Exit(kFatalErrorExitCode);
}

void OutOfMemoryHandler() {
    FatalError("The application has run out of memory! This is a catastrohphic condition, so it "
               "is shutting down. Sorry.");
}
