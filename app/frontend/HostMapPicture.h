#pragma once
// The host page shows the picture of the map it has chosen beside its items, so that a host
// sees the ground it offers: "<map file name>Map.bmp" among the menu pictures, when the map has
// one.

#include <string>

class Surface;

// The picture's name for the map the page shows by name ("Four Springs" gives
// "Four_SpringsMap.bmp"); empty for no name.
std::string HostMapPictureName(std::string mapName);
// Draws the picture of the host page's chosen map in the page's lower right corner; nothing
// when the map has no picture.
void DrawHostMapPicture(Surface& target);
// Gives the held picture back to the renderer: the page is left.
void ForgetHostMapPicture();
