// The command bar's commands: what each code does at once, the waits for a point or an object
// in the world and what a picked target then orders, and the clicks on the buttons.

#include "ai/OrderRecord.h"
#include "server/GameMessages.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/MessageList.h"
#include "ui/Spectre.h"
#include "units/AnimaPlant.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/VObject.h"

#include <cmath>
#include <numbers>

namespace {

using namespace command_code;

// The value that goes with the self-destruct event: a left click on the button sends 1 to the
// selected objects, a right click sends 0 to the first of them.
constexpr int kSelfDestructOn = 1, kSelfDestructOff = 0;
constexpr uint32_t kAttackableFlag = 0x4000; // of the flags word
constexpr int32_t kPointCursor = 1, kAttackCursor = 2, kObjectCursor = 3;
// Target modes of the object waits.
constexpr int32_t kRuneTarget = 1, kCrystalTarget = 2, kAnyTarget = 3, kEnemyTarget = 5,
                  kUnitTarget = 6, kEnemyUnitTarget = 7;

bool Has(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

bool IsAttackable(const GameThing& object) {
    return (object.GetFlagsWord() & kAttackableFlag) != 0;
}

// The order carries both the object's id and the place where it stood at the moment of the order.
Order ObjectOrder(int32_t kind, const GameThing& object) {
    Order order;
    order.mKind = kind;
    order.mTargetId = object.s.mId;
    order.mPoint = object.s.mPosition;
    return order;
}

} // namespace

// Null when nothing is selected or when the host no longer finds the first id, so callers test the
// result before use.
GameThing* CommandBar::FirstSelected() {
    return mIntf.mSelection.empty() ? nullptr : mHost.FindObject(mIntf.mSelection.front());
}

void CommandBar::Redraw() {
    mIntf.RefreshPanel();
}

// Spell k of the table is rune action k; its rune comes from the hive's slots of kind k / 3.
void CommandBar::UseRune(int32_t kind, const Vector3& position, uint32_t target, int32_t runeKind) {
    gamemsg::RuneAction action;
    action.kind = uint32_t(kind);
    action.position = position;
    action.target = target;
    // The rune is looked up at the moment of use, not when the button was clicked. The id is 0 if
    // the hive has no rune of that kind by then.
    action.rune = HiveRuneOfKind(runeKind);
    action.player = uint32_t(mHost.GetLocalPlayer());
    GetInterfaceWorld().UseRune(action);
}

// Starts a wait for a point on the ground. The code is kept in mPendingCode, from which
// OnTargetPoint later learns what the point is for. Without a class name the wait is a plain one;
// with a name a placement of that class begins too.
void CommandBar::BeginTargetCommand(int32_t code, const char* className) {
    mPendingCode = code;
    mTargetCursor = kPointCursor;
    mTargetMode = 0;
    mIntf.SetPointTarget(this, kPointCursor);
    if (!className)
        return;
    InterfaceWorld& world = GetInterfaceWorld();
    const GameThing* found = world.GetTemplateAt(world.FindTemplateIndex(className));
    // The template's own collision radius sizes the placement; a class without a template gets a
    // radius of 0.
    mIntf.BeginPlacement(found ? found->GetCollisionRadius() : 0.0f);
}

// The counterpart of BeginTargetCommand for objects. The mode narrows what the wait is for, but
// OnTargetObject still judges the picked object itself by the pending code.
void CommandBar::WaitForObject(int32_t code, int32_t mode, int32_t cursor) {
    mPendingCode = code;
    mTargetMode = mode;
    mTargetCursor = cursor;
    mIntf.SetObjectTarget(this, mode, cursor);
}

// A code either acts at once, opens another menu, or begins a wait and so leaves mPendingCode set,
// which OnLButtonUp checks afterwards. The switch takes single codes first and the ranges below
// take the rest, so teleport and the spawning spells must stay in the switch or the general spell
// branch would claim them.
void CommandBar::ExecuteCommand(int32_t code) {
    switch (code) {
    case kMoveTo:
    case kPatrol:
        BeginTargetCommand(code, nullptr);
        return;
    case kBuildMenuA:
    case kBuildMenuA + 1:
    case kBuildMenuC:
        // The three build codes map in order to the three build modes: code 3 is one past
        // kBuildMenuA and so opens kBuildMenu0 + 1.
        SetMode(kBuildMenu0 + code - kBuildMenuA);
        return;
    case kAnimaPlant:
    case kSpawnHarvester: {
        BeginTargetCommand(code, "AnimaPlant");
        InterfaceWorld& world = GetInterfaceWorld();
        const auto* plant = dynamic_cast<const AnimaPlant*>(
            world.GetTemplateAt(world.FindTemplateIndex("AnimaPlant")));
        // A missing template, or one that is no AnimaPlant, makes the cast null and gives the
        // radius -1.
        mIntf.SetCheckRadius(plant ? plant->mTapRadius : -1.0f);
        return;
    }
    case kUpgradeHive2:
    case kUpgradeHive3:
        if (GameThing* hive = FirstSelected()) {
            // The host refuses an upgrade its owner cannot pay for; the player hears why here.
            if (!CanPayFor(code))
                return RefuseCost(code, "HiveUpgradeCannotPay");
            GetInterfaceWorld().UpgradeHive(*hive);
        }
        return;
    case kRuneMenu:
        SetMode(kRuneBuildingMenu);
        return;
    case kSpawnGreenFountain:
    case kSpawnBlueFountain: {
        const Spectre* camera = mHost.GetLocalSpectre();
        // Fountains need no target: they are used at once at the camera's position, or at the
        // origin if there is no camera. The kind 5 agrees with the spell table: fountain spells
        // are numbers 16 and 17, and both divided by 3 give 5.
        UseRune(code - kFirstSpell, camera ? camera->s.mPosition : Vector3::Zero(), 0, 5);
        return;
    }
    case kStop:
    case kScatter: {
        Order order;
        order.mKind = code == kStop ? order_kind::kHoldPosition : order_kind::kScatter;
        mIntf.OrderSelected(order);
        return;
    }
    case kGroup: {
        // The selection gathers at the mean of its positions: objects at x 10 and x 30 meet at x
        // 20. Ids that are no longer found add neither to the sum nor to the count, and a count of
        // 0 gives no order, which also avoids dividing by zero.
        Vector3 sum = Vector3::Zero();
        int32_t count = 0;
        for (int32_t id : mIntf.mSelection)
            if (const GameThing* object = mHost.FindObject(id)) {
                sum = sum + object->s.mPosition;
                ++count;
            }
        if (count > 0)
            mIntf.OrderSelectedToPoint(order_kind::kMove, sum * (1.0f / float(count)));
        return;
    }
    case kFormations:
        SetMode(CommandBar::kFormationMenu);
        return;
    case kSelfDestruct:
        // Hives are left out, so a selection that contains one destroys the other commandable
        // objects and spares it.
        for (int32_t id : mIntf.mSelection)
            if (const GameThing* object = mHost.FindObject(id))
                if (mIntf.IsCommandable(*object) && !Has(*object, type_bits::kHiveBld))
                    GetInterfaceWorld().SendObjectEvent(id, kSelfDestructOn);
        return;
    case kFollowMe:
        // Following is a guard order whose object is the player's own camera.
        if (const Spectre* camera = mHost.GetLocalSpectre())
            mIntf.OrderSelected(ObjectOrder(order_kind::kGuardObject, *camera));
        return;
    case kCancel:
        mIntf.UpdateCommandBarMode();
        return;
    case kCollect:
        // Collecting waits for a point and for an object at the same time, so the player may pick
        // a crystal or a patch of ground. Whichever comes first decides between OnTargetObject and
        // OnTargetPoint, and CancelPending withdraws both waits.
        mPendingCode = code;
        mTargetMode = kCrystalTarget;
        mTargetCursor = kObjectCursor;
        mIntf.SetPointTarget(this, kObjectCursor);
        mIntf.SetObjectTarget(this, kCrystalTarget, kObjectCursor);
        return;
    case kAttack:
        WaitForObject(code, kEnemyTarget, kAttackCursor);
        return;
    case kGetRune:
        WaitForObject(code, kRuneTarget, kObjectCursor);
        return;
    case kTeleport:
    case kHeal:
    case kGuard:
        WaitForObject(code, kAnyTarget, kObjectCursor);
        return;
    default:
        break;
    }
    // The anima plant was dealt with in the switch, so this range starts just after it and covers
    // the other placed buildings up to the hive.
    if (code > kAnimaPlant && code <= kHive) {
        BeginTargetCommand(code, CommandClassName(code));
    } else if (code >= kFirstCreature && code <= kLastRuneBldg) {
        Order order;
        order.mKind = order_kind::kBuild;
        // For a build order mTargetId holds a template index, not an object's id. The production
        // counts and the right click that cancels an order rely on the same meaning.
        order.mTargetId = TemplateIndexOf(code);
        mIntf.QueueOrderToFirst(order);
        Redraw();
    } else if (code >= kFirstFormation && code <= kLastFormation) {
        mIntf.SetFormation(code - kFirstFormation);
        mIntf.RefreshCommandBar(0);
    } else if (code == 57 || (code >= 60 && code <= 62)) {
        // These four spells are the ones that OnTargetObject accepts for hostile creatures; the
        // two lists of codes must stay alike.
        WaitForObject(code, kEnemyUnitTarget, kAttackCursor);
    } else if (IsSpell(code)) {
        WaitForObject(code, kUnitTarget, kObjectCursor);
    }
}

// Ends a wait after a picked target, unless Shift is held: then the pending code and the target
// stay, and the next click can give the same command again. The code is cleared before Redraw, so
// a draw that follows shows no selected frame.
bool CommandBar::FinishTarget() {
    if (mIntf.ShiftHeld())
        return false;
    mHost.SetCursor(0);
    mPendingCode = 0;
    Redraw();
    CancelPending();
    return true;
}

// Having exactly the cost is enough: costs 100, 0, 50 are met by 100, 0, 50 but not by 100, 0, 49.
// A code whose class has no template counts as not payable.
bool CommandBar::CanPayFor(int32_t code) {
    float costs[3];
    if (!ClassCosts(code, costs))
        return false;
    float amounts[3], capacities[3];
    mHost.GetAnima(amounts, capacities);
    for (int kind = 0; kind < 3; ++kind)
        if (amounts[kind] < costs[kind])
            return false;
    return true;
}

void CommandBar::RefuseCost(int32_t code, const char* textKey) {
    mHost.PlayPanelSound(GameIntfHost::PanelSound::kRefusal);
    if (MessageList* messages = mIntf.GetMessageList())
        messages->Add(CostText(code, textKey).c_str(), -1);
}

// Returns false for the caller to pass on. The wait is left as it is, so the player can pick
// another target.
bool CommandBar::RefuseTarget() {
    mHost.PlayPanelSound(GameIntfHost::PanelSound::kRefusal);
    return false;
}

// Carries out the pending command at the picked point. False means that the wait goes on, either
// because the place was refused or because Shift is held; otherwise FinishTarget clears it.
bool CommandBar::OnTargetPoint(const Vector3* point) {
    if (!point)
        return false;
    InterfaceWorld& world = GetInterfaceWorld();
    const int32_t code = mPendingCode;
    if (code == kMoveTo || code == kPatrol) {
        mIntf.OrderSelectedToPoint(code == kMoveTo ? order_kind::kMove : order_kind::kPatrol,
                                   *point);
    } else if (code >= kAnimaPlant && code <= kFence) {
        const int32_t index = TemplateIndexOf(code);
        if (!world.CanPlaceTemplateAt(index, *point))
            return RefuseTarget();
        Order order;
        order.mKind = order_kind::kBuild;
        order.mPoint = *point;
        order.mTargetId = index;
        // One builder is enough, so the order goes to the first selected object and not to the
        // whole selection.
        mIntf.OrderFirstSelected(order);
    } else if (code == kHive) {
        if (!world.CanPlaceTemplateAt(TemplateIndexOf(code), *point))
            return RefuseTarget();
        // A hive needs no builder: it is put into the world at once for the local player, after
        // the same placement test as the other buildings.
        auto* hive = dynamic_cast<VObject*>(
            world.SpawnForArmy(mHost.GetLocalPlayer(), CommandClassName(code), *point));
        // The new hive is turned half a turn from the camera's heading: a heading of 0 gives pi.
        // If the spawn failed or there is no camera, the heading is left alone.
        if (const Spectre* camera = mHost.GetLocalSpectre(); hive && camera)
            hive->SetHeading(camera->mHeading + std::numbers::pi_v<float>);
    } else if (code == kTeleport) {
        // The second step of a teleport: the point is the destination and the creature remembered
        // by OnTargetObject is the target. Teleport is spell 11, and 11 / 3 gives kind 3.
        UseRune(code - kFirstSpell, *point, uint32_t(mTeleportSubject), 3);
    } else if (code == kSpawnHarvester) {
        // The harvester spell passes the hive's rune as its target as well as the rune that
        // UseRune looks up.
        const uint32_t rune = HiveRuneOfKind(5);
        UseRune(code - kFirstSpell, *point, rune, 5);
    } else if (code == kCollect) {
        // Withdraws the object wait together with the point wait before the order goes out.
        CancelPending();
        Order order;
        order.mKind = order_kind::kCollectCrystal;
        order.mPoint = *point;
        mIntf.OrderSelected(order);
    }
    return FinishTarget();
}

// Friendly here means a creature that is not hostile, which need not be one of the player's own.
bool CommandBar::IsFriendlyUnit(const GameThing& object) {
    return Has(object, type_bits::kCreature) && !mIntf.IsHostile(object);
}

bool CommandBar::OnTargetObject(GameThing* object) {
    if (!object)
        return false;
    const int32_t code = mPendingCode;
    const bool unit = Has(*object, type_bits::kCreature);
    const bool hostile = mIntf.IsHostile(*object);
    if (IsSpell(code)) {
        // Spells differ in whom they accept: 57 wants a hostile creature that can be attacked, 60
        // to 62 a hostile creature, teleport and 68 a creature of either side, and the others a
        // friendly one.
        bool accepted = false;
        if (code == 57)
            accepted = unit && hostile && IsAttackable(*object);
        else if (code >= 60 && code <= 62)
            accepted = unit && hostile;
        else if (code == kTeleport || code == 68)
            accepted = unit;
        else
            accepted = IsFriendlyUnit(*object);
        if (!accepted)
            return RefuseTarget();
        if (code == kTeleport) {
            // Teleport needs two picks. CancelPending must come first because it zeroes
            // mPendingCode and drops the object wait; the fields set after it then begin the wait
            // for the destination. Shift plays no part in this step.
            CancelPending();
            mTeleportSubject = object->s.mId;
            mPendingCode = kTeleport;
            mTargetCursor = kPointCursor;
            mIntf.SetPointTarget(this, kPointCursor);
            return true;
        }
        // The rune kind follows from the code: 62 is spell 8, and 8 / 3 gives kind 2.
        UseRune(code - kFirstSpell, object->s.mPosition, uint32_t(object->s.mId),
                (code - kFirstSpell) / kSpellsPerKind);
        return FinishTarget();
    }
    switch (code) {
    case kGuard:
        mIntf.OrderSelected(ObjectOrder(order_kind::kGuardObject, *object));
        break;
    case kHeal:
        mIntf.OrderSelected(ObjectOrder(order_kind::kHeal, *object));
        break;
    case kAttack:
        // An unsuitable target is passed over without a sound, and the wait for a better one goes
        // on.
        if (!hostile || !IsAttackable(*object))
            return false;
        mIntf.OrderSelected(ObjectOrder(order_kind::kAttack, *object));
        break;
    case kCollect:
        // Unlike RefuseTarget, a wrong pick here sounds the refusal and then goes on to
        // FinishTarget, so the wait ends unless Shift is held. The rune case below does the same.
        if (!Has(*object, type_bits::kAnimaCrystal)) {
            mHost.PlayPanelSound(GameIntfHost::PanelSound::kRefusal);
            break;
        }
        mIntf.OrderSelected(ObjectOrder(order_kind::kCollectCrystal, *object));
        break;
    case kGetRune: {
        const auto* rune = dynamic_cast<const Rune*>(object);
        // A rune with a store id or a carrier id is refused; both must be 0.
        if (!rune || !Has(*object, type_bits::kRune) || rune->mStoreId || rune->mCarrierId) {
            mHost.PlayPanelSound(GameIntfHost::PanelSound::kRefusal);
            break;
        }
        mIntf.OrderSelected(ObjectOrder(order_kind::kAcquireRune, *object));
        break;
    }
    default:
        return RefuseTarget();
    }
    return FinishTarget();
}

// Withdraws a target only if this bar is still the one registered, so a wait that belongs to
// another control is not disturbed. Calling it with nothing pending is harmless to the codes on
// the buttons.
void CommandBar::CancelPending() {
    if (mIntf.GetPointTarget() == this)
        mIntf.SetPointTarget(nullptr, 0);
    if (mIntf.GetObjectTarget() == this)
        mIntf.SetObjectTarget(nullptr, 0, 0);
    mPendingCode = 0;
    mPressedButton = mHoverIndex = -1;
    mTargetCursor = mTargetMode = 0;
    mIntf.CancelPlacement();
}

// Takes coordinates relative to the bar. The right and bottom edges are outside the button, so a
// width of 32 covers 0 to 31. A button without a command is found too; -1 means a gap or outside.
int32_t CommandBar::ButtonAt(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const platform::Rect& r = mButtons[size_t(i)].rect;
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            return i;
    }
    return -1;
}

