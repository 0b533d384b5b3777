// The command bar's tables (icons and classes of the codes) and its menus: which buttons each
// mode offers for the selection.

#include "common/renderer/Surface.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/InterfaceWorld.h"
#include "units/Building.h"
#include "units/HiveBld.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"

#include <cstdio>
#include <string>

namespace {

using namespace command_code;

// The icons after "k" and before ".bmp", codes 1..89; the 27 creature classes are made.
const char* const kIconStems[kCount] = {
    nullptr,
    "MoveTo",
    "AEngBuild",
    "BEngBuild",
    "CEngBuild",
    "BuildAnimaPlant",
    "BuildGreenStorage",
    "BuildBlueStorage",
    "BuildRedStorage",
    "BuildGreenBirth",
    "BuildBlueBirth",
    "BuildRedBirth",
    "BuildGunTower1",
    "BuildGunTower2",
    "BuildGunTower3",
    "BuildMine",
    "BuildFence",
    "BuildHive",
    "BuildHive2",
    "BuildHive3",
    "BuildRunes",
    // 21..47: the creature classes
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "BuildRuneBattle",
    "BuildRuneTransformation",
    "BuildRuneWill",
    "BuildRuneTransport",
    "BuildRuneMayhem",
    "BuildRuneProsperity",
    "RuneIncreaseSpeed",
    "RuneIncreaseArmor",
    "RuneStrength",
    "RuneDowngrade",
    "RuneUpgrade",
    "RuneCCC",
    "RuneDistraction",
    "RuneFreeze",
    "RuneTraitor",
    "RuneVelocity",
    "RuneStealth",
    "RuneTeleport",
    "RuneTerrify",
    "RuneOverload",
    "RuneQuake",
    "RuneSpawnHarvester",
    "RuneSpawnGreenFountain",
    "RuneSpawnBlueFountain",
    "FormLine",
    "FormColumn",
    "FormSquare",
    "FormWedge",
    "FormCircle",
    "Stop",
    "Guard",
    "Patrol",
    "Collect",
    "Scatter",
    "Group",
    "Attack",
    "Formation",
    "GetRune",
    "Heal",
    "Suicide",
    "FollowMe",
    "Cancel",
};

// Indexed by the code less kAnimaPlant, so an entry added or moved must keep step with the codes
// and with the icon table.
const char* const kBuildingClasses[] = {"AnimaPlant", "GreenStorage", "BlueStorage", "RedStorage",
                                        "GCritBld",   "BCritBld",     "RCritBld",    "GunTower1",
                                        "GunTower2",  "GunTower3",    "Mine",        "Fence",
                                        "HiveBld1",   "HiveBld2",     "HiveBld3"}; // codes 5..19
// Codes 48 to 53, in the same order as their icons.
const char* const kRuneClasses[] = {"BattleRune",    "TransformRune", "WillRune",
                                    "TransportRune", "MayhemRune",    "ProsperityRune"};

// "AAA" .. "CCC" in the order AAA, AAB, AAC, ABA, ...
struct CreatureNames {
    // Three letters and an end mark; the zeroes of the initialiser supply the mark.
    char names[27][4] = {};
    CreatureNames() {
        // The number is written in base 3 with the digits A, B and C: 5 is 0, 1, 2 and gives
        // "ABC", the class of code 26.
        for (int i = 0; i < 27; ++i) {
            names[i][0] = char('A' + i / 9);
            names[i][1] = char('A' + i / 3 % 3);
            names[i][2] = char('A' + i % 3);
        }
    }
};
// CommandClassName hands out pointers into this table, which stay valid because it lives as long
// as the program.
const CreatureNames kCreatures;

// The whole file names, put together once: code 1 gives "kMoveTo.bmp" and code 21 gives
// "kBuildAAA.bmp".
struct IconNames {
    std::string names[kCount];
    IconNames() {
        for (int32_t code = 1; code < kCount; ++code) {
            // The creature codes have null stems in the icon table, so they must take this path;
            // appending a null pointer is undefined.
            const bool creature = code >= kFirstCreature && code <= kLastCreature;
            // Appended piece by piece: a literal put before a temporary string, or assigned,
            // makes GCC's optimiser warn of an overlapping copy that cannot happen.
            std::string& name = names[code];
            name.push_back('k');
            if (creature)
                name.append("Build").append(kCreatures.names[code - kFirstCreature]);
            else
                name.append(kIconStems[code]);
            name.append(".bmp");
        }
    }
};

// The order here is the order of the buttons on the bar.
constexpr int32_t kUnitCodes[] = {kMoveTo,     kStop,    kAttack, kGuard,        kPatrol,
                                  kFormations, kScatter, kGroup,  kSelfDestruct, kFollowMe};
// The engineers' list must leave the last button free, since SetMode puts the build command there
// after filling the others.
constexpr int32_t kEngineerCodes[] = {kMoveTo,     kStop,         kAttack,  kGuard, kPatrol,
                                      kFormations, kCollect,      kScatter, kGroup, kHeal,
                                      kGetRune,    kSelfDestruct, kFollowMe};

} // namespace

