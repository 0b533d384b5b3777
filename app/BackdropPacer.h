#pragma once
// When the world behind the main menu takes its next step and picture. Left alone, the backdrop
// changes slowly, so it is drawn a few times a second instead of every frame; whatever the
// player does (a key, the mouse) draws at once, so the page answers without delay.

#include <cstdint>

// On by default. Off, the backdrop takes every frame: for a driver that changes the world from
// the main loop's hook between frames and looks at each picture.
void SetMainMenuBackdropPacing(bool on);

class BackdropPacer {
public:
    static constexpr uint32_t kIntervalMs = 1000 / 12;

    // True when a backdrop frame is due at `nowMs`, given how many input messages the program
    // has handled so far (any new one makes it due).
    bool Due(uint32_t nowMs, uint32_t inputMessages);
    // The next call is due, whatever the time.
    void Reset() { mStarted = false; }

private:
    bool mStarted = false;
    uint32_t mLastMs = 0;
    uint32_t mInputMessages = 0;
};
