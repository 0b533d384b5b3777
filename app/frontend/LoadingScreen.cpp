/*
 * Builds, updates and draws the single loading screen held in gLoadingScreen. The constructor
 * gathers pictures, captions and, in single-player mode, the briefing. Loaders then call
 * SetLoadingProgress, which stores the progress and renders at once, and drawing comes back in
 * through DrawLoadingScreen. The application's kMenuPointer flag marks the end of loading: it
 * fills the progress picture and swaps the caption for the start button. The free functions, apart
 * from CreateLoadingScreen, accept that no screen exists.
 */
#include "app/frontend/LoadingScreen.h"

#include "app/Application.h"
#include "app/StringTable.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MenuPageDrawing.h"
#include "app/frontend/MenuPageFonts.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "server/ServerFront.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

LoadingScreen* gLoadingScreen = nullptr;

// A position in 640 x 480 units on this screen, to the nearest pixel.
int32_t Scaled(int32_t size, int32_t numerator, int32_t denominator) {
    // Works in double, so the product cannot overflow: 370 of 480 on a height of 768 gives 592.
    return RoundToInt(static_cast<double>(size) * numerator / denominator);
}

std::string ReadBriefingName() {
    const Application& app = gApplication;
    const Settings* settings = app.mSettings;
    if (!settings)
        return {};
    // Campaign and scenario maps have separate directories; the language and the screen width also
    // go into the choice of briefing file.
    const char* directory = app.mSetup.campaign ? settings->CampaignPath : settings->ScenarioPath;
    return MakeBriefingFileName(directory, app.mSetup.scenarioFile, settings->Language,
                                app.GetScreenWidth());
}

} // namespace

LoadingScreen::LoadingScreen(int32_t mode) : mMode(mode) {
    mStartButton = GetMenuBitmap("BriefingButton.bmp", true);
    mBackground = GetMenuBitmap(mode == kSinglePlayer ? "Loading.bmp" : "ConnectingWin.bmp", false);
    // The files count from 1 and the array from 0: load001.bmp goes to index 0 and load021.bmp to
    // index 20.
    for (int32_t i = 0; i < kProgressPictures; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "load%03d.bmp", i + 1);
        mProgressPictures[i] = GetMenuBitmap(name, false);
    }
    for (int32_t stage = 0; stage < kStageCount; ++stage) {
        char key[24];
        std::snprintf(key, sizeof key, "LoadStage%d", stage);
        // The text goes through "%s" so that a percent sign in a translation is not taken as a
        // format. Captions longer than 63 bytes are cut.
        std::snprintf(mCaptions[stage], kCaptionSize, "%s", GetString(key));
    }
    // Network modes stop here with no briefing lines, so Draw shows them only the background,
    // progress and caption or button.
    if (mode != kSinglePlayer)
        return;
    mBriefing.Read(ReadBriefingName());
    for (const BriefingLine& line : mBriefing.GetLines()) {
        // A line without a picture name keeps a null picture, which DrawLine takes as text only.
        Surface* picture =
            line.pictureName.empty() ? nullptr : GetMenuBitmap(line.pictureName.c_str(), true);
        mLines.push_back({line.text, picture});
    }
}

LoadingScreen::~LoadingScreen() {
    ReleaseMenuBitmap(mStartButton);
    ReleaseMenuBitmap(mBackground);
    for (Surface*& picture : mProgressPictures)
        ReleaseMenuBitmap(picture);
    // The briefing's pictures stay with the renderer's bitmaps: a briefing may name a picture
    // that another screen holds too.
}

void LoadingScreen::SetStage(int32_t stage, float fraction) {
    // The main menu's background game loads without a loading screen being shown.
    if (gApplication.mScreens &&
        gApplication.mScreens->GetCurrentScreen() == ScreenManager::kMainMenu)
        return;
    // The progress is worked out from the stored stage, so a negative stage counts as 0. Each
    // stage is a quarter: stage 2 half done gives 0.125 + 0.5 = 0.625.
    mStage = std::max(0, stage);
    mProgress = fraction * 0.25f + static_cast<float>(mStage) * 0.25f;
    // The loader is busy and no frame comes round by itself, so the new progress must be rendered
    // from here.
    gRenderer.Render();
    // The network is also served from here, as a long load would otherwise keep its updates
    // waiting.
    if (IsNetworked())
        GetFrontEndNetwork().Update();
}

int32_t LoadingScreen::GetProgressPictureIndex() const {
    if (gApplication.mFlags & Application::kMenuPointer)
        return kProgressPictures - 1;
    // A progress of 0.625 gives 13.125 and so picture 13. A progress of 1.0 gives 21, one past the
    // end, which the clamp brings back to 20.
    const double index = std::round(static_cast<double>(mProgress) * kProgressPictures);
    return static_cast<int32_t>(std::clamp(index, 0.0, double(kProgressPictures - 1)));
}

const char* LoadingScreen::GetCaption() const {
    // The waiting stages lie outside mCaptions, so they are answered before the array is used.
    if (mStage >= kWaitingStage)
        return GetString("WaitingToJoin");
    return mCaptions[std::clamp(mStage, 0, kStageCount - 1)];
}