// A click on a button with a command first ends any wait that is running. A click on a gap or an
// empty button returns 0 and leaves the wait alone.
int32_t CommandBar::TakeButtonClick(int32_t x, int32_t y, int32_t& index) {
    index = ButtonAt(x - mRect.left, y - mRect.top);
    const int32_t code = index < 0 ? 0 : mButtons[size_t(index)].code;
    if (code != 0 && mPendingCode) {
        mPendingCode = 0;
        CancelPending();
    }
    return code;
}

// Clicks inside the bar are reported as handled even where there is no button.
bool CommandBar::OnLButtonUp(int32_t x, int32_t y) {
    if (!Contains(x, y))
        return false;
    int32_t index = -1;
    const int32_t code = TakeButtonClick(x, y, index);
    if (code == 0)
        return true;
    mHost.PlayPanelSound(code == kCancel ? GameIntfHost::PanelSound::kCancel
                                         : GameIntfHost::PanelSound::kClick);
    ExecuteCommand(code);
    // The pressed button is noted after the command has run, because SetMode and CancelPending set
    // it back to -1.
    if (mPendingCode) {
        mPressedButton = index;
        Redraw();
    }
    return true;
}

// Escape goes back one step at a time: first it ends a wait, and with none running it acts as the
// cancel button if the menu has one. False tells the caller that there was nothing to leave.
bool CommandBar::OnEscape() {
    if (mPendingCode) {
        mHost.PlayPanelSound(GameIntfHost::PanelSound::kCancel);
        CancelPending();
        Redraw();
        return true;
    }
    for (const Button& button : mButtons) {
        if (button.code != kCancel)
            continue;
        mHost.PlayPanelSound(GameIntfHost::PanelSound::kCancel);
        ExecuteCommand(kCancel);
        return true;
    }
    return false;
}

bool CommandBar::OnRButtonUp(int32_t x, int32_t y) {
    if (!Contains(x, y))
        return false;
    int32_t index = -1;
    const int32_t code = TakeButtonClick(x, y, index);
    if (code == 0)
        return true;
    // The right click undoes what the left click queued: an order of the same kind and template
    // index is cancelled, then the counts are taken anew.
    if (code >= kFirstCreature && code <= kLastRuneBldg) {
        Order order;
        order.mKind = order_kind::kBuild;
        order.mTargetId = TemplateIndexOf(code);
        mIntf.CancelOrderOfFirst(order);
        UpdateProductionQueue(FirstSelected());
        Redraw();
    } else if (code == kSelfDestruct) {
        if (GameThing* first = FirstSelected(); first && mIntf.IsCommandable(*first))
            GetInterfaceWorld().SendObjectEvent(first->s.mId, kSelfDestructOff);
    }
    if (mPendingCode)
        mPressedButton = index;
    return true;
}
