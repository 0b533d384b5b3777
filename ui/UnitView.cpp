/*
 * Draws the selected objects into a panel control and turns clicks on their portraits into
 * selection or camera commands. Draw picks the detailed or the group layout by the size of the
 * interface's selection, and both layouts write object ids into mSlots as they draw. The mouse
 * handlers read those ids back through SlotAt and ActOnSlot, so a click refers to what was last
 * drawn. Create has to run first, since it scales the slot rectangles to the screen and fetches
 * the emblems and task icons. Positions are written in 640 x 480 design units and scaled when
 * used.
 */
#include "ui/UnitView.h"

#include "ai/UnitAI.h"
#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "ui/ChatLine.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/Spectre.h"
#include "ui/TextFormat.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "world/Fountain.h"
#include "world/Mover.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kFountainShowsAnima = 2;
constexpr int kBarSteps = 14;
// Rows start 60 design units in, so they end at 131, short of the activity icon at 137.
constexpr int32_t kRowWidth = 71, kRowStep = 12;

// Task type id -> its icon.
const char* const kTaskIconNames[UnitView::kTaskIcons] = {
    "kMoveTo.bmp",     "kMoveTo.bmp",      "kHeal.bmp",        "kGetRune.bmp",
    "kAttack.bmp",     "kGetRune.bmp",     "kGetRune.bmp",     "kSuicide.bmp",
    "kCollect.bmp",    "kAttack.bmp",      "kMoveTo.bmp",      "kGuard.bmp",
    "kAttack.bmp",     "kAttack.bmp",      "kCollect.bmp",     "kGuard.bmp",
    "kMoveTo.bmp",     "kMoveTo.bmp",      "kPatrol.bmp",      "kRuneDistraction.bmp",
    "kRuneFreeze.bmp", "kRuneTraitor.bmp", "kRuneTerrify.bmp", "kRuneTerrify.bmp",
    "kStop.bmp"};

// Slots: four columns of 37 and two rows of 49 design units.
constexpr platform::Rect kSlotDesign[UnitView::kSlotCount] = {
    {0, 0, 37, 49},  {37, 0, 74, 49},  {74, 0, 111, 49},  {111, 0, 148, 49},
    {0, 49, 37, 98}, {37, 49, 74, 98}, {74, 49, 111, 98}, {111, 49, 148, 98}};

VObject* Visible(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kVObject) ? dynamic_cast<VObject*>(object)
                                                                    : nullptr;
}

} // namespace

UnitView::UnitView(GameIntf& intf, GameIntfHost& host) : mIntf(intf), mHost(host) {}

// Rounds to the nearest pixel: at a width of 800, design 37 becomes 46.25 and so 46.
int32_t UnitView::ScaleX(int32_t x) const {
    return static_cast<int32_t>(std::lround(double(x) * mHost.GetScreenWidth() / 640.0));
}

int32_t UnitView::ScaleY(int32_t y) const {
    return static_cast<int32_t>(std::lround(double(y) * mHost.GetScreenHeight() / 480.0));
}

bool UnitView::Create(const platform::Rect* rect) {
    if (!GIControl::Create(rect))
        return false;
    SetTooltipKey("CTRL_UnitView");
    for (int i = 0; i < kSlotCount; ++i) {
        const platform::Rect& d = kSlotDesign[i];
        // Neighbouring slots scale the same design edge and so share a pixel edge, which leaves no
        // gap between them. The sizes fit the screen as it is now; a new resolution needs Create
        // again.
        mSlots[size_t(i)] = {{ScaleX(d.left), ScaleY(d.top), ScaleX(d.right), ScaleY(d.bottom)}, 0};
    }
    char name[32];
    for (int army = 0; army < kArmies; ++army) {
        std::snprintf(name, sizeof name, "army%d.bmp", army);
        mEmblems[size_t(army)] = mHost.GetBitmap(name);
    }
    for (int task = 0; task < kTaskIcons; ++task)
        mTaskIcons[size_t(task)] = mHost.GetKeyedBitmap(kTaskIconNames[task]);
    return true;
}

int UnitView::SlotAt(int32_t x, int32_t y) const {
    for (int i = 0; i < kSlotCount; ++i) {
        const platform::Rect& r = mSlots[size_t(i)].rect;
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            return i;
    }
    return -1;
}

