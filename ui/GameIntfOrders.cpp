// The player's pointing turned into unit orders: ground and object clicks, the targets of
// waiting commands with their cursor shapes, group orders laid out in the current formation,
// and the destination markers of the selected units.

#include "ai/OrderRecord.h"
#include "ui/Formation.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/Pyramid.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMsgQueueOrder = 35, kMsgSetOrder = 36;
constexpr uint32_t kAllianceHostile = 1;
constexpr int32_t kAttackableFlag = 0x4000; // of the flags word
constexpr int32_t kCursorAttack = 4, kCursorTarget = 5;
constexpr float kMarkerLift = 8.0f;
constexpr float kMarkerMinDistanceSquared = 100.0f;

bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

bool IsAttackable(const GameThing& object) {
    return (object.GetFlagsWord() & kAttackableFlag) != 0;
}

// The ids once each, in their first order.
std::vector<uint32_t> Distinct(const std::vector<int32_t>& ids) {
    // For a selection of 7, 3, 7 this gives 7, 3, so an object listed twice gets its order once.
    std::vector<uint32_t> out;
    out.reserve(ids.size());
    for (int32_t id : ids)
        if (std::find(out.begin(), out.end(), uint32_t(id)) == out.end())
            out.push_back(uint32_t(id));
    return out;
}

} // namespace

void GameIntf::OrderSelected(const Order& order) {
    if (mSelection.empty())
        return;
    // Shift is read when the order is given: held, the order is added to the units' queues;
    // otherwise it replaces what they have.
    const bool queue = ShiftHeld();
    InterfaceWorld& world = GetInterfaceWorld();
    std::vector<uint32_t> ids;
    ids.reserve(mSelection.size());
    for (uint32_t id : Distinct(mSelection)) {
        GameThing* object = mHost.FindObject(int32_t(id));
        if (!object || !IsCommandable(*object))
            continue;
        ids.push_back(id);
        // Each object hears of the order singly, while the ids are gathered for one joint
        // SendOrder after the loop.
        world.SendOrderMessage(*object, queue ? kMsgQueueOrder : kMsgSetOrder, order);
    }
    world.SendOrder(queue ? OrderRoad::Queue : OrderRoad::Set, mHost.GetLocalPlayer(), ids.data(),
                    int32_t(ids.size()), order);
}

// Does not test whether the unit may be commanded; PlaceFormation and OnTargetObject do that
// before they call it.
void GameIntf::OrderUnitToObject(const Order& order, int32_t id) {
    const bool queue = ShiftHeld();
    InterfaceWorld& world = GetInterfaceWorld();
    const uint32_t unit = uint32_t(id);
    world.SendOrder(queue ? OrderRoad::Queue : OrderRoad::Set, mHost.GetLocalPlayer(), &unit, 1,
                    order);
    if (GameThing* object = mHost.FindObject(id))
        world.SendOrderMessage(*object, queue ? kMsgQueueOrder : kMsgSetOrder, order);
}

void GameIntf::OrderFirstSelected(const Order& order) {
    OrderUnitToObject(order, mSelection.empty() ? 0 : mSelection.front());
}

void GameIntf::QueueOrderToFirst(const Order& order) {
    SendToFirst(OrderRoad::Queue, order);
}

void GameIntf::CancelOrderOfFirst(const Order& order) {
    SendToFirst(OrderRoad::Cancel, order);
}

// The unit hears of a cancel as of a queued order: it looks at its list again.
void GameIntf::SendToFirst(OrderRoad road, const Order& order) {
    GameThing* first = mSelection.empty() ? nullptr : mHost.FindObject(mSelection.front());
    // The queue and cancel paths drop the order silently when the selection is empty or its first
    // object is gone or not the player's to command.
    if (!first || !IsCommandable(*first))
        return;
    const uint32_t id = uint32_t(first->s.mId);
    InterfaceWorld& world = GetInterfaceWorld();
    world.SendOrder(road, mHost.GetLocalPlayer(), &id, 1, order);
    world.SendOrderMessage(*first, kMsgQueueOrder, order);
}

void GameIntf::OrderSelectedToPoint(int32_t kind, const Vector3& point) {
    if (mSelection.empty())
        return;
    Order order;
    order.mKind = kind;
    order.mPoint = point;
    // A single object gets the exact point. This also lets a lone building take the order, since
    // PlaceFormation passes over whatever is not a creature.
    if (Distinct(mSelection).size() == 1) {
        OrderSelected(order);
        return;
    }
    PlaceFormation(mSelection, mFormation, point, order);
}

