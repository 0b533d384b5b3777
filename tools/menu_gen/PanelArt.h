#pragma once
// The in-game panel's pictures at 640 x 480, in our own designs: the status panel's ground, the
// ten buttons in their three states, the message lines' bar and its end, the three anima gauges
// (13 frames each) and the bio-rate gauge (21 frames).

#include "MenuArt.h"

#include <vector>

std::vector<MenuArt> MakePanelArt();
