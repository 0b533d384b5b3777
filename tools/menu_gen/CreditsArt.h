#pragma once
// The credits' background at 640 x 480, in our own design: a night sky with faint stars, a
// crescent moon and a glow behind a dark horizon, dark in the middle where the lines scroll.

#include "MenuArt.h"

#include <vector>

std::vector<MenuArt> MakeCreditsArt();
