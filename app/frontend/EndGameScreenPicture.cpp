// The statistics screen's pictures: the static part drawn once per tab into an off-screen
// surface, the icons the reveal adds to it, and the numbers and title drawn over it each frame.
#include "app/frontend/EndGameScreen.h"

#include "app/StringTable.h"
#include "app/frontend/EndGameScreenLayout.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MenuPageDrawing.h"
#include "app/frontend/MenuPageFonts.h"
#include "common/renderer/Surface.h"

#include <cstdio>
#include <string>

namespace {
// Indexed by row in the campaign layout and by mTab - 1 in the other, so the order has to match
// both BuildRows and its tab cases.
const char* const kCategoryKeys[] = {"EndGameCreatures", "EndGameStructures", "EndGameKills",
                                     "EndGameRazings", "EndGameAnima"};
// Indexed by gameState; DrawStaticPicture checks the range first.
const char* const kStateKeys[] = {"EndGameGameOver", "EndGameVictory", "EndGameDefeat",
                                  "EndGameTimeExpired"};
} // namespace

void EndGameScreen::LoadPictures() {
    // Lets go of the bitmaps from an earlier load before their pointers are overwritten.
    ReleasePictures();
    const char* background = !mCampaign ? "vicdefmulti.bmp"
                             : mVictory ? "vicdefsingle.bmp"
                                        : "vicdefsingledefeat.bmp";
    mPictures[kBackground] = GetMenuBitmap(background, false);
    mPictures[kKillIcon] = GetMenuBitmap("killicon.bmp", true);
    mPictures[kRazingIcon] = GetMenuBitmap("razingicon.bmp", true);
    mPictures[kScoreIcon] = GetMenuBitmap("scoreicon.bmp", true);
    // In the order of animaByKind. The Picture enum leaves three slots, 4 to 6, before kMarker0,
    // so a fourth kind would run into the tab markers.
    const char* const anima[] = {"animag.bmp", "animab.bmp", "animar.bmp"};
    for (int32_t kind = 0; kind < kStatisticsAnimaKinds; ++kind)
        mPictures[kAnimaIcon0 + kind] = GetMenuBitmap(anima[kind], true);
    // The campaign layout has no tabs, so its marker slots stay null.
    for (int32_t tab = 0; tab < kEndGameTabCount && !mCampaign; ++tab) {
        char name[24];
        // File names count from 1: tab 0 loads multidot1.bmp.
        std::snprintf(name, sizeof name, "multidot%d.bmp", tab + 1);
        mPictures[kMarker0 + tab] = GetMenuBitmap(name, true);
    }
}

void EndGameScreen::ReleasePictures() {
    for (Surface*& picture : mPictures)
        ReleaseMenuBitmap(picture);
}

void EndGameScreen::CreatePicture() {
    // Bitmaps come first because the static picture draws the background and the reveal rows copy
    // the icon pointers.
    LoadPictures();
    auto picture = std::make_unique<Surface>();
    // If the surface can't be created, mPicture stays null: the static part and the icons are
    // skipped, but Draw still writes the numbers and title.
    if (picture->CreateOffscreen(mWidth, mHeight))
        mPicture = std::move(picture);
    DrawStaticPicture();
    RestartReveal(); // again, now with the icons loaded
}

void EndGameScreen::DrawText(Surface& target, const char* text, int32_t font, int32_t x,
                             int32_t y) const {
    // A null text is simply skipped, which the heading in DrawStaticPicture relies on. The size
    // passed on is the room left to the right and bottom edges, so the start has to lie before
    // both.
    if (text && x < mWidth && y < mHeight)
        MenuFonts::ForScreen(mWidth).Get(font).DrawString(text, x, y, mWidth - x, mHeight - y,
                                                          target, MenuPage::kTextColour);
}