// The table is built at the first call and then kept, so the returned pointers stay valid. Code 0
// and codes past the table give null.
const char* CommandIconName(int32_t code) {
    static const IconNames icons;
    return code >= 1 && code < kCount ? icons.names[code].c_str() : nullptr;
}

// The hive grades 2 and 3 are no codes of the name table, but their tooltips name them.
const char* CommandClassName(int32_t code) {
    if (code >= kAnimaPlant && code <= kUpgradeHive3)
        return kBuildingClasses[code - kAnimaPlant];
    if (code >= kFirstCreature && code <= kLastCreature)
        return kCreatures.names[code - kFirstCreature];
    if (code >= kFirstRuneBldg && code <= kLastRuneBldg)
        return kRuneClasses[code - kFirstRuneBldg];
    // The harvester spell borrows the anima plant's class, which gives it a template index for its
    // placement.
    if (code == kSpawnHarvester)
        return "AnimaPlant";
    return nullptr;
}

// Finds the template of each code once, so that drawing and counting need not search by name.
// Codes without a class, and the two hive upgrades, get the index -1 and the code 0.
void CommandBar::BuildNameTable() {
    InterfaceWorld& world = GetInterfaceWorld();
    for (int32_t code = 0; code < kCount; ++code) {
        NameEntry& entry = mNames[size_t(code)];
        const bool named = code != kUpgradeHive2 && code != kUpgradeHive3;
        const char* name = named ? CommandClassName(code) : nullptr;
        entry.className = name ? name : "";
        entry.templateIndex = name ? world.FindTemplateIndex(name) : -1;
        entry.code = name ? code : 0;
    }
    mNamesBuilt = 1;
}

// Builds the name table when it is first needed. The result is -1 for a code out of range or
// without a class in the table.
int32_t CommandBar::TemplateIndexOf(int32_t code) {
    if (!mNamesBuilt)
        BuildNameTable();
    return code >= 0 && code < kCount ? mNames[size_t(code)].templateIndex : -1;
}

// Availability is read from the class's template, not from an object in play; a class without a
// template is not available.
bool CommandBar::IsAvailable(const char* className) {
    InterfaceWorld& world = GetInterfaceWorld();
    const GameThing* found = world.GetTemplateAt(world.FindTemplateIndex(className));
    return found && found->s.mbAvailable;
}

// Puts the code on the next free button and moves next on. Once the bar is full, further codes are
// dropped.
void CommandBar::AddButton(int32_t& next, int32_t code) {
    if (next < kButtonCount)
        mButtons[size_t(next++)].code = code;
}

