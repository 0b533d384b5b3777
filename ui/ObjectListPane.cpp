/*
 * Lists a player's objects a page at a time. Rebuild gathers ids through the subclass's Collect,
 * keeps those of the current page in mShownIds and paints grid, icons and title on the frame's
 * surface. Draw then lays the selection, health bars, levels and activities straight on the
 * target. Objects are held by id and looked up at each use, since one may vanish between rebuilds.
 * Draw and GetObjectsInRect read the same mShownIds, so a row on screen and the row picked agree.
 */
#include "ui/ObjectListPane.h"

#include "ai/Task.h"
#include "ai/UnitAI.h"
#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"
#include "platform/Ticks.h"
#include "server/PlayerRecord.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InfoView.h"
#include "ui/InterfaceWorld.h"
#include "units/Creature.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kRowColour = 0x402000; // 64, 32, 0
constexpr uint32_t kTextColour = 0xFFD200;

// Activity labels by task type 0..24.
constexpr std::array<const char*, 25> kActivityKeys = {
    "InfoViewFollow",      "InfoViewScatter",       "InfoViewHeal",
    "InfoViewRune",        "InfoViewAttack",        "InfoViewRune",
    "InfoViewRune",        "InfoViewBuildCreature", nullptr,
    "InfoViewAttack",      "InfoViewBuildObject",   "InfoViewGuard",
    "InfoViewAttack",      "InfoViewAttack",        "InfoViewAnima",
    "InfoViewGuard",       "InfoViewMove",          "InfoViewMove",
    "InfoViewPatrol",      "InfoViewDistracted",    "InfoViewFrozen",
    "InfoViewTraitor",     "InfoViewTerrified",     "InfoViewTerrify",
    "InfoViewHoldPosition"};

} // namespace

ObjectListPane::ObjectListPane(InfoFrame* frame, GameIntf& intf, GameIntfHost& host)
    : InfoPane(frame), mIntf(intf), mHost(host),
      mRowsPerPage(frame && !frame->highResolution ? 9 : 18) {}

int32_t ObjectListPane::ListTop() const {
    return mFrame->border + (mFrame->highResolution ? 32 : 16);
}

// Null means no label, for types outside the table and for type 8 alike; DrawRow then prints no
// activity.
const char* ObjectListPane::ActivityKey(int32_t taskType) {
    return taskType >= 0 && taskType < int32_t(kActivityKeys.size())
               ? kActivityKeys[size_t(taskType)]
               : nullptr;
}

void ObjectListPane::CollectOwned(int32_t player, uint32_t typeBits, std::vector<int32_t>& ids) {
    if (const std::list<GameThing*>* objects = GetInterfaceWorld().GetPlayerObjects(player))
        for (const GameThing* object : *objects)
            if (object && (object->ObjectTypeBits & typeBits))
                ids.push_back(object->s.mId);
}

// The player's own creatures come first, then those of players 1 to 4 who are allied with the
// right to command. Skipping the player in the loop keeps its creatures from being listed twice.
void CreaturesPane::Collect(int32_t player, std::vector<int32_t>& ids) {
    CollectOwned(player, type_bits::kCreature, ids);
    InterfaceWorld& world = GetInterfaceWorld();
    for (int32_t other = 1; other <= 4; ++other)
        if (other != player && world.AreAllied(other, player, kAllianceMayCommand))
            CollectOwned(other, type_bits::kCreature, ids);
}

void StructuresPane::Collect(int32_t player, std::vector<int32_t>& ids) {
    CollectOwned(player, type_bits::kBuilding, ids);
}

