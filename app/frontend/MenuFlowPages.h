#pragma once
// What the option and game set-up pages read from and write to: the application's game
// parameters, the settings and the sound. Item numbers are item indices of the page; each page
// text in the string table keeps its items at these indices.

#include <cstdint>

class Application;

// The game parameters of the main menu's own background game: "Vorlanx.kav", kind 2, victory
// conditions 3, no time limit, no campaign mission, default objects, four armies, a local game.
void ResetMenuGameParameters(Application& app);

void ApplyInstantActionPage();      // screen 10
void ApplyHostGamePage();           // screen 18
void ApplyMultiplayerOptionsPage(); // screen 43
void FillAudioPage();               // screen 27
void ApplyAudioPage();
void FillGraphicsPage(); // screen 30
// Applies the page; a change of resolution, renderer or transparency goes on to the
// confirmation (screen 42).
void ApplyGraphicsPage();
void FillCustomGraphicsPage(); // screen 31
void ApplyCustomGraphicsPage();
// Screen 42's yes: the choices reach the settings and the program restarts.
void ConfirmGraphicsChange();
// Screen 26's join: the address and port reach the settings, then the join.
void JoinFromManualPage();
// Screen 8: starts the online-play program; without it the message screen says so.
void LaunchOnlinePlay();
// Screen 22, host: tells the players the start and goes to the network game.
void StartGameFromLobby();

// The gamma choices of the graphics page, and the entry of a gamma (3, for 1.0, when none is
// within the settings file's step of 1/256).
constexpr int kGammaChoiceCount = 10;
extern const float kGammaChoices[kGammaChoiceCount];
int32_t GammaChoiceIndex(float gamma);

// The lobby's start message: [4][f32 player factor][f32 day/night phase], little-endian.
constexpr int kLobbyStartMessageSize = 9;
void EncodeLobbyStartMessage(float playerFactor, float dayNightPhase,
                             uint8_t (&bytes)[kLobbyStartMessageSize]);
