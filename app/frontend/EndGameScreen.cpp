/*
 * Computes the scores once on construction, then plays them back as a count-up. RestartReveal
 * turns the current tab, or the campaign totals, into reveal rows; Tick places their icons one by
 * one and CompleteReveal places the rest at once. mDisplayRows is rebuilt with the rows and ties
 * each one to its place on the screen. Click and Key change tabs themselves but only return an
 * Action for leaving or replaying, which the caller has to carry out.
 */
#include "app/frontend/EndGameScreen.h"

#include "app/frontend/EndGameScreenLayout.h"
#include "app/frontend/MenuFlow.h"
#include "common/renderer/Surface.h"

EndGameScreen::EndGameScreen(bool victory, bool campaign, EndGameSources sources,
                             int32_t screenWidth, int32_t screenHeight, SoundCallback sound)
    : mVictory(victory), mCampaign(campaign), mSources(std::move(sources)), mWidth(screenWidth),
      mHeight(screenHeight), mSound(std::move(sound)) {
    for (int32_t i = 0; i < kEndGameArmyCount; ++i) {
        // The constructor's `sources` has been moved from by now, so the loop has to read
        // mSources.
        const EndGameArmy& army = mSources.armies[i];
        mScores[i] = ComputeArmyScores(army.record, mSources.templates);
        // Without an alliance callback only army 1 counts towards the campaign side.
        const bool allied = i == 0 || (mSources.alliedToArmy1 && mSources.alliedToArmy1(i + 1));
        if (army.present && allied)
            AddPlayerRecord(mCampaignRecord, army.record);
    }
    mCampaignScores = ComputeArmyScores(mCampaignRecord, mSources.templates);
    // The first reveal of tab 0 starts right here, so coming back to it later fills it in at once.
    mTabShown[0] = true;
    RestartReveal();
}

EndGameScreen::~EndGameScreen() {
    ReleasePictures();
}

const ArmyScores& EndGameScreen::GetScores(int32_t army) const {
    if (mCampaign)
        return mCampaignScores;
    // An army number outside 1 to 5 gets the nearest valid one: 0 reads army 1 and 9 reads army 5.
    return mScores[std::clamp(army, 1, kEndGameArmyCount) - 1];
}

const EndGameArmy& EndGameScreen::GetArmy(int32_t army) const {
    return mSources.armies[std::clamp(army, 1, kEndGameArmyCount) - 1];
}

RevealRow EndGameScreen::TemplateIcons(const ArmyStatistics& record, uint32_t flag) const {
    RevealRow row;
    for (int32_t i = 0; i < kStatisticsClassCount && mSources.templates; ++i) {
        if (record.classCounts[i] <= 0)
            continue;
        const ClassTemplateInfo info = mSources.templates(i);
        const bool creature = (info.flags & kTemplateCreatureFlag) != 0;
        // A class with both flags counts as a creature only, so it never appears in both rows.
        const bool wanted = flag == kTemplateCreatureFlag
                                ? creature
                                : !creature && (info.flags & kTemplateBuildingFlag);
        if (wanted)
            row.AddIcons(info.icon, record.classCounts[i]);
    }
    return row;
}

RevealRow EndGameScreen::AnimaIcons(const ArmyScores& scores) const {
    RevealRow row;
    for (int32_t kind = 0; kind < kStatisticsAnimaKinds; ++kind)
        row.AddIcons(mPictures[kAnimaIcon0 + kind], scores.animaByKind[kind]);
    return row;
}

std::vector<RevealRow> EndGameScreen::BuildRows() const {
    std::vector<RevealRow> rows;
    const auto addRow = [&rows](RevealRow row, int64_t score) {
        row.finalValue = score * kPointsPerItem;
        rows.push_back(std::move(row));
    };
    // The five rows have to stay in the order of kCategoryKeys, because the labels are drawn by
    // row number.
    if (mCampaign) {
        const ArmyScores& s = mCampaignScores;
        RevealRow kills, razings;
        kills.AddIcons(mPictures[kKillIcon], s.kills);
        razings.AddIcons(mPictures[kRazingIcon], s.razings);
        addRow(TemplateIcons(mCampaignRecord, kTemplateCreatureFlag), s.creatures);
        addRow(TemplateIcons(mCampaignRecord, kTemplateBuildingFlag), s.structures);
        addRow(kills, s.kills);
        addRow(razings, s.razings);
        addRow(AnimaIcons(s), s.anima);
        return rows;
    }
    for (int32_t i = 0; i < kEndGameArmyCount; ++i) {
        // An absent army leaves no gap in the reveal rows. With only armies 1 and 3 present,
        // mDisplayRows is {0, 2} and reveal row 1 is shown on screen row 2.
        if (!mSources.armies[i].present)
            continue;
        const ArmyScores& s = mScores[i];
        const ArmyStatistics& record = mSources.armies[i].record;
        RevealRow row;
        switch (mTab) {
        case 0:
            // One icon stands for ten of the total: 57 gives five icons, and 9 gives none, so that
            // row shows its value without a step of its own.
            row.AddIcons(mPictures[kScoreIcon], s.total / 10);
            addRow(std::move(row), s.total);
            break;
        case 1:
            addRow(TemplateIcons(record, kTemplateCreatureFlag), s.creatures);
            break;
        case 2:
            addRow(TemplateIcons(record, kTemplateBuildingFlag), s.structures);
            break;
        case 3:
            row.AddIcons(mPictures[kKillIcon], s.kills);
            addRow(std::move(row), s.kills);
            break;
        case 4:
            row.AddIcons(mPictures[kRazingIcon], s.razings);
            addRow(std::move(row), s.razings);
            break;
        default:
            addRow(AnimaIcons(s), s.anima);
            break;
        }
    }
    return rows;
}

