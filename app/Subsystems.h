#pragma once
// Start-up of the application's subsystems: those every pass needs (window, saves, bitmap
// paths, input, strings, screens), and those started only when first needed (the renderer and
// the game interface).

// False when one fails; the pass then cannot start.
bool SetupSubsystems();
// 0, or -1 when the main window cannot be made.
int InitializeWindows();

// Starts the renderer; on failure the last error holds "ERR_RendererFailed" and the renderer
// flag stays clear.
void InitializeRenderer();
// 0, or -1 when no renderer mode could be had, with hardware or in software.
int SelectRendererMode();
// Starts the renderer if needed, then fonts, effects, sound, a new object database and the game
// interface. False on failure, with the last error set.
bool StartGameInterface();
