#pragma once
// The information window's objectives page: the scenario script's objectives, each word-wrapped
// with an empty line after it, and in a game on this machine alone the running time of the
// game below them.

#include "ui/InfoPane.h"

#include <cstdint>
#include <string>
#include <vector>

class GameIntfHost;

class ObjectivesPane : public InfoPane {
public:
    ObjectivesPane(InfoFrame* frame, GameIntfHost& host);

    void Rebuild() override;
    // Rebuilt when the script's objectives changed; the clock is drawn over the window each time.
    void Draw(Surface* target, int32_t x, int32_t y) override;

    // The script's objectives, or the scenario's default one when the script has none.
    std::vector<std::string> GetShownObjectives();

private:
    // Takes the script's objectives when they changed; true when they did.
    bool FetchObjectives();
    void DrawClock(Surface& target, int32_t x, int32_t y);

    GameIntfHost& mHost;
    std::vector<std::string> mObjectives;
};

// "hh:mm:ss" of the whole seconds in a game time; the hours keep counting past 99.
std::string FormatRunningTime(uint32_t milliseconds);
