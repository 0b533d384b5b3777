/*
 * Turns credit text into lines and computes each line's height on screen for a given elapsed time.
 * Band, spacing and speed scale with the screen height, and nothing is kept between calls, so a
 * moment can be computed in any order.
 */
#include "app/frontend/CreditsScreenLayout.h"

#include "app/frontend/MenuPageDrawing.h"

std::vector<std::string> SplitCreditText(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '*')
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    return lines;
}

int32_t CreditScrollOffset(uint32_t elapsedMs, int32_t screenHeight) {
    return RoundToInt(static_cast<double>(elapsedMs) * (screenHeight * 30.0 / 480.0) * 0.001);
}

std::vector<std::optional<int32_t>> CreditLinePositions(int32_t lineCount, uint32_t elapsedMs,
                                                        int32_t screenHeight) {
    const int32_t top = RoundToInt(screenHeight * 70.0 / 480.0);
    const int32_t bottom = RoundToInt(screenHeight * 630.0 / 480.0);
    const int32_t spacing = RoundToInt(screenHeight * 45.0 / 480.0);
    std::vector<std::optional<int32_t>> positions(lineCount > 0 ? lineCount : 0);
    // 64 bits: an hour of credits scrolls past what 32 bits of pixels would hold comfortably.
    int64_t y = int64_t(bottom) - CreditScrollOffset(elapsedMs, screenHeight) - 100;
    for (int32_t k = 0; k < lineCount; ++k, y += spacing) {
        if (y > top && y < bottom)
            positions[k] = static_cast<int32_t>(y);
        else if (k == lineCount - 2 && y <= top)
            positions[k] = top;
    }
    return positions;
}
