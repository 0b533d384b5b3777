#pragma once
// Game-wide values the console tunes and the world reads: the dead-reckoning tolerances of
// actors' network updates (one pair a DeadReckon level) and the extra-gore switch.

#include <cstdint>

inline constexpr int kDeadReckonLevels = 10;

extern float gDeadReckonDistance[kDeadReckonLevels];
extern float gDeadReckonTurn[kDeadReckonLevels]; // radians
extern uint8_t gExtraGore;

// A level from the settings, kept inside the tables even when the file held another number.
int DeadReckonIndex(int32_t level);