void UnitView::ActOnSlot(int slot, bool follow) {
    if (slot < 0)
        return;
    const int32_t id = mSlots[size_t(slot)].id;
    // Objects can vanish between the draw that stored the id and the click, so the id is looked up
    // again. Id 0, an empty slot, skips the lookup.
    if (id != 0 && !mHost.FindObject(id)) {
        mIntf.RefreshCommandBar(0); // the selection is checked at the next draw
        return;
    }
    if (!follow) {
        mIntf.SelectOnly(id);
    } else if (Spectre* camera = mHost.GetLocalSpectre()) {
        camera->FollowObject(id);
    }
}

bool UnitView::OnLButtonUp(int32_t x, int32_t y) {
    if (!Contains(x, y))
        return false;
    // Slot rectangles are relative to the control, hence the subtraction. The click counts as
    // handled even when no slot is under it.
    ActOnSlot(SlotAt(x - mRect.left, y - mRect.top), false);
    return true;
}

// The point and the control's rect are compared in design units, so that in low resolution a
// double click hits the slot a click hits.
bool UnitView::OnLButtonDblClk(int32_t x, int32_t y) {
    const int32_t width = mHost.GetScreenWidth(), height = mHost.GetScreenHeight();
    if (width <= 0 || height <= 0)
        return false;
    const int32_t left = mRect.left * 640 / width, top = mRect.top * 480 / height;
    const int32_t right = mRect.right * 640 / width, bottom = mRect.bottom * 480 / height;
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    // Back to pixels from the control's edge, the unit of the slot rectangles. With a 1280 wide
    // screen and the control at pixel 200, left is 100; a click at x 120 gives 1280 * 20 / 640 +
    // 0.5, cut to 40.
    const int32_t dx = int32_t(double(width) * (x - left) / 640.0 + 0.5);
    const int32_t dy = int32_t(double(height) * (y - top) / 480.0 + 0.5);
    ActOnSlot(SlotAt(dx, dy), true);
    return true;
}

void UnitView::Draw(Surface* target, int32_t x, int32_t y) {
    if (!target)
        return;
    const std::vector<int32_t>& selection = mIntf.mSelection;
    if (selection.size() == 1)
        DrawSingle(*target, x, y, selection.front());
    else if (selection.size() > 1)
        DrawGroup(*target, x, y);
}

void UnitView::DrawBar(Surface& target, int32_t x, int32_t y, float value, float maximum) {
    if (Surface* bar = mIntf.GetHealthBar(GameIntf::HealthBarEntry(value, maximum, kBarSteps)))
        bar->BlitNoScale(target, x, y, 0);
}

// Portraits of the first eight selected objects that have one; the slots after them hold no id.
void UnitView::DrawGroup(Surface& target, int32_t x, int32_t y) {
    // Moves on only when a portrait is drawn, so objects that are gone or have no icon leave no
    // hole. If the second of three has no icon, the third takes slot 1.
    int slot = 0;
    for (int32_t id : mIntf.mSelection) {
        if (slot == kSlotCount)
            break;
        VObject* object = Visible(mHost.FindObject(id));
        Surface* icon = object ? mHost.GetKeyedBitmap(object->mIconName.GetText()) : nullptr;
        if (!icon)
            continue;
        Slot& s = mSlots[size_t(slot++)];
        icon->BlitNoScale(target, x + s.rect.left, y + s.rect.top, 0);
        s.id = id;
        DrawBar(target, x + s.rect.left, y + s.rect.top + ScaleY(33),
                float(object->vs.mCurHitPoints), float(object->vs.mTotalHitPoints));
    }
    // Ids from an earlier, larger selection would otherwise still answer clicks.
    for (; slot < kSlotCount; ++slot)
        mSlots[size_t(slot)].id = 0;
}

// A spectre in a network game goes by its player's name. When the player is absent or has no name,
// and for other objects, the display name is the string key, or mName when the display name is
// empty.
std::string UnitView::NameOf(GameThing& object) {
    const int32_t owner = object.s.mPlayerId;
    if ((object.ObjectTypeBits & type_bits::kSpectre) && mHost.IsNetworkGame() &&
        IsPlayerPresent(owner))
        if (const char* name = GetPlayerName(owner))
            return name;
    const auto* visible = dynamic_cast<const VObject*>(&object);
    const char* key = visible && visible->GetDisplayName().GetText()[0]
                          ? visible->GetDisplayName().GetText()
                          : object.mName.GetText();
    return mHost.GetString(key);
}

void UnitView::DrawText(Surface& target, int32_t x, int32_t y, const std::string& text) {
    if (BitmapFont* font = mHost.GetInterfaceFont())
        font->DrawString(text.c_str(), x, y, target.Width() - x, target.Height() - y, target,
                         ChatLine::kTextColour);
}

