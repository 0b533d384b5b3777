// The command bar's face: the button layout, the icons with their highlights, the production
// counts and progress of a selected building, and the tooltips with bound keys and costs.

#include "ai/BuildingAI.h"
#include "ai/OrderRecord.h"
#include "ai/UnitAI.h"
#include "common/renderer/Surface.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/TextFormat.h"
#include "units/Building.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace command_code;

constexpr int kDigitCount = 10;

// Scales a length of the 640 by 480 design to the real screen, rounded to the nearest pixel: 32 at
// a width of 800 gives 40, and 5 gives 6.25 and so 6.
int32_t Scaled(int32_t value, int32_t screen, int32_t design) {
    return static_cast<int32_t>(std::lround(double(value) * screen / design));
}

// Indexed by the code less kFirstSpell, so the order must follow the spell codes. Three entries in
// a row share one rune kind: entries 3 to 5 belong to kind 1.
const char* const kSpellKeys[] = {"RuneCmdIncSpeed",
                                  "RuneCmdIncArmor",
                                  "RuneCmdStrength",
                                  "RuneCmdDowngrade",
                                  "RuneCmdUpgrade",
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
                                  "RuneSpawnBlueFountain"};

// A command whose tooltip also names the key bound to it; the event number is what the host is
// asked about.
struct KeyedCommand {
    int32_t code;
    const char* key;
    int32_t event;
};
constexpr KeyedCommand kKeyedCommands[] = {
    {kStop, "CTRL_Stop", 88},       {kGuard, "CTRL_Guard", 87},
    {kPatrol, "CTRL_Patrol", 89},   {kCollect, "CTRL_Collect", 84},
    {kScatter, "CTRL_Scatter", 29}, {kGroup, "CTRL_Group", 30},
    {kAttack, "CTRL_Attack", 85},   {kFormations, "CTRL_Formation", 90},
    {kGetRune, "GetRune", 31},      {kHeal, "CTRL_Heal", 32},
    {kFollowMe, "FollowMe", 33}};

// Text keys of the commands shown without a bound key. Null, as for the code 0 of an empty button,
// leads to an empty tooltip.
const char* PlainTooltipKey(int32_t code) {
    // In the order of the formation codes, since the code less kFirstFormation picks the entry.
    static const char* const kFormationKeys[] = {"FormLine", "FormColumn", "FormSquare",
                                                 "FormWedge", "FormCircle"};
    if (code == kMoveTo)
        return "CTRL_Move";
    if (code >= kBuildMenuA && code <= kBuildMenuC)
        return "CTRL_Build";
    if (code == kRuneMenu)
        return "BuildRunes";
    if (code >= kFirstFormation && code <= kLastFormation)
        return kFormationKeys[code - kFirstFormation];
    if (code == kSelfDestruct)
        return "Suicide";
    if (code == kCancel)
        return "CmdBarCancel";
    return nullptr;
}

} // namespace

CommandBar::CommandBar(GameIntf& intf, GameIntfHost& host) : mIntf(intf), mHost(host) {}

// The buttons must have their places before SetMode, which fills them and may test the pointer
// against them. Clearing mNamesBuilt makes the name table be built again at its next use, with
// fresh template indices.
bool CommandBar::Create(const platform::Rect* rect) {
    if (!GIControl::Create(rect))
        return false;
    LoadBitmaps();
    LayOutButtons();
    mNamesBuilt = 0;
    mTargetMode = 0;
    SetMode(kNoCommands);
    return true;
}

void CommandBar::LoadBitmaps() {
    mSelectedIcon = mHost.GetBitmap("iconselected.bmp");
    mRolloverIcon = mHost.GetBitmap("iconrollover.bmp");
    char name[32];
    for (int digit = 0; digit < kDigitCount; ++digit) {
        // Gives the names hbnum00.bmp to hbnum09.bmp.
        std::snprintf(name, sizeof name, "hbnum0%d.bmp", digit);
        mDigits[size_t(digit)] = mHost.GetKeyedBitmap(name);
    }
    // Code 0 stands for an empty button and has no icon name, so the loop starts at 1.
    for (int32_t code = 1; code < kCount; ++code)
        mIcons[size_t(code)] = mHost.GetKeyedBitmap(CommandIconName(code));
}

