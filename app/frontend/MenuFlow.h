#pragma once
// The front end between screen changes: the input tables each kind of screen installs, the
// menu keys and clicks, and the activation handler that turns the player's choice of entry n
// on screen s into a screen change, a game start, a join, a save or a change of settings.

#include "ui/InputHandler.h"

#include <cstdint>

class MenuPage;

// Key codes the front end reacts to.
constexpr int32_t kKeyEscape = 1, kKeyEnter = 28, kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205,
                  kKeyDown = 208;

// The application's menu page, or null before the renderer has made it.
MenuPage* GetMenuPage();

// "click.wav" and its kin, when sound runs.
void PlayMenuSound(uint16_t soundId);

void OnMenuKey(int32_t keyCode);
// The player chose entry `selection` (an index into the page's selection list).
void OnMenuActivate(int32_t selection);
void OnMovieKey(int32_t keyCode);
// Ends the game and returns to the main menu with an empty history.
void LeaveToMainMenu();

void UseMenuInputCallbacks();
void UseMovieInputCallbacks();
void UseMessageInputCallbacks();
void UseWaitingInputCallbacks();
void UseBriefingInputCallbacks();
void UseCreditsInputCallbacks();
// The statistics screens bring their own click and key handlers.
void UseEndGameInputCallbacks(InputCallback click, InputCallback key);
// Any click or key moves on to the target, but not within 121 ms of installing the table.
void UseTimedInputCallbacks(int32_t targetScreen);
void UseBindingInputCallbacks(int page);
