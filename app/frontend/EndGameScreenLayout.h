#pragma once
// Where things stand on the statistics screen at a screen size, and what a click hits.

#include <cstdint>

class EndGameLayout {
public:
    enum class Button { None, Menu, Replay };

    EndGameLayout(int32_t screenWidth, int32_t screenHeight) : mW(screenWidth), mH(screenHeight) {}

    int32_t X(double fraction) const;
    int32_t Y(double fraction) const;

    int32_t IconLeft() const { return X(0.040625); }
    int32_t IconRight() const { return X(0.91875); }
    int32_t ValueRight() const { return X(0.959375); }
    int32_t IconRowY(int32_t row) const;  // rows 0..4
    int32_t ValueRowY(int32_t row) const; // rows 0..4; labels and names share them
    int32_t TotalRowY() const { return Y(0.81458336); }
    int32_t TitleY() const { return Y(0.0375); }
    int32_t ButtonY() const { return Y(0.8875); }
    // The marker of a tab, placed in screen widths in both directions.
    int32_t MarkerX(int32_t tab) const;
    int32_t MarkerY() const { return X(0.078125); }

    // The tab whose header is at (x, y), or -1.
    int32_t TabHeaderAt(int32_t x, int32_t y) const;
    // -1 for the previous-tab arrow, 1 for the next, 0 elsewhere.
    int32_t TabArrowAt(int32_t x, int32_t y) const;
    Button ButtonAt(int32_t x, int32_t y) const;

private:
    bool InX(int32_t x, double from, double to) const { return x >= mW * from && x < mW * to; }
    bool InY(int32_t y, double from, double to) const { return y >= mH * from && y < mH * to; }

    int32_t mW, mH;
};
