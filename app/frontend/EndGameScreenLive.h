#pragma once
// The statistics screen (screens 33 and 34) as the screen manager and the frame use it.

#include <cstdint>

class EndGameScreen;

// Enter of screens 33 (victory) and 34 (defeat): builds the screen from the server's records.
void ShowEndGame(bool victory);
// Each frame from the 2D callback: steps the count-up and draws.
void DrawEndGame();
// The statistics input table's left click and key release (second argument unused).
void EndGameClick(int32_t x, int32_t y);
void EndGameKey(int32_t keyCode, int32_t unused);
// Leave of screens 33 and 34.
void FreeEndGame();
EndGameScreen* GetEndGameScreen();
