#pragma once
// The texts every page of the information window shares: the title at the top of the interior
// and the interface's gold they are written in.

#include <cstdint>

class BitmapFont;
struct InfoFrame;

// Centred on the interior's top edge; nothing without a font or a title.
void DrawPaneTitle(const InfoFrame& frame, BitmapFont* font, const char* title);
// The pixel value of the interface's text colour on the back buffer's format.
uint32_t PaneTextPixel();
