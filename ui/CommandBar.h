#pragma once
// The panel's command buttons for the current selection: unit orders, the engineers' build
// menus, the production of hives and birth buildings, the rune buildings, the rune spells of the
// player's hive and the formations. A click runs a command at once, opens another menu or waits
// for a point or an object picked in the world; a right click takes one unit out of a
// production queue or stops a self-destruct. The bar also gives each button's tooltip and draws
// the production counts and progress of a selected building.

#include "ui/GIControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GameIntf;
class GameIntfHost;
class GameThing;
class Surface;
struct Vector3;

namespace command_code {
enum : int32_t {
    kMoveTo = 1,
    kBuildMenuA = 2,
    kBuildMenuC = 4,
    kAnimaPlant = 5,
    kFence = 16,
    kHive = 17,
    kUpgradeHive2 = 18,
    kUpgradeHive3 = 19,
    kRuneMenu = 20,
    kFirstCreature = 21, // "AAA"
    kLastCreature = 47,  // "CCC"
    kFirstRuneBldg = 48, // "BattleRune"
    kLastRuneBldg = 53,  // "ProsperityRune"
    kFirstSpell = 54,    // three a rune kind
    kTeleport = 65,
    kSpawnHarvester = 69, // places an anima plant
    kSpawnGreenFountain = 70,
    kSpawnBlueFountain = 71,
    kLastSpell = 71,
    kFirstFormation = 72,
    kLastFormation = 76,
    kStop = 77,
    kGuard = 78,
    kPatrol = 79,
    kCollect = 80,
    kScatter = 81,
    kGroup = 82,
    kAttack = 83,
    kFormations = 84,
    kGetRune = 85,
    kHeal = 86,
    kSelfDestruct = 87,
    kFollowMe = 88,
    kCancel = 89,
    kCount = 90,
};
constexpr bool IsSpell(int32_t code) {
    return code >= kFirstSpell && code <= kLastSpell;
}
} // namespace command_code

class CommandBar : public GIControl {
public:
    static constexpr int kButtonCount = 14;
    static constexpr int kRowLength = 7;
    static constexpr int kRuneKinds = 6;
    static constexpr int kSpellsPerKind = 3;
    static constexpr int32_t kMaxShownCount = 99;
    // The menus.
    enum Mode : int32_t {
        kNoCommands = 0,
        kUnitMenu = 1,
        kEngineerMenu = 2,
        kBuildMenu0 = 3, // grades 0..2
        kBuildMenu2 = 5,
        kSpellMenu = 6, // nothing selected
        kBuildingMenu = 7,
        kRedBirthMenu = 8,
        kGreenBirthMenu = 9,
        kBlueBirthMenu = 10,
        kHiveMenu = 11,
        kRuneBuildingMenu = 12,
        kFormationMenu = 13,
    };

    struct Button {
        platform::Rect rect; // relative to the bar
        int32_t index = 0;
        int32_t code = 0; // 0 empty
        int32_t count = 0;
        float progress = -1.0f; // -1 none
    };
    struct NameEntry {
        std::string className;
        int32_t templateIndex = -1;
        int32_t code = 0;
    };

    CommandBar(GameIntf& intf, GameIntfHost& host);

    bool Create(const platform::Rect* rect) override;
    bool OnLButtonUp(int32_t x, int32_t y) override;
    bool OnRButtonUp(int32_t x, int32_t y) override;
    void GetTooltip(int32_t x, int32_t y, char* out) override;
    void Draw(Surface* target, int32_t x, int32_t y) override;
    bool OnTargetPoint(const Vector3* point) override;
    bool OnTargetObject(GameThing* object) override;

    // Fills the buttons for the menu; the object is the building (or unit) the menu is for.
    void SetMode(int32_t mode, GameThing* object = nullptr);
    void ExecuteCommand(int32_t code);
    void CancelPending();
    // Escape on the bar: ends a command that waits for its target, else goes back from a page
    // that has a back button, as that button does. False when there was neither.
    bool OnEscape();
    void UpdateProductionQueue(GameThing* building);