void UnitView::DrawSingle(Surface& target, int32_t x, int32_t y, int32_t id) {
    // Cleared before the checks, so an object that is gone or not selectable leaves no clickable
    // slot behind.
    for (Slot& slot : mSlots)
        slot.id = 0;
    VObject* object = Visible(mHost.FindObject(id));
    if (!object || !(object->vs.mPlacement & VObject::kSelectable))
        return;
    // A click in the first slot's area acts on the single object; the other seven stay empty.
    mSlots[0].id = id;
    if (Surface* icon = mHost.GetKeyedBitmap(object->mIconName.GetText()))
        icon->BlitNoScale(target, x + ScaleX(24), y + ScaleY(28), 0);
    const int32_t owner = object->s.mPlayerId;
    if (owner >= 0 && owner < kArmies && mEmblems[size_t(owner)])
        mEmblems[size_t(owner)]->BlitNoScale(target, x + ScaleX(24), y + ScaleY(68), 0);
    DrawBar(target, x + ScaleX(24), y + ScaleY(60), float(object->vs.mCurHitPoints),
            float(object->vs.mTotalHitPoints));
    const auto* fountain = dynamic_cast<const Fountain*>(object);
    if (fountain && (object->ObjectTypeBits & type_bits::kFountain) &&
        (fountain->mFountainFlags & kFountainShowsAnima))
        DrawBar(target, x + ScaleX(24), y + ScaleY(63), fountain->mPool, fountain->mPoolSize);
    DrawText(target, x + ScaleX(5), y + ScaleY(13), NameOf(*object));
    DrawStatistics(target, x, y, *object);
    DrawActivity(target, x, y, *object);
}

// What the dots can't fill goes before the value, which keeps the values flush on the right. Width
// 71, label 20, value 12 and dot 4 leave 39: nine dots take 36, and the value starts at 20 + 36 +
// 3 + 1 = 60.
UnitView::DotLeader UnitView::LayOutRow(int32_t width, int32_t labelWidth, int32_t valueWidth,
                                        int32_t dotWidth) {
    // A label and value wider than the row leave no space, so the value follows the label after
    // one pixel and may run past the row.
    const int32_t space = std::max(0, width - labelWidth - valueWidth);
    if (dotWidth <= 0)
        return {0, labelWidth + space + 1};
    const int32_t dots = space / dotWidth;
    return {dots, labelWidth + dots * dotWidth + space % dotWidth + 1};
}

void UnitView::DrawRow(Surface& target, int32_t x, int32_t y, const char* labelKey, int32_t value) {
    BitmapFont* font = mHost.GetInterfaceFont();
    if (!font)
        return;
    const std::string number = std::to_string(value);
    // The number also goes to the label, for a string that holds a conversion; a string without
    // one ignores it.
    const std::string label = FillFormat(mHost.GetString(labelKey), {number});
    const DotLeader row = LayOutRow(ScaleX(kRowWidth), font->GetStringWidth(label.c_str()),
                                    font->GetStringWidth(number.c_str()), font->GetCharWidth('.'));
    DrawText(target, x, y, label + std::string(size_t(row.dots), '.'));
    DrawText(target, x + row.valueX, y, number);
}

void UnitView::DrawStatistics(Surface& target, int32_t x, int32_t y, GameThing& object) {
    int32_t row = 0;
    for (const StatisticsRow& stat : StatisticsOf(object)) {
        if (stat.shown)
            DrawRow(target, x + ScaleX(60), y + ScaleY(28 + kRowStep * row), stat.key, stat.value);
        // Counted for unshown rows too: at 10000 hit points row 0 stays blank and the next row
        // still lands at 28 + 12 = 40.
        ++row;
    }
}

