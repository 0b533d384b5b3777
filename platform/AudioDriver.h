#pragma once
// Starts SDL's audio. Without a sound device (a terminal, CI) the dummy driver takes its place
// so the sound code runs unchanged and plays into nothing.

namespace platform {

// Idempotent; false only when even the dummy driver cannot start.
bool StartAudio();
// A driver can start and still have no device behind it (ALSA on a machine without a sound
// card): restarts audio on the dummy driver. False when already there or it cannot start.
bool StartDummyAudio();
void StopAudio();
const char* GetAudioDriverName(); // "" before StartAudio

} // namespace platform
