#pragma once
// A paged list of the player's objects in the information window: a row per object with its
// picture, health bar and what it is doing; the rows of selected objects are lit. The list is
// read again whenever the page is rebuilt, and at least every two seconds while it is shown, so
// that health and activity stay current. Rows keep the order of the player's object list.

#include "ui/InfoPane.h"

#include <cstdint>
#include <string>
#include <vector>

class GameIntf;
class GameIntfHost;
class GameThing;

class ObjectListPane : public InfoPane {
public:
    static constexpr int32_t kRowHeight = 16;
    static constexpr uint32_t kRefreshMilliseconds = 2000;

    ObjectListPane(InfoFrame* frame, GameIntf& intf, GameIntfHost& host);

    void Rebuild() override;
    // Pressed: back a page for a move up or left (neither coordinate 1 or more), else on a page.
    void Scroll(int32_t dx, int32_t dy, bool pressed) override;
    // The objects of the rows the rectangle covers.
    bool GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2) override;
    void Draw(Surface* target, int32_t x, int32_t y) override;

    int32_t GetRowsPerPage() const { return mRowsPerPage; }
    int32_t GetCurrentPage() const { return mCurrentPage; }
    int32_t GetLastPage() const { return mLastPage; }
    int32_t GetShownPlayer() const { return mShownPlayer; }
    const std::vector<int32_t>& GetShownIds() const { return mShownIds; }
    // The title as last drawn, or the line naming an absent player.
    const std::string& GetTitle() const { return mTitle; }
    // The top of the first row, in window coordinates.
    int32_t ListTop() const;

    // The string-table key of what a unit whose first task has this type is doing; null when
    // the type shows nothing.
    static const char* ActivityKey(int32_t taskType);

protected:
    // Appends the ids of the objects the page lists for the player, in list order.
    virtual void Collect(int32_t player, std::vector<int32_t>& ids) = 0;
    virtual const char* TitleKey() const = 0;
    // Creatures show their level before what they do.
    virtual bool ShowsLevel() const = 0;

    // Appends the ids of the player's objects that carry any of the type bits.
    static void CollectOwned(int32_t player, uint32_t typeBits, std::vector<int32_t>& ids);

    GameIntf& mIntf;
    GameIntfHost& mHost;

private:
    void DrawGrid();
    void DrawIcons();
    void DrawTitle();
    void DrawRowText(Surface& target, int32_t x, int32_t y, int32_t clipRight,
                     const std::string& text);
    void DrawRow(Surface& target, int32_t x, int32_t y, int32_t rowTop, GameThing& object);
    int32_t RowTop(size_t row) const { return ListTop() + kRowHeight * int32_t(row); }

    int32_t mRowsPerPage;
    int32_t mShownPlayer = -1;
    std::vector<int32_t> mShownIds;
    int32_t mCurrentPage = 0;
    int32_t mLastPage = 0;
    uint32_t mLastRebuild = 0;
    std::string mTitle;
};

// The player's creatures, then those of the players 1 to 4 who let the player command theirs.
class CreaturesPane final : public ObjectListPane {
public:
    using ObjectListPane::ObjectListPane;

protected:
    void Collect(int32_t player, std::vector<int32_t>& ids) override;
    const char* TitleKey() const override { return "InfoViewPane1"; }
    bool ShowsLevel() const override { return true; }
};

// The player's buildings.
class StructuresPane final : public ObjectListPane {
public:
    using ObjectListPane::ObjectListPane;

protected:
    void Collect(int32_t player, std::vector<int32_t>& ids) override;
    const char* TitleKey() const override { return "InfoViewPane2"; }
    bool ShowsLevel() const override { return false; }
};
