#pragma once
// The front end's pictures at 640 x 480, in our own designs: the menu bar, its fringe and the
// selection marker; the loading, connecting and message backgrounds; the 21 steps of the progress
// strip; the briefing's start button and crest. Keyed pictures leave kKeyColour transparent.

#include "Picture.h"

#include <string>
#include <vector>

struct MenuArt {
    std::string fileName; // "MenuBar.bmp"
    Picture picture;
    bool keyed;
};

std::vector<MenuArt> MakeMenuArt();