// Places the buttons in two rows, relative to the bar's corner. On an 800 by 600 screen a button
// is 40 by 40, the gap is 2, so the second button starts at 42, and the second row starts at 6 +
// 40 = 46.
void CommandBar::LayOutButtons() {
    const int32_t width = mHost.GetScreenWidth(), height = mHost.GetScreenHeight();
    const int32_t w = Scaled(32, width, 640), h = Scaled(32, height, 480);
    const int32_t gap = height == 480 ? Scaled(5, height, 480) : 2;
    const int32_t secondRow = Scaled(5, width, 640) + h;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        Button& button = mButtons[size_t(i)];
        const int32_t left = (w + gap) * (i % kRowLength);
        // Whatever does not fit the first row goes to the second; a button count beyond two rows
        // would put buttons on top of one another.
        const int32_t top = i < kRowLength ? 0 : secondRow;
        button.rect = {left, top, left + w, top + h};
        button.index = i;
    }
}

// The template being placed, or -1 when the pending command places nothing. The harvester spell
// counts as a placement and gives the anima plant's index.
int32_t CommandBar::GetPendingTemplateIndex() {
    const bool placing =
        (mPendingCode >= kAnimaPlant && mPendingCode <= kHive) || mPendingCode == kSpawnHarvester;
    return placing ? TemplateIndexOf(mPendingCode) : -1;
}

// Recounts from nothing what the building has queued and is making. The buttons are reset first,
// so null or an object that is no building leaves them without counts, and with the progress -1
// that means no bar.
void CommandBar::UpdateProductionQueue(GameThing* object) {
    for (Button& button : mButtons) {
        button.count = 0;
        button.progress = -1.0f;
    }
    auto* building = dynamic_cast<Building*>(object);
    if (!building || !(object->ObjectTypeBits & type_bits::kBuilding))
        return;
    if (!mNamesBuilt)
        BuildNameTable();
    auto buttonOf = [this](int32_t templateIndex) -> Button* {
        // Codes without a class carry the index -1 in the name table, so a negative index must be
        // turned away here or it would match one of them.
        if (templateIndex < 0)
            return nullptr;
        for (Button& button : mButtons)
            if (button.code > 0 && mNames[size_t(button.code)].templateIndex == templateIndex)
                return &button;
        return nullptr;
    };
    // Waiting build orders and build tasks already taken up are added together: two orders and one
    // task for the same creature show 3. Products with no button in the present menu are passed
    // over.
    if (const UnitAI* ai = UnitAI::ControllerOf(*building)) {
        for (const auto& order : ai->GetOrders())
            if (order->mKind == order_kind::kBuild)
                if (Button* button = buttonOf(order->mTargetId))
                    ++button->count;
        for (const auto& task : ai->GetTasks())
            if (const auto* build = dynamic_cast<const BuildCreature*>(task.get()))
                if (Button* button = buttonOf(build->GetTemplateIndex()))
                    ++button->count;
    }
    if (building->IsProducing())
        if (Button* button = buttonOf(building->mProductionIndex))
            button->progress = building->GetProductionProgress();
}