    int32_t GetMode() const { return mMode; }
    int32_t GetPendingCode() const { return mPendingCode; }
    int32_t GetTargetMode() const { return mTargetMode; }
    int32_t GetTargetCursor() const { return mTargetCursor; }
    int32_t GetPressedButton() const { return mPressedButton; }
    const Button& GetButton(int index) const { return mButtons[size_t(index)]; }
    // The codes of the buttons in order, empty ones left out.
    std::vector<int32_t> GetCodes() const;
    // The template a pending placement puts down; -1 when nothing is being placed.
    int32_t GetPendingTemplateIndex();
    // The button under a point relative to the bar; -1 for none.
    int32_t ButtonAt(int32_t x, int32_t y) const;

    int32_t mHoverIndex = -1;

private:
    // The code of the button under a click (0 for none or an empty one); a click on a button
    // ends the command that waits.
    int32_t TakeButtonClick(int32_t x, int32_t y, int32_t& index);
    void LayOutButtons();
    void LoadBitmaps();
    void BuildNameTable();
    int32_t TemplateIndexOf(int32_t code);
    bool IsAvailable(const char* className);
    void AddButton(int32_t& next, int32_t code);
    void AddBuildMenu(int32_t& next, int32_t grade);
    void AddBirthMenu(int32_t& next, int32_t mode, GameThing* building);
    void AddHiveMenu(int32_t& next, GameThing* hive);
    void AddSpells(int32_t& next);
    // The summed levels of the local player's hive's runes of each kind; false without a hive.
    bool GetRuneLevels(std::array<int32_t, kRuneKinds>& levels);
    // The id of the local hive's first rune of the kind, 0 when there is none.
    uint32_t HiveRuneOfKind(int32_t kind);
    void UseRune(int32_t kind, const Vector3& position, uint32_t target, int32_t runeKind);
    void BeginTargetCommand(int32_t code, const char* className);
    void WaitForObject(int32_t code, int32_t mode, int32_t cursor);
    // After a target was taken: with Shift the command stays for another one (false).
    bool FinishTarget();
    bool RefuseTarget();
    bool IsFriendlyUnit(const GameThing& object);
    GameThing* FirstSelected();
    void DrawProduction(Surface& target, int32_t x, int32_t y);
    void DimButton(Surface& target, const Button& button, int32_t x, int32_t y);
    void Redraw();
    std::string Tooltip(int32_t code);
    std::string BuildTooltip(int32_t code);
    // The anima a class code costs the local player; false without its template.
    bool ClassCosts(int32_t code, float costs[3]);
    std::string CostText(int32_t code, const char* textKey);
    // The local player holds what the class code costs.
    bool CanPayFor(int32_t code);
    // The refusal sound and a message line of the text key filled with the code's costs.
    void RefuseCost(int32_t code, const char* textKey);
    std::string SpellTooltip(int32_t code);

    GameIntf& mIntf;
    GameIntfHost& mHost;
    int32_t mTargetMode = 0;
    int32_t mTargetCursor = 0;
    int32_t mPressedButton = -1;
    std::array<NameEntry, command_code::kCount> mNames;
    int32_t mPendingCode = 0;
    int32_t mMode = kNoCommands;
    std::array<Surface*, command_code::kCount> mIcons{}; // the bitmap manager's; [0] unused
    Surface* mSelectedIcon = nullptr;
    Surface* mRolloverIcon = nullptr;
    std::array<Surface*, 10> mDigits{};
    std::array<Button, kButtonCount> mButtons{};
    int32_t mTeleportSubject = 0;
    uint8_t mNamesBuilt = 0;
};

// The icon file of a command code 1..89; null for others.
const char* CommandIconName(int32_t code);
// The class a command code builds, produces or places (the name table's), or null.
const char* CommandClassName(int32_t code);