// Collects the units that can take part, turns the formation to the camera's heading, finds a
// standing place for each and sends every unit its own order. The units, radii and standing lists
// run in parallel, and the places returned are matched to units by index.
void GameIntf::PlaceFormation(const std::vector<int32_t>& ids, int32_t kind, const Vector3& point,
                              const Order& order) {
    // Only units take part; buildings and vanished objects leave no gap.
    std::vector<int32_t> units;
    std::vector<float> radii;
    std::vector<Vector3> standing;
    for (uint32_t id : Distinct(ids)) {
        GameThing* object = mHost.FindObject(int32_t(id));
        if (!object || !HasBits(*object, type_bits::kCreature) || !IsCommandable(*object))
            continue;
        units.push_back(int32_t(id));
        radii.push_back(object->GetCollisionRadius());
        standing.push_back(object->s.mPosition);
    }
    float yaw = 0.0f;
    if (Spectre* camera = mHost.GetLocalSpectre()) {
        const Vector3 forward = camera->GetViewDirection();
        // Looking straight up or down gives no heading, so yaw stays 0. A view along +y gives a
        // quarter turn.
        if (forward.x != 0.0f || forward.y != 0.0f)
            yaw = std::atan2(forward.y, forward.x);
    }
    // A place on a building, a cliff or off the map moves to open ground beside it: a unit
    // sent there would walk into the wall and stand.
    const float worldSize = mHost.GetWorldSize();
    InterfaceWorld& world = GetInterfaceWorld();
    // The unit's whole circle must fit on the map: with a side of 1000 and a radius of 10, both
    // coordinates must lie in 10..990. A size of 0, before a terrain is loaded, switches the edge
    // test off.
    const auto isOpen = [&](const Vector3& at, float radius) {
        const bool onMap =
            worldSize <= 0.0f || (at.x >= radius && at.y >= radius && at.x <= worldSize - radius &&
                                  at.y <= worldSize - radius);
        return onMap && world.IsRoomToStand(at, radius);
    };
    const std::vector<Vector3> places =
        PlaceFormationOnGround(kind, radii, yaw, point, isOpen, standing);
    if (places.size() != units.size())
        return; // too many for the formation: nobody moves
    for (size_t i = 0; i < units.size(); ++i) {
        // Copied for each unit, so kind and other fields are shared and just the point differs.
        Order own = order;
        own.mPoint = places[i];
        OrderUnitToObject(own, units[i]);
    }
}

void GameIntf::OnTargetGround(const Vector3& point) {
    if (GIControl* control = mPointTarget) {
        // The control may have ended its wait itself, or begun another.
        if (control->OnTargetPoint(&point) && mPointTarget == control)
            SetPointTarget(nullptr, 0);
        return;
    }
    // While a command waits for an object, a click on bare ground gives no move order and leaves
    // the wait in place.
    if (!mObjectTarget)
        OrderSelectedToPoint(order_kind::kMove, point);
}

GameThing* GameIntf::FirstCommandableEngineer() {
    for (int32_t id : mSelection) {
        GameThing* object = mHost.FindObject(id);
        const auto* creature = dynamic_cast<const Creature*>(object);
        // The creature pointer is tested first: it is null when the lookup failed, and so guards
        // the use of object after it.
        if (creature && HasBits(*object, type_bits::kCreature) && creature->IsEngineer() &&
            IsCommandable(*object))
            return object;
    }
    return nullptr;
}

void GameIntf::SelectClicked(int32_t id) {
    if (ShiftHeld())
        AddToSelection(id);
    else
        SelectOnly(id);
}

void GameIntf::OnTargetObject(GameThing* object) {
    if (!object)
        return;
    // As with ground clicks, a waiting control gets the click to itself, even when it declines the
    // object.
    if (GIControl* control = mObjectTarget) {
        if (control->OnTargetObject(object) && mObjectTarget == control)
            SetObjectTarget(nullptr, 0, 0);
        return;
    }
    if (mPointTarget)
        return;
    Order order;
    order.mTargetId = object->s.mId;
    order.mPoint = object->s.mPosition;
    // Runes and crystals are fetched by the first engineer of the selection.
    const bool rune = HasBits(*object, type_bits::kRune);
    if (rune || HasBits(*object, type_bits::kAnimaCrystal)) {
        // Without an engineer the click goes on to the rules below, where an object of owner 0 is
        // simply selected.
        if (GameThing* engineer = FirstCommandableEngineer()) {
            order.mKind = rune ? order_kind::kAcquireRune : order_kind::kCollectCrystal;
            OrderUnitToObject(order, engineer->s.mId);
            return;
        }
    }
    const int32_t local = mHost.GetLocalPlayer();
    const int32_t owner = object->s.mPlayerId;
    // With kAllianceHostile the answer of AreAllied is read as "these two are hostile". Owner 0
    // and the local player are ruled out beforehand.
    const bool enemy = owner != 0 && owner != local && IsAttackable(*object) &&
                       GetInterfaceWorld().AreAllied(local, owner, kAllianceHostile);
    const bool anyCommandable = std::any_of(mSelection.begin(), mSelection.end(), [&](int32_t id) {
        const GameThing* selected = mHost.FindObject(id);
        return selected && IsCommandable(*selected);
    });
    // An enemy is attacked when at least one selected object can be commanded; with none, clicking
    // it selects it like anything else.
    if (!enemy || !anyCommandable) {
        SelectClicked(object->s.mId);
        return;
    }
    order.mKind = order_kind::kAttack;
    OrderSelected(order);
}