void ObjectListPane::Rebuild() {
    mLastRebuild = platform::GetTickCount();
    // Emptied before the early returns, so a pane without a surface or an active player leaves no
    // rows for Draw or GetObjectsInRect to use.
    mShownIds.clear();
    if (!mFrame->surface)
        return;
    InfoView::ClearInterior(*mFrame);
    DrawGrid();
    // -1 means that no player is set yet; the local player replaces it once and then stays.
    if (mShownPlayer == -1)
        mShownPlayer = mHost.GetLocalPlayer();
    if (!GetInterfaceWorld().IsPlayerActive(mShownPlayer)) {
        mTitle = "No player #" + std::to_string(mShownPlayer);
        DrawRowText(*mFrame->surface, mFrame->border, ListTop() + 2, mFrame->border + mFrame->width,
                    mTitle);
        return;
    }
    std::vector<int32_t> listed;
    Collect(mShownPlayer, listed);
    const int32_t count = int32_t(listed.size());
    // Pages count from 0: with 18 rows, 18 objects give (18 - 1) / 18 = 0 and 19 give 1. The next
    // line pulls the current page back when the list has shrunk.
    mLastPage = count > 0 ? (count - 1) / mRowsPerPage : 0;
    mCurrentPage = std::min(mCurrentPage, mLastPage);
    const size_t first = size_t(mCurrentPage) * size_t(mRowsPerPage);
    const size_t end = std::min(listed.size(), first + size_t(mRowsPerPage));
    if (first < end)
        mShownIds.assign(listed.begin() + std::ptrdiff_t(first),
                         listed.begin() + std::ptrdiff_t(end));
    DrawIcons();
    DrawTitle();
}

// Each row gets its line, filled or not. This comes before DrawIcons, whose squares start on the
// same pixel row and would otherwise be crossed by the lines.
void ObjectListPane::DrawGrid() {
    const uint32_t colour = BitmapFont::PackColor(kRowColour);
    for (int32_t row = 0; row < mRowsPerPage; ++row) {
        const int32_t y = RowTop(size_t(row));
        const platform::Rect line{mFrame->border, y, mFrame->border + mFrame->width, y + 1};
        mFrame->surface->Fill(&line, colour);
    }
}

void ObjectListPane::DrawIcons() {
    for (size_t row = 0; row < mShownIds.size(); ++row) {
        // dynamic_cast turns a null pointer into null, so a vanished object and one that is no
        // VObject both leave the row without an icon.
        const auto* visible = dynamic_cast<const VObject*>(mHost.FindObject(mShownIds[row]));
        Surface* icon = visible ? mHost.GetKeyedBitmap(visible->mIconName.GetText()) : nullptr;
        if (!icon)
            continue;
        const platform::Rect square{mFrame->border, RowTop(row), mFrame->border + kRowHeight,
                                    RowTop(row) + kRowHeight};
        icon->BlitToRect(*mFrame->surface, square, 0);
    }
}

void ObjectListPane::DrawTitle() {
    mTitle = mHost.GetString(TitleKey());
    // Page numbers show only with more than one page and count from 1: page index 1 with last
    // index 2 reads 2/3.
    if (mLastPage > 0)
        mTitle.append(" ")
            .append(std::to_string(mCurrentPage + 1))
            .append("/")
            .append(std::to_string(mLastPage + 1));
    BitmapFont* font = mHost.GetInterfaceFont();
    if (!font)
        return;
    // Centres the text, less two pixels: 80 pixels of text in a width of 200 start at border + 58.
    // A title much wider than the frame gives a negative x, which is held at 0 below.
    const int32_t x =
        mFrame->border + (mFrame->width - font->GetStringWidth(mTitle.c_str())) / 2 - 2;
    DrawRowText(*mFrame->surface, std::max(x, 0), mFrame->border, mFrame->border + mFrame->width,
                mTitle);
}

void ObjectListPane::DrawRowText(Surface& target, int32_t x, int32_t y, int32_t clipRight,
                                 const std::string& text) {
    BitmapFont* font = mHost.GetInterfaceFont();
    // The tests on x and y keep the width and height handed to DrawString above zero.
    if (!font || text.empty() || x >= clipRight || y >= target.Height())
        return;
    font->DrawString(text.c_str(), x, y, clipRight - x, target.Height() - y, target,
                     BitmapFont::PackColor(kTextColour));
}

void ObjectListPane::Scroll(int32_t dx, int32_t dy, bool pressed) {
    if (!pressed || (dx == 0 && dy == 0))
        return; // a drag that stands still turns no page
    const int32_t before = mCurrentPage;
    // Only a drag with neither part positive goes back a page; a mixed one such as dx -3, dy 2
    // goes forward.
    if (dx < 1 && dy < 1) {
        if (mCurrentPage > 0)
            --mCurrentPage;
    } else if (mCurrentPage < mLastPage) {
        ++mCurrentPage;
    }
    if (mCurrentPage != before)
        SetDirty();
}

