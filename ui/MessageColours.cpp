/*
 * Chains the table lookup, the channel swap and the font's pixel packing.
 */
#include "ui/MessageColours.h"

#include "common/renderer/BitmapFont.h"

namespace message_colours {

uint32_t PixelOf(int32_t colourIndex) {
    return BitmapFont::PackColor(ToRgb(ColourOf(colourIndex)));
}

} // namespace message_colours