void LoadingScreen::Draw(Surface& target) {
    const int32_t width = gApplication.GetScreenWidth();
    const int32_t height = gApplication.GetScreenHeight();
    const MenuFonts fonts = MenuFonts::ForScreen(width);
    const MenuFont& font = fonts.Get(0);
    if (mBackground)
        StretchOver(*mBackground, target);
    if (Surface* picture = mProgressPictures[GetProgressPictureIndex()])
        BlitClipped(*picture, target, 0, Scaled(height, 370, 480));

    const bool loadingDone = (gApplication.mFlags & Application::kMenuPointer) != 0;
    const char* caption = GetCaption();
    // A waiting stage keeps its caption even once loading is done, so the start button appears
    // only when there is nothing left to wait for.
    if (!loadingDone || mStage >= kWaitingStage) {
        // The caption is centred on 322 of 640, hence half its width is taken off.
        const int32_t x = Scaled(width, 322, 640) - font.GetStringWidth(caption) / 2;
        const int32_t y = Scaled(height, 455, 480);
        font.DrawString(caption, x, y, width - x, height - y, target, MenuPage::kTextColour);
    } else {
        if (mStartButton)
            BlitClipped(*mStartButton, target, Scaled(width, 590, 640), Scaled(height, 257, 480));
        const int32_t x = Scaled(width, 595, 640), y = Scaled(height, 325, 480);
        font.DrawString(GetString("StartButtonText"), x, y, width - x, height - y, target,
                        MenuPage::kTextColour);
    }

    // The game rules panel that a joining client shows instead belongs to the game interface.
    int32_t y = Scaled(height, 60, 480);
    const int32_t x = Scaled(width, 60, 640);
    // The briefing stays inside its panel, clear of the progress bar: what does not fit is
    // not drawn.
    const int32_t bottom = Scaled(height, kBriefingPanelBottom, 480);
    // Briefing lines are stacked downwards, each starting 10 units below the end of the one
    // before.
    for (const Line& line : mLines) {
        if (y >= bottom)
            break;
        y += DrawLine(target, line, x, y, bottom) + Scaled(height, 10, 480);
    }
}

int32_t LoadingScreen::DrawLine(Surface& target, const Line& line, int32_t x, int32_t y,
                                int32_t bottom) {
    const int32_t width = gApplication.GetScreenWidth();
    const MenuFonts fonts = MenuFonts::ForScreen(width);
    const MenuFont& font = fonts.Get(0);
    int32_t textX = x;
    int32_t pictureHeight = 0;
    if (line.picture) {
        // A picture that would cross the lower edge is left out whole, but its width still indents
        // the text and its height still counts.
        if (y + line.picture->Height() <= bottom)
            BlitClipped(*line.picture, target, x, y);
        textX = x + Scaled(width, 5, 640) + line.picture->Width();
        pictureHeight = line.picture->Height();
    }
    const std::vector<std::string> rows =
        WrapBriefingText(line.text, BriefingWrapWidth(width, font.GetCharWidth('W')));
    int32_t rowY = y;
    for (const std::string& row : rows) {
        // Stops at the first row that would not fit completely, so no row is cut through.
        if (rowY + font.GetHeight() > bottom)
            break;
        font.DrawString(row.c_str(), textX, rowY, width - textX, bottom - rowY, target,
                        MenuPage::kTextColour);
        rowY += font.GetHeight();
    }
    // Rows that were not drawn are counted too. A line that ran out of room thus returns a height
    // that carries y past the bottom, and Draw stops there.
    return std::max(pictureHeight, static_cast<int32_t>(rows.size()) * font.GetHeight());
}

void CreateLoadingScreen(int32_t mode) {
    gApplication.SetMenuCursor(false);
    // The old screen goes first and the pointer is null until the new one is fully built, so a
    // progress report during construction does nothing.
    DestroyLoadingScreen();
    gLoadingScreen = new LoadingScreen(mode);
}

void DestroyLoadingScreen() {
    delete gLoadingScreen;
    gLoadingScreen = nullptr;
}

LoadingScreen* GetLoadingScreen() {
    return gLoadingScreen;
}

void SetLoadingProgress(int32_t stage, float fraction) {
    if (gLoadingScreen)
        gLoadingScreen->SetStage(stage, fraction);
}

void GetLoadingProgress(int32_t* stage, float* progress) {
    // With no screen the results are still written, so a caller never reads an unset value.
    if (stage)
        *stage = gLoadingScreen ? gLoadingScreen->GetStage() : 0;
    if (progress)
        *progress = gLoadingScreen ? gLoadingScreen->GetProgress() : 0.0f;
}

void DrawLoadingScreen() {
    Surface* target = GetMenuTarget();
    if (gLoadingScreen && target)
        gLoadingScreen->Draw(*target);
}

bool IsOnStartButton(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight) {
    // Compared in whole numbers: x >= W * 588 / 640 and H * 255 / 480 <= y < H * 343 / 480.
    const int64_t x640 = int64_t(x) * 640, y480 = int64_t(y) * 480;
    // There is no right-hand limit, so the zone runs to the screen edge. At 800 x 600 it starts at
    // x = 735 and covers y from 319 to 428.
    return x640 >= int64_t(screenWidth) * 588 && y480 >= int64_t(screenHeight) * 255 &&
           y480 < int64_t(screenHeight) * 343;
}