bool ObjectListPane::GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                                      int32_t y2) {
    const int32_t top = ListTop();
    if (!(x1 < mFrame->border + mFrame->width && x2 >= mFrame->border &&
          y1 < mFrame->border + mFrame->height && y2 >= top))
        return false;
    const size_t before = ids.size();
    // Corners above the list would give negative rows, so both ends are held at 0; the loop stops
    // after the last row in use. Matches are appended to ids, which is why the result compares
    // sizes.
    const int32_t firstRow = std::max((y1 - top) / kRowHeight, 0);
    const int32_t lastRow = std::max((y2 - top) / kRowHeight, 0);
    for (int32_t row = firstRow; row <= lastRow && size_t(row) < mShownIds.size(); ++row)
        if (mHost.FindObject(mShownIds[size_t(row)]))
            ids.push_back(mShownIds[size_t(row)]);
    return ids.size() > before;
}

void ObjectListPane::Draw(Surface* target, int32_t x, int32_t y) {
    // Marks a page older than kRefreshMilliseconds as dirty, so that objects gained or lost since
    // then get listed without any scrolling.
    if (platform::TickDifference(platform::GetTickCount(), mLastRebuild) > kRefreshMilliseconds)
        SetDirty();
    InfoPane::Draw(target, x, y);
    if (!target || !mFrame->surface)
        return;
    const int32_t right = x + mFrame->border + mFrame->width;
    const uint32_t colour = BitmapFont::PackColor(kRowColour);
    const platform::Rect screen{0, 0, target->Width(), target->Height()};
    // The fills have a loop of their own, ahead of every row's bar and text, so they cannot cover
    // them. Each starts kRowHeight past the border, right of the square icon.
    for (size_t row = 0; row < mShownIds.size(); ++row) {
        if (!mIntf.IsSelected(mShownIds[row]))
            continue;
        platform::Rect lit{x + mFrame->border + kRowHeight, y + RowTop(row), right,
                           y + RowTop(row) + kRowHeight};
        lit.left = std::max(lit.left, screen.left);
        lit.top = std::max(lit.top, screen.top);
        lit.right = std::min(lit.right, screen.right);
        lit.bottom = std::min(lit.bottom, screen.bottom);
        if (!lit.IsEmpty())
            target->Fill(&lit, colour);
    }
    for (size_t row = 0; row < mShownIds.size(); ++row)
        if (GameThing* object = mHost.FindObject(mShownIds[row]))
            DrawRow(*target, x, y, RowTop(row), *object);
}

void ObjectListPane::DrawRow(Surface& target, int32_t x, int32_t y, int32_t rowTop,
                             GameThing& object) {
    const bool high = mFrame->highResolution;
    const int32_t clipRight = std::min(x + mFrame->border + mFrame->width, target.Width());
    const int32_t barX = x + mFrame->border + (high ? 32 : 20);
    if (const auto* visible = dynamic_cast<const VObject*>(&object)) {
        const int entry = GameIntf::HealthBarEntry(float(visible->vs.mCurHitPoints),
                                                   float(visible->vs.mTotalHitPoints),
                                                   GameIntf::kHealthBarFrames - 1);
        if (Surface* bar = mIntf.GetHealthBar(entry))
            bar->BlitNoScale(target, barX, y + rowTop + (high ? 6 : 7), 0);
    }
    // Text starts past the bar's column whether or not a bar was drawn, so the rows line up: 32 +
    // 48 = 80 pixels from the border in high resolution, 20 + 20 = 40 in low.
    int32_t textX = barX + (high ? 48 : 20);
    const int32_t textY = y + rowTop + 2;
    if (ShowsLevel()) {
        if (const auto* creature = dynamic_cast<const Creature*>(&object)) {
            DrawRowText(target, textX, textY, clipRight,
                        std::string(mHost.GetString("LevelAbbreviation")) + " " +
                            std::to_string(creature->p.mLevel));
        }
        // Advanced even for an object without a level, to keep the activities in one column.
        textX += high ? 56 : 40;
    }
    const UnitAI* ai = UnitAI::ControllerOf(object);
    // HasTasks is asked first because front() needs a task to return; the front task alone gives
    // the label.
    if (ai && ai->HasTasks())
        if (const char* key = ActivityKey(ai->GetTasks().front()->GetType()))
            DrawRowText(target, textX, textY, clipRight, mHost.GetString(key));
}
