/*
 * Steps down from the largest allowed font and centres the title in the first one whose text width
 * fits the room.
 */
#include "app/frontend/GameOverTitle.h"

#include "app/frontend/MenuPageFonts.h"

TitlePlacement PlaceTitle(const MenuFonts& fonts, const char* text, int32_t screenWidth,
                          int32_t left, int largestFont) {
    // The right margin is 8 in 640: on a screen 800 wide it is 10, so the room ends at x = 790.
    const int32_t right = screenWidth - screenWidth * 8 / 640;
    const int32_t room = right - left;
    for (int font = largestFont; font >= 0; --font) {
        const int32_t width = fonts.Get(font).GetStringWidth(text);
        if (width <= room)
            return {font, left + (room - width) / 2};
    }
    return {0, left};
}