void GameIntf::SetPointTarget(GIControl* control, int32_t cursor) {
    mPointTarget = control;
    mTargetCursor = control ? cursor : 0;
    // Ending the wait resets the mode as well, while starting one leaves the mode as it was. The
    // object target is not touched.
    if (!control)
        mTargetMode = 0;
    mHost.SetCursor(mTargetCursor);
}

// The mode picks the rule in AcceptsTarget; with no control, both mode and cursor fall back to 0.
void GameIntf::SetObjectTarget(GIControl* control, int32_t mode, int32_t cursor) {
    mObjectTarget = control;
    mTargetMode = control ? mode : 0;
    mTargetCursor = control ? cursor : 0;
    mHost.SetCursor(mTargetCursor);
}

bool GameIntf::AcceptsTarget(const GameThing& object) {
    const int32_t local = mHost.GetLocalPlayer();
    // Modes 1 to 7 each name the kind of object a waiting command takes. Mode 0 reaches the
    // default and accepts nothing.
    switch (mTargetMode) {
    case 1:
        return HasBits(object, type_bits::kRune);
    case 2:
        return HasBits(object, type_bits::kAnimaCrystal);
    case 3:
        return true;
    case 4:
        // Accepts the player's own objects and those of anyone not hostile to the player.
        return object.s.mPlayerId == local ||
               !GetInterfaceWorld().AreAllied(local, object.s.mPlayerId, kAllianceHostile);
    case 5:
        return IsHostile(object) && IsAttackable(object);
    case 6:
        return HasBits(object, type_bits::kCreature);
    case 7:
        return IsHostile(object) && IsAttackable(object) && HasBits(object, type_bits::kCreature);
    default:
        return false;
    }
}

void GameIntf::UpdateCursor(int32_t x, int32_t y) {
    if (!mPointTarget && !mObjectTarget)
        return;
    GameThing* object = nullptr;
    if (!(mInfoShown && x >= GetPanelLeft())) { // the window's pages pick nothing yet
        InterfaceWorld& world = GetInterfaceWorld();
        Vector3 eye, direction;
        if (world.GetPickRay(x, y, eye, direction))
            object = world.PickObject(eye, direction);
    }
    // With nothing under the pointer the waiting command's own cursor is shown.
    if (!object || mTargetMode < 0 || mTargetMode > 7) {
        mHost.SetCursor(mTargetCursor);
        return;
    }
    if (mTargetMode != 0 && AcceptsTarget(*object))
        mHost.SetCursor(mTargetMode == 5 || mTargetMode == 7 ? kCursorAttack : kCursorTarget);
}

void GameIntf::DrawOrderMarkers() {
    DropVanishedSelection();
    InterfaceWorld& world = GetInterfaceWorld();
    for (uint32_t id : Distinct(mSelection)) {
        GameThing* object = mHost.FindObject(int32_t(id));
        const auto* actor = dynamic_cast<const Actor*>(object);
        // The order time is compared in negated form, so NaN is skipped as well.
        if (!actor || !HasBits(*object, type_bits::kCreature) || !IsCommandable(*object) ||
            !(actor->mOrderTime < 1.0f) || !actor->mDriveToActive)
            continue;
        Vector3 point = actor->mDriveToPosition;
        // The marker floats 8 above the ground but not below the water: ground 10 with water at 30
        // gives 30, ground 40 gives 48.
        point.z =
            std::max(world.GetGroundHeight(point.x, point.y) + kMarkerLift, world.GetWaterLevel());
        const float dx = point.x - actor->s.mPosition.x, dy = point.y - actor->s.mPosition.y;
        // Compares squared distances on the ground plane, so 100 stands for 10 units. At offsets
        // of 6 and 8 the sum is exactly 100 and no marker is drawn, as the unit has all but
        // arrived.
        if (dx * dx + dy * dy > kMarkerMinDistanceSquared && mPyramid)
            mPyramid->Draw(point, Pyramid::kMarkerColour);
    }
}
