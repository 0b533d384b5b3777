#pragma once
// The world markers the interface stands over a selected unit's queued orders and tasks, at
// 32 x 32 in our own designs: a ring in the order's colour round its glyph, the rest keyed.

#include "MenuArt.h"

#include <vector>

std::vector<MenuArt> MakeMarkerArt();
