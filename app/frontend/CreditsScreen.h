#pragma once
// The credits shown on the way out of the program: the string table's credit text, one line
// between each pair of asterisks, rising up the screen over "credits.bmp" (or black).

#include <cstdint>
#include <deque>
#include <string>

class Surface;

class CreditsScreen {
public:
    using Clock = uint32_t (*)();

    // Loads the background and the credit text and starts the scroll at `clock`'s time.
    explicit CreditsScreen(Clock clock);
    ~CreditsScreen();
    CreditsScreen(const CreditsScreen&) = delete;
    CreditsScreen& operator=(const CreditsScreen&) = delete;

    void Draw(Surface& target, int32_t screenWidth, int32_t screenHeight) const;

    const std::deque<std::string>& GetLines() const { return mLines; }
    int32_t GetLineCount() const { return mLineCount; }
    uint32_t GetStartTime() const { return mStartTime; }

private:
    Clock mClock;
    Surface* mBackground = nullptr; // the renderer's bitmaps own it
    std::deque<std::string> mLines;
    int32_t mLineCount = 0;
    uint32_t mStartTime = 0;
};

// The enter and leave of the credits screen, and its per-frame drawing (nothing without one).
// The clock defaults to the multimedia timer.
void StartCredits(CreditsScreen::Clock clock = nullptr);
void StopCredits();
void DrawCredits();
CreditsScreen* GetCreditsScreen();
