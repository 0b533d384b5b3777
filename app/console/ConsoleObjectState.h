#pragma once
// Game-wide values the console tunes and the world reads: the dead-reckoning tolerances of
// actors' network updates (one pair a DeadReckon level) and the extra-gore switch.

#include "world/DeadReckoning.h"

#include <cstdint>

extern uint8_t gExtraGore;
