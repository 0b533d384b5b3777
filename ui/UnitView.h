#pragma once
// The panel's picture of the selection: one object in detail (portrait, army emblem, health
// bar, name, a column of statistics and what it is doing), or up to eight objects as portraits
// with health bars. A click on a portrait selects that object alone; a double click makes the
// camera follow it.

#include "ui/GIControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Creature;
class GameIntf;
class GameIntfHost;
class GameThing;
class VObject;

class UnitView : public GIControl {
public:
    static constexpr int kSlotCount = 8;
    static constexpr int kTaskIcons = 25;
    static constexpr int kArmies = 8;
    static constexpr int32_t kHugeHitPoints = 10000; // and more: the row stays empty
    static constexpr int kSelfDestructIcon = 7, kMovingIcon = 17;

    struct Slot {
        platform::Rect rect; // relative to the control
        int32_t id = 0;
    };
    // A statistics row: the label's dots and where the value starts, relative to the row.
    struct DotLeader {
        int32_t dots = 0;
        int32_t valueX = 0;
    };

    UnitView(GameIntf& intf, GameIntfHost& host);

    bool Create(const platform::Rect* rect) override;
    bool OnLButtonUp(int32_t x, int32_t y) override;
    // The point in 640 x 480 panel units.
    bool OnLButtonDblClk(int32_t x, int32_t y) override;
    void Draw(Surface* target, int32_t x, int32_t y) override;

    const Slot& GetSlot(int index) const { return mSlots[size_t(index)]; }
    // The emblem of army 0..7; null for another or one not loaded.
    Surface* GetEmblem(int32_t army) const {
        return army >= 0 && army < kArmies ? mEmblems[size_t(army)] : nullptr;
    }

    // A row of the statistics column: its label's key and value; an unshown row keeps its place.
    struct StatisticsRow {
        const char* key;
        int32_t value;
        bool shown;
    };
    static std::vector<StatisticsRow> StatisticsOf(const GameThing& object);
    // trunc(3 x the two blows' damage spans by their rates + 2 x missiles a second squared x
    // missile damage).
    static int32_t AttackValue(const Creature& creature);
    // The mean of 1 - min(resistance / 255, 0.9) over the damage types, in percent.
    static int32_t ArmourValue(const VObject& object);
    // Dots fill the row between label and value; never a negative count, and none without a
    // width for the dot.
    static DotLeader LayOutRow(int32_t width, int32_t labelWidth, int32_t valueWidth,
                               int32_t dotWidth);

private:
    int32_t ScaleX(int32_t x) const;
    int32_t ScaleY(int32_t y) const;
    void DrawGroup(Surface& target, int32_t x, int32_t y);
    void DrawSingle(Surface& target, int32_t x, int32_t y, int32_t id);
    void DrawStatistics(Surface& target, int32_t x, int32_t y, GameThing& object);
    void DrawActivity(Surface& target, int32_t x, int32_t y, GameThing& object);
    void DrawRow(Surface& target, int32_t x, int32_t y, const char* labelKey, int32_t value);
    void DrawBar(Surface& target, int32_t x, int32_t y, float value, float maximum);
    void DrawText(Surface& target, int32_t x, int32_t y, const std::string& text);
    std::string NameOf(GameThing& object);
    // The slot under a point relative to the control, -1 for none.
    int SlotAt(int32_t x, int32_t y) const;
    // Selects or follows the slot's object; a vanished one has the selection checked again.
    void ActOnSlot(int slot, bool follow);

    GameIntf& mIntf;
    GameIntfHost& mHost;
    std::array<Surface*, kTaskIcons> mTaskIcons{}; // the bitmap manager's
    std::array<Slot, kSlotCount> mSlots{};
    std::array<Surface*, kArmies> mEmblems{};
};
