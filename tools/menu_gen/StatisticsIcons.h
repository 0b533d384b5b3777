#pragma once
// The statistics screen's small keyed icons, a kStatisticsIconSize square each: crossed blades
// for kills, a broken tower for razings, a star for score and an anima droplet of each kind.

#include "Picture.h"

Picture KillIcon();
Picture RazingIcon();
Picture ScoreIcon();
// kind 0 green, 1 blue, 2 red
Picture AnimaIcon(int kind);
