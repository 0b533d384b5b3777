#pragma once
// How far a networked actor's copies may drift before its controller sends a correction: one
// pair of tolerances per level of the "DeadReckon" setting, which the console may retune while
// the game runs.

#include <cstdint>

inline constexpr int kDeadReckonLevels = 10;

extern float gDeadReckonDistance[kDeadReckonLevels]; // world units
extern float gDeadReckonTurn[kDeadReckonLevels];     // radians

// A level from the settings, kept inside the tables even when the file held another number.
int DeadReckonIndex(int32_t level);
// The level the actors use; the shell sets it from the settings.
void SetDeadReckonLevel(int32_t level);
int32_t GetDeadReckonLevel();