// The order of the calls is the order on screen. A creature has level and attack before armour, so
// its armour is in row 3; an object that is no creature has it in row 1.
std::vector<UnitView::StatisticsRow> UnitView::StatisticsOf(const GameThing& object) {
    std::vector<StatisticsRow> rows;
    const auto* visible = dynamic_cast<const VObject*>(&object);
    if (!visible)
        return rows;
    auto next = [&](const char* key, int32_t value, bool shown) {
        rows.push_back({key, value, shown});
    };
    const int32_t hitPoints = visible->vs.mCurHitPoints;
    next("HealthAbbreviation", hitPoints, hitPoints < kHugeHitPoints);
    if (const auto* creature = dynamic_cast<const Creature*>(&object);
        creature && (object.ObjectTypeBits & type_bits::kCreature)) {
        next("LevelAbbreviation", creature->p.mLevel, true);
        next("AttackAbbreviation", AttackValue(*creature), true);
    }
    next("ArmorAbbreviation", ArmourValue(*visible), true);
    if (const auto* mover = dynamic_cast<const Mover*>(&object);
        mover && (object.ObjectTypeBits & type_bits::kMover))
        next("SpeedAbbreviation", int32_t(mover->GetMaxSpeed()), true);
    if (const auto* fountain = dynamic_cast<const Fountain*>(&object);
        fountain && (fountain->mFountainFlags & kFountainShowsAnima))
        next("AnimaAbbreviation", int32_t(fountain->mPool), true);
    return rows;
}

// What an own or commandable creature is doing: destroying itself, its first task (with the
// picture of what the task is about), or moving. A building destroying itself shows that too.
void UnitView::DrawActivity(Surface& target, int32_t x, int32_t y, GameThing& object) {
    const int32_t iconX = x + ScaleX(137);
    auto drawIcon = [&](int icon) {
        if (icon >= 0 && icon < kTaskIcons && mTaskIcons[size_t(icon)])
            mTaskIcons[size_t(icon)]->BlitNoScaleNoClip(target, iconX, y + ScaleY(28));
    };
    // Buildings are handled before the ownership test, so this icon shows for other players'
    // buildings too.
    if (const auto* building = dynamic_cast<const Building*>(&object);
        building && (object.ObjectTypeBits & type_bits::kBuilding) &&
        building->mWastingTimer > 0.0f) {
        drawIcon(kSelfDestructIcon);
        return;
    }
    auto* creature = dynamic_cast<Creature*>(&object);
    if (!creature || !(object.ObjectTypeBits & type_bits::kCreature))
        return;
    const int32_t local = mHost.GetLocalPlayer(), owner = object.s.mPlayerId;
    if (owner != local && !GetInterfaceWorld().AreAllied(owner, local, kAllianceMayCommand))
        return;
    const UnitAI* ai = UnitAI::ControllerOf(object);
    // The timer goes first: a creature with tasks that is destroying itself shows only the
    // destruction icon.
    if (creature->sv.mSelfDestructTimer > 0.0f) {
        drawIcon(kSelfDestructIcon);
    } else if (ai && ai->HasTasks()) {
        const Task& task = *ai->GetTasks().front();
        drawIcon(task.GetType());
        const String picture = task.GetTargetIcon();
        if (Surface* icon =
                IsEmptyName(picture) ? nullptr : mHost.GetKeyedBitmap(picture.GetText()))
            icon->BlitNoScaleNoClip(target, iconX, y + ScaleY(68));
    } else if (creature->IsMoving()) {
        drawIcon(kMovingIcon);
    }
}

// A blow of 4 to 10 at rate 0.5 gives 3, tripled to 9; two missiles a second of damage 5 give 2 *
// 2 * 2 * 5 = 40, so the value is 49.
int32_t UnitView::AttackValue(const Creature& creature) {
    const auto& p = creature.p;
    const double melee =
        double(p.mMeleeMaxDamage[0] - p.mMeleeMinDamage[0]) * creature.mAttackRate[0] +
        double(p.mMeleeMaxDamage[1] - p.mMeleeMinDamage[1]) * creature.mAttackRate[1];
    const double rate = creature.mProjPerSecond;
    const double value = 3.0 * melee + 2.0 * rate * rate * double(creature.GetMissileDamage());
    // Clamped because converting a double outside the int32_t range is undefined; infinities and
    // NaN become 0.
    return std::isfinite(value) ? int32_t(std::clamp(value, -2.0e9, 2.0e9)) : 0;
}

// Counted in 510ths so that the figures come out exact: at most 0.9 resisted is 459.
int32_t UnitView::ArmourValue(const VObject& object) {
    // Resistance r / 255 is 2r / 510, and the cap applies from r = 230 on. A resistance of 51
    // leaves 408 of 510, or 80 percent; 255 leaves 51, or 10 percent.
    constexpr int64_t kWhole = 510, kMostResisted = 459;
    int64_t sum = 0;
    for (uint8_t r : object.vs.mResistance)
        sum += kWhole - std::min<int64_t>(2 * int64_t(r), kMostResisted);
    return int32_t(sum * 100 / (kWhole * int64_t(object.vs.mResistance.size())));
}