// Paints in layers: the frame of the pressed or hovered button, then the icons over it, then the
// dimming, and last the counts and bars.
void CommandBar::Draw(Surface* target, int32_t x, int32_t y) {
    if (!target)
        return;
    if (!mNamesBuilt)
        BuildNameTable();
    auto blit = [&](Surface* picture, const Button& button, int32_t dx, int32_t dy) {
        if (picture)
            picture->BlitNoScale(*target, x + button.rect.left + dx, y + button.rect.top + dy, 0);
    };
    // While a command waits for its target, the selected frame takes the place of the hover frame.
    // It starts one pixel up and left of the button.
    if (mPendingCode && mPressedButton >= 0)
        blit(mSelectedIcon, mButtons[size_t(mPressedButton)], -1, -1);
    else if (mHoverIndex >= 0 && mHoverIndex < kButtonCount && mButtons[size_t(mHoverIndex)].code)
        blit(mRolloverIcon, mButtons[size_t(mHoverIndex)], 0, 0);
    for (const Button& button : mButtons) {
        // Skips empty buttons and keeps the code within the icon table.
        if (button.code <= 0 || button.code >= kCount)
            continue;
        blit(mIcons[size_t(button.code)], button, 0, 0);
        // Asked again at each draw, so the button brightens or dims as the player's anima changes.
        if ((button.code == kUpgradeHive2 || button.code == kUpgradeHive3) &&
            !CanPayFor(button.code))
            DimButton(*target, button, x, y);
    }
    GameThing* first = FirstSelected();
    if (first && (first->ObjectTypeBits & type_bits::kBuilding)) {
        // The counts are taken anew for each draw, since the building's orders and tasks change
        // while the menu stays the same.
        UpdateProductionQueue(first);
        DrawProduction(*target, x, y);
    }
}

// Every other row of the button goes black: a command the player cannot pay for looks greyed.
void CommandBar::DimButton(Surface& target, const Button& button, int32_t x, int32_t y) {
    const uint32_t black = target.ColorToValue(0, 0, 0, 0);
    // The button is clipped to the surface, so a bar partly off the screen fills no pixels outside
    // it.
    const int32_t left = std::max(0, x + button.rect.left);
    const int32_t right = std::min(target.Width(), x + button.rect.right);
    const int32_t bottom = std::min(target.Height(), y + button.rect.bottom);
    // With top 10 and bottom 15 the rows 10, 12 and 14 are filled. An empty width after clipping
    // ends the loop at once.
    for (int32_t row = std::max(0, y + button.rect.top); row < bottom && left < right; row += 2) {
        const platform::Rect line{left, row, right, row + 1};
        target.Fill(&line, black);
    }
}

// Counts in two digits at each button's lower left (more than 99 shows 99), and a bar frame
// of the progress under them.
void CommandBar::DrawProduction(Surface& target, int32_t x, int32_t y) {
    const int32_t width = mHost.GetScreenWidth(), height = mHost.GetScreenHeight();
    // The offset is 23 at a height of 480. At 240 it is 11, the half pixel being cut off, less 4,
    // so 7.
    const int32_t digitsDown = height * 23 / 480 - (height == 240 ? 4 : 0);
    const int32_t barDown = height * 33 / 480;
    const int32_t unitsRight = width * 11 / 640;
    for (const Button& button : mButtons) {
        const int32_t left = x + button.rect.left, top = y + button.rect.top;
        if (button.count >= 1) {
            // The limit also keeps the tens digit within the ten digit pictures.
            const int32_t count = std::min(button.count, kMaxShownCount);
            // No leading zero is drawn: 12 shows a 1 and a 2, while 7 shows its digit alone, still
            // in the units place.
            if (Surface* tens = count >= 10 ? mDigits[size_t(count / 10)] : nullptr)
                tens->BlitNoScale(target, left, top + digitsDown, 0);
            if (Surface* units = mDigits[size_t(count % 10)])
                units->BlitNoScale(target, left + unitsRight, top + digitsDown, 0);
        }
        // A progress of exactly 0 shows no bar, like the -1 of a button with nothing in
        // production.
        if (button.progress > 0.0f)
            if (Surface* bar =
                    mIntf.GetHealthBar(GameIntf::HealthBarEntry(button.progress, 1.0f, 15)))
                bar->BlitNoScale(target, left, top + barDown, 0);
    }
}

