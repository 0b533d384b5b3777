/*
 * Writes a page title into the frame's own surface, centred in the interior, and supplies the
 * pixel value for page text.
 */
#include "ui/PaneText.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"
#include "ui/InfoPane.h"
#include "ui/MessageColours.h"

void DrawPaneTitle(const InfoFrame& frame, BitmapFont* font, const char* title) {
    if (!font || !title || !frame.surface)
        return;
    const int32_t x = frame.border + (frame.width - font->GetStringWidth(title)) / 2 - 2;
    const int32_t y = frame.border;
    const int32_t right = frame.border + frame.width, bottom = frame.border + frame.height;
    // A title starting at or past the right edge would leave no width to draw in.
    if (x >= right)
        return;
    font->DrawString(title, x, y, right - x, bottom - y, *frame.surface, PaneTextPixel());
}

uint32_t PaneTextPixel() {
    return message_colours::PixelOf(-1);
}