// Changes the menu: clears the buttons, fills them for the mode, ends a running wait and finds
// anew what lies under the pointer. An unknown mode leaves the bar empty. The object may be null;
// the modes that look at it allow for that.
void CommandBar::SetMode(int32_t mode, GameThing* object) {
    mHoverIndex = mPressedButton = -1;
    for (Button& button : mButtons)
        button.code = 0;
    // The codes are all 0 at this point, so no button can match and the call just clears counts
    // and progress. Draw counts again for the new buttons.
    UpdateProductionQueue(object);
    mFlags = 1;
    int32_t next = 0;
    switch (mode) {
    case kUnitMenu:
        for (int32_t code : kUnitCodes)
            AddButton(next, code);
        break;
    case kEngineerMenu: {
        for (int32_t code : kEngineerCodes)
            AddButton(next, code);
        const std::string cls = object ? object->mName.GetText() : "";
        // The engineer's class decides which build menu the last button opens: "AAA" gets code 2,
        // "AAB" code 3, and anything else, a missing object included, code 4.
        mButtons[kButtonCount - 1].code = cls == "AAA" ? 2 : cls == "AAB" ? 3 : 4;
        break;
    }
    case kBuildMenu0:
    case kBuildMenu0 + 1:
    case kBuildMenu2:
        AddBuildMenu(next, mode - kBuildMenu0);
        // The cancel command has a fixed place on the last button, whatever the number of offers.
        // OnEscape looks for it to tell whether the menu can be left.
        mButtons[kButtonCount - 1].code = kCancel;
        break;
    case kSpellMenu:
        AddSpells(next);
        break;
    case kBuildingMenu:
        AddButton(next, kSelfDestruct);
        break;
    case kRedBirthMenu:
    case kGreenBirthMenu:
    case kBlueBirthMenu:
        AddButton(next, kSelfDestruct);
        AddBirthMenu(next, mode, object);
        break;
    case kHiveMenu:
        // Without a given object the menu is that of the local player's hive, which may be missing
        // too; AddHiveMenu then adds nothing.
        AddHiveMenu(next,
                    object ? object : GetInterfaceWorld().GetPlayerHive(mHost.GetLocalPlayer()));
        break;
    case kRuneBuildingMenu:
        for (int32_t code = kFirstRuneBldg; code <= kLastRuneBldg; ++code)
            if (IsAvailable(CommandClassName(code)))
                AddButton(next, code);
        mButtons[kButtonCount - 1].code = kCancel;
        break;
    case CommandBar::kFormationMenu:
        for (int32_t code = kFirstFormation; code <= kLastFormation; ++code)
            AddButton(next, code);
        mButtons[kButtonCount - 1].code = kCancel;
        break;
    default:
        break;
    }
    mMode = mode;
    mPendingCode = 0;
    // A command begun from the old menu must not go on waiting once its button is gone.
    CancelPending();
    // The buttons have changed under a pointer that may not have moved, so the hover is worked out
    // again here. The pointer's y is reduced by the view's height to match the bar's coordinates,
    // and the text itself is thrown away.
    if (mHost.GetInputMode() == InputHandler::kPlaying)
        if (InputHandler* input = mHost.GetInput()) {
            char ignored[kTooltipSize + 4] = {};
            GetTooltip(input->GetPointerX(), input->GetPointerY() - mHost.GetViewHeight(), ignored);
        }
}

// Anima plant; storages; towers; mine; fence; birth buildings, each of the grade or below.
void CommandBar::AddBuildMenu(int32_t& next, int32_t grade) {
    // Pairs of a code and the lowest grade that offers it, in button order. Grade 1 is offered 5,
    // 6, 7, 12, 13, 15, 16, 9 and 10, as far as their classes are available.
    const std::pair<int32_t, int32_t> offers[] = {{5, 0},  {6, 0},  {7, 1},  {8, 2},
                                                  {12, 0}, {13, 1}, {14, 2}, {15, 0},
                                                  {16, 0}, {9, 0},  {10, 1}, {11, 2}};
    for (const auto& [code, least] : offers)
        if (grade >= least && IsAvailable(CommandClassName(code)))
            AddButton(next, code);
}

// Green halls make "ABA".."ACC", blue ones "BAA".."BCC", red ones "CAA".."CCC", once built.
void CommandBar::AddBirthMenu(int32_t& next, int32_t mode, GameThing* building) {
    const auto* birth = dynamic_cast<const Building*>(building);
    // An unfinished building offers no creatures; the self-destruct button that SetMode added
    // before stays.
    if (!birth || !birth->IsComplete())
        return;
    // The ranges follow from the order of the names: code 24 is number 3, "ABA", code 30 is number
    // 9, "BAA", and code 39 is number 18, "CAA". A mode that is neither green nor blue is taken as
    // red.
    const int32_t first = mode == kGreenBirthMenu ? 24 : mode == kBlueBirthMenu ? 30 : 39;
    const int32_t last = mode == kGreenBirthMenu ? 29 : mode == kBlueBirthMenu ? 38 : 47;
    for (int32_t code = first; code <= last; ++code)
        if (IsAvailable(CommandClassName(code)))
            AddButton(next, code);
}

