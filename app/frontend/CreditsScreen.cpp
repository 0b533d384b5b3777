/*
 * Shows the credits as centred lines whose positions depend on the time since the screen was
 * created. The constructor loads the picture and the text and notes the start time; Draw then
 * works out every position afresh from the clock and stores nothing. One global screen is made by
 * StartCredits and destroyed by StopCredits, and DrawCredits does nothing outside that span.
 */
#include "app/frontend/CreditsScreen.h"

#include "app/Application.h"
#include "app/StringTable.h"
#include "app/frontend/CreditsScreenLayout.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MenuPageDrawing.h"
#include "app/frontend/MenuPageFonts.h"
#include "common/renderer/Surface.h"
#include "platform/Ticks.h"

#include <memory>

namespace {

std::unique_ptr<CreditsScreen> gCreditsScreen;

uint32_t MultimediaTime() {
    return platform::TimeGetTime();
}

} // namespace

CreditsScreen::CreditsScreen(Clock clock) : mClock(clock ? clock : MultimediaTime) {
    mBackground = GetMenuBitmap("credits.bmp", false);
    for (std::string& line : SplitCreditText(GetString("CreditLine%d", 8)))
        mLines.push_back(std::move(line));
    mLineCount = static_cast<int32_t>(mLines.size());
    // The time is taken last, so loading the picture and text does not use up part of the scroll.
    mStartTime = mClock();
}

CreditsScreen::~CreditsScreen() {
    mLines.clear();
    ReleaseMenuBitmap(mBackground);
}

void CreditsScreen::Draw(Surface& target, int32_t screenWidth, int32_t screenHeight) const {
    if (mBackground)
        StretchOver(*mBackground, target);
    else
        target.Fill(nullptr, 0);
    const MenuFonts fonts = MenuFonts::ForScreen(screenWidth);
    const MenuFont& font = fonts.Get(1);
    const uint32_t elapsed = platform::TickDifference(mClock(), mStartTime);
    const auto positions = CreditLinePositions(mLineCount, elapsed, screenHeight);
    for (int32_t k = 0; k < mLineCount; ++k) {
        // Positions are matched to lines by index; an entry without a value means the line is not
        // drawn at this moment.
        if (!positions[k])
            continue;
        const char* text = mLines[k].c_str();
        // Centres the line: a text 100 wide on a 640 screen starts at 320 - 50 = 270.
        const int32_t x = screenWidth / 2 - font.GetStringWidth(text) / 2;
        const int32_t y = *positions[k];
        font.DrawString(text, x, y, screenWidth - x, screenHeight - y, target,
                        MenuPage::kTextColour);
    }
}

void StartCredits(CreditsScreen::Clock clock) {
    // The new screen is built before an old one is destroyed, so a restart takes its background
    // before the old one is released.
    gCreditsScreen = std::make_unique<CreditsScreen>(clock);
}

void StopCredits() {
    gCreditsScreen.reset();
}

void DrawCredits() {
    Surface* target = GetMenuTarget();
    if (gCreditsScreen && target)
        gCreditsScreen->Draw(*target, gApplication.GetScreenWidth(),
                             gApplication.GetScreenHeight());
}

CreditsScreen* GetCreditsScreen() {
    // Ownership stays here: the pointer is null without a screen and dangles after StopCredits or
    // another StartCredits.
    return gCreditsScreen.get();
}
