#pragma once
// The command bar's and the unit view's pictures at 640 x 480, in our own designs: the 89
// command icons (keyed rims, so a highlight behind them shows), the pressed and rollover
// highlights, the production digits, the 15 bar frames, the eight armies' emblems and the
// portraits of the demo's classes.

#include "MenuArt.h"

#include <vector>

std::vector<MenuArt> MakeCommandArt();
