#pragma once
// The key-binding screens (28 camera keys, 29 order keys): the page lists each action with
// its key; Enter on a row waits for the next key, which then triggers that action. Changes
// are made on a working copy of the settings that only "save" puts in place.

#include <cstdint>

class Settings;

// The enter callback of screens 28 (page 0) and 29 (page 1).
void EnterKeyBindingScreen(int page);
// Key release on a binding screen.
void OnBindingKey(int32_t keyCode);
// Binds the key to the event of the page's row at `selection` in `settings`: the key the
// event had is unbound, and an event that had the new key loses it.
void AssignKey(Settings& settings, int page, int32_t keyCode, int32_t selection);
// Whether the screen waits for the key to bind.
bool IsCapturingKey();