void EndGameScreen::DrawStaticPicture() {
    if (!mPicture)
        return;
    Surface& target = *mPicture;
    const EndGameLayout layout(mWidth, mHeight);
    // Also removes the icons placed for the previous tab, even when the background bitmap is
    // missing.
    target.Fill(nullptr, 0);
    if (mPictures[kBackground])
        StretchOver(*mPictures[kBackground], target);
    const int32_t left = layout.IconLeft();
    DrawText(target, GetString("EndGameMenu"), 1, left, layout.ButtonY());
    if (mCampaign) {
        DrawText(target, GetString(mVictory ? "EndGameVictory" : "EndGameDefeat"), 1,
                 layout.X(0.08125), layout.TitleY());
        for (int32_t row = 0; row < 5; ++row)
            DrawText(target, GetString(kCategoryKeys[row]), 0, left, layout.ValueRowY(row));
        DrawText(target, GetString("EndGameTotal"), 0, left, layout.TotalRowY());
        const char* replay = GetString("EndGameReplay");
        // Measured in font 1, the font it is drawn with, so that the text ends at ValueRight.
        const int32_t width = MenuFonts::ForScreen(mWidth).Get(1).GetStringWidth(replay);
        DrawText(target, replay, 1, layout.ValueRight() - width, layout.ButtonY());
        return;
    }
    for (int32_t i = 0; i < kEndGameArmyCount; ++i) {
        if (!mSources.armies[i].present)
            continue;
        const std::string& name = mSources.armies[i].name;
        // The fifth army is labelled from the string table, whatever its record's name.
        const char* text = i == 4 ? GetString("EndGameArmy5") : name.c_str();
        DrawText(target, text, 0, left, layout.ValueRowY(i));
    }
    const char* heading = nullptr;
    // Tab 0 is headed by the game's outcome, the others by their category. A state outside 0 to 3
    // leaves the heading null and nothing is drawn.
    if (mTab > 0)
        heading = GetString(kCategoryKeys[mTab - 1]);
    else if (mSources.gameState >= 0 && mSources.gameState < 4)
        heading = GetString(kStateKeys[mSources.gameState]);
    DrawText(target, heading, 1, layout.X(0.08125), layout.TitleY());
    if (Surface* marker = mPictures[kMarker0 + mTab])
        BlitClipped(*marker, target, layout.MarkerX(mTab), layout.MarkerY());
}

void EndGameScreen::PlaceIcon(const PlacedIcon& icon) {
    // A missing bitmap costs only the drawing; the reveal has already counted the icon and raised
    // the row's value.
    if (!mPicture || !icon.picture)
        return;
    const EndGameLayout layout(mWidth, mHeight);
    const int32_t x = RevealIconX(layout.IconLeft(), layout.IconRight(), icon.index, icon.count,
                                  icon.picture->Width());
    // Goes into the off-screen picture, not the target, so each icon is drawn once and stays until
    // the static part is redrawn.
    BlitClipped(*icon.picture, *mPicture, x, layout.IconRowY(GetDisplayRow(icon.row)));
}

void EndGameScreen::Draw(Surface& target) const {
    // The picture has to go first, as it would cover the text. The changing numbers are drawn on
    // the target each frame, because in the picture they would pile up over each other.
    if (mPicture)
        BlitClipped(*mPicture, target, 0, 0);
    const EndGameLayout layout(mWidth, mHeight);
    const MenuFonts fonts = MenuFonts::ForScreen(mWidth);
    // Subtracts the text's width from the right edge, so the last digit stays put as the number
    // grows longer.
    const auto drawRight = [&](int64_t value, int32_t font, int32_t right, int32_t y) {
        const std::string text = std::to_string(value);
        DrawText(target, text.c_str(), font, right - fonts.Get(font).GetStringWidth(text.c_str()),
                 y);
    };
    for (int32_t r = 0; r < mReveal.GetRowCount(); ++r)
        drawRight(mReveal.GetValue(r), 0, layout.ValueRight(), layout.ValueRowY(GetDisplayRow(r)));
    if (mCampaign)
        drawRight(mReveal.GetValueSum(), 0, layout.ValueRight(), layout.TotalRowY());
    if (const char* key = GetRankTitleKey()) {
        const char* title = GetString(key);
        DrawText(target, title, 1, layout.IconRight() - fonts.Get(1).GetStringWidth(title),
                 layout.TitleY());
    }
}