int32_t EndGameScreen::GetDisplayRow(int32_t revealRow) const {
    if (revealRow < 0 || revealRow >= static_cast<int32_t>(mDisplayRows.size()))
        return -1;
    return mDisplayRows[revealRow];
}

void EndGameScreen::RestartReveal() {
    mDisplayRows.clear();
    for (int32_t i = 0; i < kEndGameArmyCount; ++i)
        if (mCampaign || mSources.armies[i].present)
            mDisplayRows.push_back(i); // an army keeps the row its name is written in
    // Without the campaign's own army there is nothing to count up.
    if (mCampaign && !mSources.armies[0].present)
        mReveal.Start({});
    else
        mReveal.Start(BuildRows());
}

void EndGameScreen::CompleteReveal() {
    // The loop ends because each Step either places an icon or leaves the reveal complete. No
    // sound is played per icon here, unlike in Tick.
    while (!mReveal.IsComplete())
        if (const auto icon = mReveal.Step())
            PlaceIcon(*icon);
}

void EndGameScreen::Tick(uint32_t now) {
    if (const auto icon = mReveal.Tick(now)) {
        PlaceIcon(*icon);
        PlaySound(Sound::Click);
    }
}

int64_t EndGameScreen::GetDisplayedValue(int32_t row) const {
    // Searches the mapping backwards, from screen row to reveal row; the row of an absent army
    // finds no match and reads 0.
    for (int32_t r = 0; r < mReveal.GetRowCount(); ++r)
        if (GetDisplayRow(r) == row)
            return mReveal.GetValue(r);
    return 0;
}

const char* EndGameScreen::GetRankTitleKey() const {
    // The campaign title follows the displayed sum and can change while the values climb; the
    // other layout uses the local army's final total from the start.
    if (mCampaign)
        return RankTitleKey(mReveal.GetValueSum());
    if (mTab != 0)
        return nullptr;
    return RankTitleKey(int64_t(GetScores(mSources.localArmy).total) * kPointsPerItem);
}

void EndGameScreen::SelectTab(int32_t tab) {
    if (mCampaign || tab < 0 || tab >= kEndGameTabCount || tab == mTab)
        return;
    // The order matters: the static picture and the rows both depend on mTab, and redrawing the
    // picture wipes the old tab's icons before new ones are placed.
    mTab = tab;
    DrawStaticPicture();
    RestartReveal();
    // Only the first visit to a tab counts up; a later one is filled in immediately.
    if (mTabShown[tab]) {
        PlaySound(Sound::MenuChange);
        CompleteReveal();
    }
    mTabShown[tab] = true;
}

EndGameScreen::Action EndGameScreen::Click(int32_t x, int32_t y) {
    // A click during the count-up is used up by finishing it, so a button or tab under the pointer
    // needs a second click.
    if (!mReveal.IsComplete()) {
        PlaySound(Sound::MenuChange);
        CompleteReveal();
        return Action::None;
    }
    const EndGameLayout layout(mWidth, mHeight);
    if (!mCampaign) {
        const int32_t header = layout.TabHeaderAt(x, y);
        if (header >= 0) {
            SelectTab(header);
            return Action::None;
        }
        const int32_t step = layout.TabArrowAt(x, y);
        if (step != 0) {
            // Adding the tab count keeps the left operand of % from going negative: from tab 0 a
            // step of -1 gives 5, and from tab 5 a step of 1 gives 0.
            SelectTab((mTab + step + kEndGameTabCount) % kEndGameTabCount);
            return Action::None;
        }
    }
    switch (layout.ButtonAt(x, y)) {
    case EndGameLayout::Button::Menu:
        return Action::Menu;
    case EndGameLayout::Button::Replay:
        // The replay label is drawn only in the campaign layout, so elsewhere its area does
        // nothing.
        return mCampaign ? Action::Replay : Action::None;
    default:
        return Action::None;
    }
}

EndGameScreen::Action EndGameScreen::Key(int32_t keyCode) {
    // Keys act at once, even while the count-up is still running.
    switch (keyCode) {
    case kKeyEnter:
        return mCampaign ? Action::Replay : Action::Menu;
    case kKeyEscape:
        return Action::Menu;
    case kKeyLeft:
    case kKeyRight:
        if (!mCampaign)
            SelectTab((mTab + (keyCode == kKeyLeft ? -1 : 1) + kEndGameTabCount) %
                      kEndGameTabCount);
        return Action::None;
    default:
        return Action::None;
    }
}

void EndGameScreen::PlaySound(Sound sound) const {
    if (mSound)
        mSound(sound);
}
