#pragma once
// The screen shown while a scenario, a saved game or a network game loads: a background, a
// progress picture that fills in 21 steps, a caption for the loading stage and, for a game on
// this machine, the scenario's briefing with a start button the player presses when ready.
// Loaders report progress through SetLoadingProgress, which redraws the screen from inside
// long loads. There is at most one loading screen.

#include "app/frontend/Briefing.h"

#include <cstdint>
#include <string>
#include <vector>

class Surface;

class LoadingScreen {
public:
    static constexpr int32_t kProgressPictures = 21;
    static constexpr int32_t kStageCount = 4;
    // Stages from this one on mean waiting for the host.
    static constexpr int32_t kWaitingStage = 4;
    // The lower edge of the briefing panel, in 480ths of the screen height.
    static constexpr int32_t kBriefingPanelBottom = 350;
    static constexpr size_t kCaptionSize = 64;
    // Modes: a game on this machine, hosting (the lobby follows), joining.
    static constexpr int32_t kSinglePlayer = 0, kHosting = 1, kJoining = 2;

    // Takes its pictures from the renderer's bitmaps and, in single-player mode, reads the
    // briefing of the application's scenario.
    explicit LoadingScreen(int32_t mode);
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Stage 0..3 and the fraction of it done; redraws the screen (not during the main menu's
    // own background load).
    void SetStage(int32_t stage, float fraction);
    int32_t GetStage() const { return mStage; }
    float GetProgress() const { return mProgress; }
    int32_t GetMode() const { return mMode; }

    // The progress picture shown: the progress in 21 steps, the last once loading is done.
    int32_t GetProgressPictureIndex() const;
    const Briefing& GetBriefing() const { return mBriefing; }
    int32_t GetPageCount() const { return mBriefing.IsEmpty() ? 0 : 1; }

    void Draw(Surface& target);

private:
    struct Line {
        std::string text;
        Surface* picture = nullptr; // the renderer's bitmaps own these
    };

    const char* GetCaption() const;
    // Draws one briefing line from (x, y), nothing of it below `bottom`; returns its height.
    int32_t DrawLine(Surface& target, const Line& line, int32_t x, int32_t y, int32_t bottom);

    std::vector<Line> mLines;
    Briefing mBriefing;
    int32_t mMode = kSinglePlayer;
    Surface* mStartButton = nullptr;
    Surface* mBackground = nullptr;
    Surface* mProgressPictures[kProgressPictures] = {};
    char mCaptions[kStageCount][kCaptionSize] = {};
    int32_t mStage = 0;
    float mProgress = 0.0f;
};

// Makes the loading screen (replacing one that is left over).
void CreateLoadingScreen(int32_t mode);
void DestroyLoadingScreen();
LoadingScreen* GetLoadingScreen();
// The loaders' progress report; nothing without a loading screen.
void SetLoadingProgress(int32_t stage, float fraction);
// Either pointer may be null; 0 and 0.0 without a loading screen.
void GetLoadingProgress(int32_t* stage, float* progress);
// Draws the loading screen on the back buffer, if there is one.
void DrawLoadingScreen();

// Whether a click at (x, y) lands on the briefing's start button.
bool IsOnStartButton(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight);
