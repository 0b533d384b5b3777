#pragma once
// The front end's pictures at 640 x 480, in our own designs: the menu bar, its fringe and the
// selection marker; the loading, connecting and message backgrounds; the 21 steps of the progress
// strip; the briefing's start button and crest. Keyed pictures leave kKeyColour transparent.

#include "Picture.h"

#include <cstdio>
#include <string>
#include <vector>

struct MenuArt {
    std::string fileName; // "MenuBar.bmp"
    Picture picture;
    bool keyed;
};

std::vector<MenuArt> MakeMenuArt();

// A file name with a number filled in: ("bio%03d.bmp", 7) gives "bio007.bmp".
inline std::string Numbered(const char* format, int n) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
