#pragma once
// The statistics screen after a game: a campaign mission shows its side's totals in five
// categories with a rank title and offers a replay; other games show every army in six tabs.
// The counts rise icon by icon (EndGameReveal); a click hurries them along.

#include "app/frontend/EndGameScreenReveal.h"
#include "app/frontend/GameStatistics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Surface;

constexpr int32_t kEndGameArmyCount = 5; // armies 1 to 5
constexpr int32_t kEndGameTabCount = 6;
constexpr size_t kEndGameNameSize = 32;

struct EndGameArmy {
    bool present = false;
    std::string name; // at most 31 characters
    ArmyStatistics record;
};

// What the screen needs from the game: the armies' records and the world's templates.
struct EndGameSources {
    std::array<EndGameArmy, kEndGameArmyCount> armies; // army 1 first
    TemplateLookup templates;
    std::function<bool(int32_t army)> alliedToArmy1; // army 1 itself counts as allied
    int32_t gameState = 0;                           // 0 over, 1 won, 2 lost, 3 out of time
    int32_t localArmy = 1;
};

class EndGameScreen {
public:
    enum class Action { None, Menu, Replay };
    // A click or step sound: "click.wav" for each icon, "menuchange.wav" for a hurry.
    enum class Sound { Click, MenuChange };
    using SoundCallback = std::function<void(Sound)>;

    EndGameScreen(bool victory, bool campaign, EndGameSources sources, int32_t screenWidth,
                  int32_t screenHeight, SoundCallback sound = {});
    ~EndGameScreen();
    EndGameScreen(const EndGameScreen&) = delete;
    EndGameScreen& operator=(const EndGameScreen&) = delete;

    // Makes the off-screen picture and draws the static part; without a renderer the screen
    // works on without pictures.
    void CreatePicture();
    // Runs a reveal step when one is due.
    void Tick(uint32_t now);
    void Draw(Surface& target) const;
    Action Click(int32_t x, int32_t y);
    Action Key(int32_t keyCode);

    bool IsCampaignLayout() const { return mCampaign; }
    int32_t GetTab() const { return mTab; }
    void SelectTab(int32_t tab);
    const EndGameReveal& GetReveal() const { return mReveal; }
    // The value shown in a row (campaign: category; multi: army row).
    int64_t GetDisplayedValue(int32_t row) const;
    const ArmyScores& GetScores(int32_t army) const; // army 1..5; the campaign side is army 1
    const EndGameArmy& GetArmy(int32_t army) const;  // army 1..5
    // The rank title's key, or null when none is shown (multi layout away from tab 0).
    const char* GetRankTitleKey() const;
    // Screen row (0..4) of each reveal row.
    int32_t GetDisplayRow(int32_t revealRow) const;

private:
    std::vector<RevealRow> BuildRows() const;
    RevealRow TemplateIcons(const ArmyStatistics& record, uint32_t flag) const;
    RevealRow AnimaIcons(const ArmyScores& scores) const;
    void RestartReveal();
    void CompleteReveal();
    void PlaceIcon(const PlacedIcon& icon);
    void LoadPictures();
    void ReleasePictures();
    void DrawStaticPicture();
    void DrawText(Surface& target, const char* text, int32_t font, int32_t x, int32_t y) const;
    void PlaySound(Sound sound) const;

    bool mVictory;
    bool mCampaign;
    EndGameSources mSources;
    int32_t mWidth, mHeight;
    SoundCallback mSound;
    std::array<ArmyScores, kEndGameArmyCount> mScores{};
    ArmyScores mCampaignScores;
    ArmyStatistics mCampaignRecord;
    std::vector<int32_t> mDisplayRows;
    int32_t mTab = 0;
    bool mTabShown[kEndGameTabCount] = {};
    EndGameReveal mReveal;
    std::unique_ptr<Surface> mPicture;
    enum Picture { kBackground, kKillIcon, kRazingIcon, kScoreIcon, kAnimaIcon0, kMarker0 = 7 };
    Surface* mPictures[kMarker0 + kEndGameTabCount] = {}; // the renderer's bitmaps own them
};
