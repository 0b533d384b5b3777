#pragma once
// The tab strip of the several-army statistics: each header is a framed box holding one dot
// more than the tab's number; the dim strip is part of the background and the lit marker of
// the shown tab is drawn over its header.

#include "Picture.h"

struct Box;

// The dim header of a tab, filling `header`, at (x, y) over `ground`; `ground` itself outside.
Colour DimTabHeader(int tab, const Box& header, double x, double y, Colour ground, Colour accent);

// The lit marker the game places at the tab's marker position; keyed.
Picture LitTabMarker(int tab);
