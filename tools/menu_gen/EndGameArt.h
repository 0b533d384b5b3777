#pragma once
// The end-of-game statistics pictures at 640 x 480, in our own designs: the one-army
// backgrounds for victory and defeat, the several-army background with its tab strip, the lit
// tab markers and the icons the reveal lays out in rows.

#include "MenuArt.h"

#include <vector>

std::vector<MenuArt> MakeEndGameArt();