// Lays out creatures first, then the rune menu, the upgrade and the spells. A null object or an
// unfinished hive gets none of them.
void CommandBar::AddHiveMenu(int32_t& next, GameThing* object) {
    const auto* hive = dynamic_cast<const Building*>(object);
    if (!hive || !hive->IsComplete())
        return;
    const std::string grade = hive->mName.GetText();
    int32_t upgrade = 0;
    if (IsAvailable("AAA"))
        AddButton(next, kFirstCreature);
    // The upgrade is just noted here and added further down, so that it comes after the creatures
    // and the rune menu. Grade 1 leads to grade 2 and grade 2 to grade 3, without skipping.
    if (grade == "HiveBld1" && IsAvailable("HiveBld2"))
        upgrade = kUpgradeHive2;
    if (grade == "HiveBld2") {
        if (IsAvailable("HiveBld3"))
            upgrade = kUpgradeHive3;
        if (IsAvailable("AAB"))
            AddButton(next, kFirstCreature + 1);
    }
    if (grade == "HiveBld3") {
        if (IsAvailable("AAB"))
            AddButton(next, kFirstCreature + 1);
        if (IsAvailable("AAC"))
            AddButton(next, kFirstCreature + 2);
    }
    AddButton(next, kRuneMenu);
    if (upgrade)
        AddButton(next, upgrade);
    AddSpells(next);
}

// Adds up the charges of the runes in the hive's slots, kind by kind: two runes of kind 1 with 1
// and 2 charges give level 3. False means that the player has no hive; a hive without runes gives
// true and zeroes.
bool CommandBar::GetRuneLevels(std::array<int32_t, kRuneKinds>& levels) {
    levels.fill(0);
    const auto* hive =
        dynamic_cast<const HiveBld*>(GetInterfaceWorld().GetPlayerHive(mHost.GetLocalPlayer()));
    if (!hive)
        return false;
    // An id of 0 is an empty slot. Ids that lead to no rune, and runes of a type beyond the table,
    // are passed over.
    for (uint32_t id : hive->mRuneSlots)
        if (const auto* rune =
                dynamic_cast<const Rune*>(id ? mHost.FindObject(int32_t(id)) : nullptr))
            if (rune->mType < uint32_t(kRuneKinds))
                levels[rune->mType] += int32_t(rune->mCharges);
    return true;
}

// A level opens that many spells of its kind, from the first up to the third: level 2 in kind 1
// adds codes 57 and 58. Levels above 3 add nothing more.
void CommandBar::AddSpells(int32_t& next) {
    std::array<int32_t, kRuneKinds> levels{};
    if (!GetRuneLevels(levels))
        return;
    for (int32_t kind = 0; kind < kRuneKinds; ++kind)
        for (int32_t spell = 1; spell <= kSpellsPerKind; ++spell)
            if (levels[size_t(kind)] >= spell)
                AddButton(next, kFirstSpell + kSpellsPerKind * kind + spell - 1);
}

// Gives the first match in slot order, or 0 when there is no hive or no such rune. Charges are not
// looked at here.
uint32_t CommandBar::HiveRuneOfKind(int32_t kind) {
    const auto* hive =
        dynamic_cast<const HiveBld*>(GetInterfaceWorld().GetPlayerHive(mHost.GetLocalPlayer()));
    if (!hive)
        return 0;
    for (uint32_t id : hive->mRuneSlots)
        if (const auto* rune =
                dynamic_cast<const Rune*>(id ? mHost.FindObject(int32_t(id)) : nullptr))
            if (rune->mType == uint32_t(kind))
                return id;
    return 0;
}

// Lists the commands in button order without the empty buttons, so a place in the list need not be
// the button's index.
std::vector<int32_t> CommandBar::GetCodes() const {
    std::vector<int32_t> codes;
    for (const Button& button : mButtons)
        if (button.code)
            codes.push_back(button.code);
    return codes;
}
