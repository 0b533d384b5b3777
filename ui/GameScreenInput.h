#pragma once
// The in-game screen's input: its callback table for the input handler, and the key events
// (1..102) that the key map turns key codes into, carried out on the camera, the game
// interface, its chat line and the application.

#include <cstdint>

class GameIntfHost;

// The application the key events act on; null ignores every event.
void SetGameScreenHost(GameIntfHost* host);
// Makes the in-game table the input handler's current one.
void UseGameScreenInputCallbacks();

// Carries out one key event; ids without an effect, and every id but Quit (78) while the game
// is paused, do nothing.
void DispatchKeyEvent(int32_t id);
// The release of a camera motion's key stops that motion.
void ReleaseKeyEvent(int32_t id);

// The in-game callbacks, as the table holds them.
void OnGameKeyDown(int32_t keyCode, int32_t);
void OnGameKeyUp(int32_t keyCode, int32_t);
void OnGameMouseMove(int32_t x, int32_t y);
