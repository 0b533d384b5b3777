#pragma once
// Starts SDL's video. With no display (a terminal, CI) the real drivers fail and the program
// runs on the offscreen driver instead, so it still starts, runs and quits normally.

namespace platform {

// Idempotent; false only when even the offscreen driver cannot start.
bool StartVideo();
// Ends SDL altogether at the end of the process.
void StopVideo();

// The driver in use ("x11", "offscreen", ...), or "" before StartVideo.
const char* GetVideoDriverName();
// True on a driver that has no screen (offscreen, dummy).
bool IsHeadless();
// True when a window or box could be seen: the video driver in use has a screen, or, before
// video has started, the environment names a display and does not ask for a headless driver.
bool HasDisplay();

} // namespace platform