// Besides fetching the text this follows the pointer: mHoverIndex is changed here and the panel is
// redrawn when it changes, not at each call. Away from the buttons the text in out is left as it
// was, so the caller must have set it beforehand.
void CommandBar::GetTooltip(int32_t x, int32_t y, char* out) {
    const int32_t index = ButtonAt(x - mRect.left, y - mRect.top);
    if (index < 0) {
        if (mHoverIndex != -1) {
            mHoverIndex = -1;
            Redraw();
        }
        return;
    }
    if (index != mHoverIndex) {
        mHoverIndex = index;
        Redraw();
    }
    const std::string text = Tooltip(mButtons[size_t(index)].code);
    if (out) {
        // The buffer needs kTooltipSize + 1 bytes. A longer text is cut, and strncpy then writes
        // no end mark, so it is set by hand.
        std::strncpy(out, text.c_str(), kTooltipSize);
        out[kTooltipSize] = '\0';
    }
}

// Codes that make something show their costs, spells their charges, and the rest a fixed text. The
// rune menu lies between the two cost ranges and so falls through to the plain texts.
std::string CommandBar::Tooltip(int32_t code) {
    if ((code >= kAnimaPlant && code <= kUpgradeHive3) ||
        (code >= kFirstCreature && code <= kLastRuneBldg))
        return BuildTooltip(code);
    if (IsSpell(code))
        return SpellTooltip(code);
    for (const KeyedCommand& keyed : kKeyedCommands) {
        if (keyed.code != code)
            continue;
        const std::string text = mHost.GetString(keyed.key);
        const std::string key = mHost.GetKeyNameForEvent(keyed.event);
        // An event with no key bound gives an empty name, and the brackets are then left out.
        return key.empty() ? text : text + " (" + key + ")";
    }
    const char* plain = PlainTooltipKey(code);
    return plain ? mHost.GetString(plain) : "";
}

// A player's rate raises what the rest cost, never what runes or hives cost.
bool CommandBar::ClassCosts(int32_t code, float costs[3]) {
    InterfaceWorld& world = GetInterfaceWorld();
    // False leaves the costs unset, so callers must check the result before reading them. The code
    // must be one that CommandClassName has a name for.
    const auto* found = dynamic_cast<const VObject*>(
        world.GetTemplateAt(world.FindTemplateIndex(CommandClassName(code))));
    if (!found)
        return false;
    const bool plain = (found->ObjectTypeBits & (type_bits::kRune | type_bits::kHiveBld)) != 0;
    // With a rate factor of 1.5, a cost of 100 becomes 150, but stays 100 for a rune or a hive.
    const float factor = plain ? 1.0f : mHost.GetRateFactor();
    for (int kind = 0; kind < 3; ++kind) {
        const float cost = found->GetRequiredAnima(kind) * factor;
        // An infinite or undefined cost counts as 0, which also keeps the later conversion to a
        // whole number defined.
        costs[kind] = std::isfinite(cost) ? cost : 0.0f;
    }
    return true;
}

// The class's name and its three costs, filled into a text of that shape.
std::string CommandBar::CostText(int32_t code, const char* textKey) {
    float costs[3];
    if (!ClassCosts(code, costs))
        return "";
    std::string numbers[3];
    // Fractions are cut off for display, so 149.9 reads 149, while CanPayFor compares the full
    // value.
    for (int kind = 0; kind < 3; ++kind)
        numbers[kind] = std::to_string(static_cast<long long>(costs[kind]));
    // The text's places are filled in this order: the class's name, then the costs of kinds 0, 1
    // and 2.
    return FillFormat(mHost.GetString(textKey), {mHost.GetString(CommandClassName(code)),
                                                 numbers[0], numbers[1], numbers[2]});
}

std::string CommandBar::BuildTooltip(int32_t code) {
    return CostText(code, "BuildThingWithCost");
}

// Shows the charges that the spell asks for, then those the hive holds of its kind. Code 58 is
// spell 4: 4 % 3 + 1 gives 2 charges, and 4 / 3 gives kind 1. Without a hive the text is empty.
std::string CommandBar::SpellTooltip(int32_t code) {
    std::array<int32_t, kRuneKinds> levels{};
    if (!GetRuneLevels(levels))
        return "";
    const int32_t spell = code - kFirstSpell;
    return FillFormat(mHost.GetString(kSpellKeys[spell]),
                      {std::to_string(spell % kSpellsPerKind + 1),
                       std::to_string(levels[size_t(spell / kSpellsPerKind)])});
}
