/*
 * Keeps a copy of the script's objective texts and lays them out on the page's surface, while the
 * running clock goes straight onto the draw target. Draw polls the script first and marks the page
 * dirty on a change, then lets the base draw, then paints the clock on top. Rebuild does not poll:
 * it lays out the copy from the last Draw, or the default line when that copy is empty.
 */
#include "ui/ObjectivesPane.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"
#include "ui/GameIntfHost.h"
#include "ui/InfoView.h"
#include "ui/PaneText.h"
#include "ui/WordWrap.h"

#include <cstdio>
#include <map>
#include <utility>

ObjectivesPane::ObjectivesPane(InfoFrame* frame, GameIntfHost& host)
    : InfoPane(frame), mHost(host) {}

// 3,725,000 ms is 3725 s: 1 hour, 125 / 60 = 2 minutes and 5 seconds, so "01:02:05".
std::string FormatRunningTime(uint32_t milliseconds) {
    const uint32_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

bool ObjectivesPane::FetchObjectives() {
    bool changed = false;
    const std::map<int32_t, std::string>* texts = mHost.GetScriptObjectives(changed);
    // Compared as well: another reader of the script may have taken its changed flag.
    std::vector<std::string> now;
    // A null map counts as no objectives; otherwise the texts come in ascending key order and the
    // keys are dropped.
    if (texts)
        for (const auto& [key, text] : *texts)
            now.push_back(text);
    // Even with equal texts, the script's own flag still causes a rebuild.
    if (now == mObjectives)
        return changed;
    mObjectives = std::move(now);
    return true;
}

std::vector<std::string> ObjectivesPane::GetShownObjectives() {
    if (!mObjectives.empty())
        return mObjectives;
    // A missing string gives one empty entry, so the result always holds at least one.
    const char* fallback = mHost.GetString("InfoViewDefObj0");
    return {fallback ? fallback : ""};
}

void ObjectivesPane::Rebuild() {
    if (!mFrame || !mFrame->surface)
        return;
    InfoView::ClearInterior(*mFrame);
    DrawPaneTitle(*mFrame, mHost.GetTitleFont(), mHost.GetString("InfoViewPane4"));

    const bool high = mFrame->highResolution;
    const int32_t x = mFrame->border + (high ? 6 : 3);
    const int32_t usableWidth = mFrame->width - 2 * mFrame->border;
    const int32_t lineHeight = mFrame->LineHeight();
    int32_t y = mFrame->border + (high ? 48 : 24);
    for (const std::string& objective : GetShownObjectives())
        y += DrawWrappedText(mHost.GetInterfaceFont(), *mFrame->surface, objective.c_str(), x, y,
                             usableWidth, lineHeight, PaneTextPixel()) +
             lineHeight;
}

void ObjectivesPane::Draw(Surface* target, int32_t x, int32_t y) {
    if (FetchObjectives())
        SetDirty();
    InfoPane::Draw(target, x, y);
    if (target && !mHost.IsNetworkGame())
        DrawClock(*target, x, y);
}

void ObjectivesPane::DrawClock(Surface& target, int32_t x, int32_t y) {
    BitmapFont* font = mHost.GetTitleFont();
    if (!font || !mFrame)
        return;
    const std::string text = FormatRunningTime(mHost.GetGameTime());
    const int32_t textX =
        x + mFrame->border + (mFrame->width - font->GetStringWidth(text.c_str())) / 2 - 2;
    const int32_t textY = y + mFrame->border + mFrame->height - (mFrame->highResolution ? 40 : 20);
    // Past this check, the width and height left for the text are both above zero.
    if (textX >= target.Width() || textY >= target.Height())
        return;
    font->DrawString(text.c_str(), textX, textY, target.Width() - textX, target.Height() - textY,
                     target, PaneTextPixel());
}
