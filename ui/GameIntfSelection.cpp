// The player's selection: clicks and boxes in the 3D view, the toggles and single picks, the
// next and previous unit, the select-all keys and the numbered groups.

#include "server/PlayerRecord.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace {

// The information window's mouse region starts here, as a share of the screen width.
constexpr float kWindowRegionShare = 0.48125f;

// One shared bit is enough, so a mask that joins several kinds matches an object of one of them.
bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

bool IsUnit(const GameThing& object) {
    return HasBits(object, type_bits::kCreature);
}

// The cast yields null for an object that is no Creature, which then counts as no engineer.
bool IsEngineer(const GameThing& object) {
    const auto* creature = dynamic_cast<const Creature*>(&object);
    return creature && creature->IsEngineer();
}

// A creature fights if either of its two melee maximum damages is nonzero or it has a projectile
// prototype. One with neither is no warrior, and neither is an engineer, whatever its damage.
bool IsWarrior(const GameThing& object) {
    const auto* creature = dynamic_cast<const Creature*>(&object);
    return creature && !creature->IsEngineer() &&
           (creature->p.mMeleeMaxDamage[0] != 0 || creature->p.mMeleeMaxDamage[1] != 0 ||
            creature->HasProjectilePrototype());
}

bool IsAnyUnit(const GameThing& object) {
    return IsUnit(object);
}

// The side planes of a screen box: each through the eye and two neighbouring corner rays,
// facing the box's inside.
struct BoxPlanes {
    Vector3 eye;
    std::array<Vector3, 4> normals;

    // The corners must go round the box in order, so that neighbours share a side. The sum of the
    // four rays points inside, and a normal facing away from it is flipped, so either winding
    // works. With rays (-1,-1,1), (1,-1,1), (1,1,1) and (-1,1,1) the first normal is (0,2,2): a
    // point at (0,0,5) from the eye gives 10 and passes, one at (0,-2,1) gives -2 and fails.
    BoxPlanes(const Vector3& from, const std::array<Vector3, 4>& corners) : eye(from) {
        const Vector3 middle = corners[0] + corners[1] + corners[2] + corners[3];
        for (size_t i = 0; i < 4; ++i) {
            Vector3 normal = CrossProduct(corners[i], corners[(i + 1) % 4]);
            if (DotProduct(normal, middle) < 0.0f)
                normal = -normal;
            normals[i] = normal;
        }
    }
    // Only the signs of the products count, so the normals need no unit length. A point on a plane
    // is inside, and nothing limits the distance from the eye.
    bool Contains(const Vector3& point) const {
        const Vector3 offset = point - eye;
        return std::all_of(normals.begin(), normals.end(), [&](const Vector3& normal) {
            return DotProduct(normal, offset) >= 0.0f;
        });
    }
};

} // namespace

// Null is allowed, since the cast passes it on as null and the answer is false. The local player's
// own spectre is refused, while another player's may pass.
bool GameIntf::IsSelectable(const GameThing* object) {
    const auto* visible = dynamic_cast<const VObject*>(object);
    if (!visible || !HasBits(*visible, type_bits::kVObject) ||
        !(visible->vs.mPlacement & VObject::kSelectable))
        return false;
    return !(HasBits(*visible, type_bits::kSpectre) &&
             visible->s.mPlayerId == mHost.GetLocalPlayer());
}

// The player's own objects pass whatever their kind. An ally's need the may-command alliance, and
// an ally's building is refused even then.
bool GameIntf::IsCommandable(const GameThing& object) {
    const int32_t local = mHost.GetLocalPlayer();
    if (object.s.mPlayerId == local)
        return true;
    return !HasBits(object, type_bits::kBuilding) &&
           GetInterfaceWorld().AreAllied(local, object.s.mPlayerId, kAllianceMayCommand);
}

// A unit marked as traitor is hostile whoever owns it, the local player included, so ownership
// alone does not settle the answer.
bool GameIntf::IsHostile(const GameThing& object) {
    const int32_t local = mHost.GetLocalPlayer();
    const int32_t owner = object.s.mPlayerId;
    if (owner != local && !GetInterfaceWorld().AreAllied(local, owner, kAllianceAllied))
        return true;
    const auto* creature = dynamic_cast<const Creature*>(&object);
    return creature && IsUnit(object) && creature->sv.mIsTraitor != 0;
}

bool GameIntf::IsSelected(int32_t id) const {
    return std::find(mSelection.begin(), mSelection.end(), id) != mSelection.end();
}

// The mark is kept in the actor's mOrderTime: 0 while selected, kNoOrderTime otherwise. An id
// whose object is gone, or is no actor, is passed over, so callers can unmark a list with stale
// ids in it.
void GameIntf::SetSelectedMark(int32_t id, bool selected) {
    GameThing* object = mHost.FindObject(id);
    if (!object || !HasBits(*object, type_bits::kActor))
        return;
    if (auto* actor = dynamic_cast<Actor*>(object))
        actor->mOrderTime = selected ? 0.0f : Actor::kNoOrderTime;
}

// The screen is tried in the order panel, information window, world. Below the view the controls
// come first, and the map gets the release if OfferToControls returns false, measured from the
// map's own corner. On a 1280 x 960 screen that corner is (1004, 684), so a release at (1100, 700)
// arrives as (96, 16).
void GameIntf::ClickAt(int32_t x, int32_t y) {
    const int32_t viewHeight = mHost.GetViewHeight();
    if (y > viewHeight) {
        if (!OfferToControls(&GIControl::OnLButtonUp, x, y) && mMapView)
            mMapView->OnLButtonUp(x - mHost.GetScreenWidth() * 502 / 640,
                                  y - mHost.GetScreenHeight() * 342 / 480);
        return;
    }
    if (mInfoShown && x >= GetPanelLeft()) {
        PageClick(x, y);
        return;
    }
    WorldClick(x, y);
}

// Control while the camera follows something spends the click on ending the follow, before
// anything is picked. Without a pick ray the click does nothing.
void GameIntf::WorldClick(int32_t x, int32_t y) {
    Spectre* camera = mHost.GetLocalSpectre();
    if (camera && camera->IsFollowing() && ControlHeld()) {
        camera->StopFollowing();
        return;
    }
    InterfaceWorld& world = GetInterfaceWorld();
    Vector3 eye, direction;
    if (!world.GetPickRay(x, y, eye, direction))
        return;
    GameThing* object = world.PickObject(eye, direction);
    // While a point target is awaited without an object target, the object under the pointer is
    // ignored and the click goes through to the ground. The local camera object is never taken as
    // a target.
    if (object && object != camera && (!mPointTarget || mObjectTarget)) {
        OnTargetObject(object);
        return;
    }
    Vector3 point;
    if (world.PickGround(eye, direction, point))
        OnTargetGround(point);
}

void GameIntf::BoxSelect(int32_t x, int32_t y) {
    mHost.ReleaseCapture();
    mBoxDrag = mRightDrag = 0;
    const int32_t width = mHost.GetScreenWidth();
    // The drag may run in either direction: from (300, 200) to (100, 50) it gives left 100, top
    // 50, right 300 and bottom 200.
    const int32_t left = std::min(mLeft.x, x), top = std::min(mLeft.y, y);
    const int32_t right = std::min(std::max(mLeft.x, x), width), bottom = std::max(mLeft.y, y);
    if (bottom > mHost.GetViewHeight()) {
        ClickAt(x, y); // released over the panel: a click there
        return;
    }
    // Without Shift the box replaces the selection. The marks go first, because the ids needed to
    // find the objects are lost with the list.
    if (!ShiftHeld()) {
        for (int32_t id : mSelection)
            SetSelectedMark(id, false);
        mSelection.clear();
        RefreshCommandBar(0);
    }
    const float windowEdge = float(width) * kWindowRegionShare;
    InterfaceWorld& world = GetInterfaceWorld();
    Vector3 eye;
    std::array<Vector3, 4> corners;
    const int32_t cornerX[4] = {left, right, right, left}, cornerY[4] = {top, top, bottom, bottom};
    bool haveRays = true;
    // After one failed ray the others are not asked for, and the world is not searched, as four
    // corners are needed for the planes.
    for (size_t i = 0; i < 4; ++i)
        haveRays = haveRays && world.GetPickRay(cornerX[i], cornerY[i], eye, corners[i]);
    if (mInfoShown && float(left) >= windowEdge) {
        haveRays = false; // a box in the window: its page picks
        if (mInfoView)
            WindowBoxSelect(left, top, right, bottom);
    }
    bool caughtCommandable = false;
    if (haveRays) {
        const BoxPlanes box(eye, corners);
        std::unordered_set<int32_t> seen; // the grid may file an object twice
        world.ForEachObjectNear(eye, [&](GameThing& object) {
            const auto* visible = dynamic_cast<const VObject*>(&object);
            // The insertion into the seen set stands last, so it records just the objects that
            // passed the other tests, and a second visit to one of them ends here.
            if (!visible || !visible->mVisible || !IsSelectable(&object) ||
                !box.Contains(object.s.mPosition) || !seen.insert(object.s.mId).second)
                return;
            caughtCommandable = caughtCommandable || IsCommandable(object);
            if (!IsSelected(object.s.mId)) // a box adds, it never toggles off
                AddToSelection(object.s.mId);
        });
    }
    // Removes and unmarks the ids for which the given test is true, together with ids whose object
    // no longer exists.
    const auto drop = [&](auto&& leaves) {
        std::erase_if(mSelection, [&](int32_t id) {
            GameThing* object = mHost.FindObject(id);
            if (object && !leaves(*object))
                return false;
            SetSelectedMark(id, false);
            return true;
        });
    };
    // One commandable object in the box is enough to drop the others that are not, including those
    // kept from before with Shift. If the box caught none, foreign objects stay selected.
    if (caughtCommandable)
        drop([&](GameThing& object) { return !IsCommandable(object); });
    // This test runs over the whole selection, not just the new catch. It is left out when the box
    // reaches into the information window.
    if (!(mInfoShown && float(right) >= windowEdge) && haveRays)
        drop([&](GameThing& object) {
            // The sight line goes to the object's top, so something partly behind a ridge stays
            // selected while its top shows.
            Vector3 top = object.s.mPosition;
            if (const auto* visible = dynamic_cast<const VObject*>(&object))
                top.z += visible->mBounds.max.z;
            return world.IsHiddenByGround(eye, top);
        });
}

// A follow in progress is ended whatever it follows; changing to another object this way takes a
// second call.
void GameIntf::ToggleFollow(int32_t id) {
    Spectre* camera = mHost.GetLocalSpectre();
    if (!camera)
        return;
    if (camera->IsFollowing())
        camera->StopFollowing();
    else
        camera->FollowObject(id);
}

// Despite its name it toggles: an id already selected is taken out. Callers that must only add, as
// the box does, ask IsSelected first.
void GameIntf::AddToSelection(int32_t id) {
    if (!IsSelectable(mHost.FindObject(id)))
        return;
    const bool selected = !IsSelected(id);
    if (selected)
        mSelection.push_back(id);
    else
        std::erase(mSelection, id);
    RefreshCommandBar(0);
    if (ControlHeld())
        ToggleFollow(id);
    SetSelectedMark(id, selected);
}

// An object that cannot be selected leaves the old selection as it was. With Control the camera
// follows the new object directly, where AddToSelection toggles the follow.
void GameIntf::SelectOnly(int32_t id) {
    if (!IsSelectable(mHost.FindObject(id)))
        return;
    for (int32_t old : mSelection)
        if (old != id)
            SetSelectedMark(old, false);
    mSelection.assign(1, id);
    RefreshCommandBar(0);
    if (Spectre* camera = mHost.GetLocalSpectre(); camera && ControlHeld())
        camera->FollowObject(id);
    SetSelectedMark(id, true);
}

void GameIntf::StepSelection(bool forward) {
    // The first id is read before the list is cleared, as it is the starting place of the walk; 0
    // stands for none.
    const int32_t remembered = mSelection.empty() ? 0 : mSelection.front();
    for (int32_t id : mSelection)
        SetSelectedMark(id, false);
    mSelection.clear();
    RefreshCommandBar(0);
    const std::list<GameThing*>* objects =
        GetInterfaceWorld().GetPlayerObjects(mHost.GetLocalPlayer());
    if (!objects || objects->empty())
        return;
    // The walk starts after the remembered object, or at the list's end when it is not there
    // (nothing selected, or another player's object), so that it always meets every object.
    std::vector<GameThing*> order(objects->begin(), objects->end());
    if (!forward)
        std::reverse(order.begin(), order.end());
    const auto at = std::find_if(order.begin(), order.end(),
                                 [&](const GameThing* o) { return o->s.mId == remembered; });
    // With ids 5, 8, 9 and 8 remembered, the start is 2 and the walk meets 9, 5, 8. The remembered
    // object comes last, so it is picked again if nothing else fits. Backwards the order is 9, 8,
    // 5 and the walk meets 5, 9, 8.
    const size_t start = at == order.end() ? 0 : size_t(at - order.begin()) + 1;
    // A lone object is picked without regard to the filter buttons, unless it is a spectre.
    if (order.size() == 1) {
        const GameThing& only = *order.front();
        if (HasBits(only, type_bits::kVObject) && !HasBits(only, type_bits::kSpectre))
            SelectOnly(only.s.mId);
        return;
    }
    const auto pressed = [this](int32_t button) {
        return mButtons[button] && mButtons[button]->mState == InterfaceButton::kSelected;
    };
    for (size_t step = 0; step < order.size(); ++step) {
        const GameThing& object = *order[(start + step) % order.size()];
        const bool candidate =
            pressed(kBothButton) ||
            (pressed(kBuildingFilterButton) && HasBits(object, type_bits::kBuilding)) ||
            (pressed(kCreatureFilterButton) && IsUnit(object));
        if (candidate && IsSelectable(&object)) {
            SelectOnly(object.s.mId);
            return;
        }
    }
}

// Both ends of the player range are included. Ids are pushed directly instead of through
// AddToSelection, so nothing toggles and the command bar is refreshed once, at the end.
void GameIntf::SelectUnitsOf(int32_t first, int32_t last, bool (*wanted)(const GameThing&)) {
    for (int32_t id : mSelection)
        SetSelectedMark(id, false);
    mSelection.clear();
    InterfaceWorld& world = GetInterfaceWorld();
    const int32_t local = mHost.GetLocalPlayer();
    for (int32_t player = first; player <= last; ++player) {
        if (player != local && !world.AreAllied(local, player, kAllianceMayCommand))
            continue;
        const std::list<GameThing*>* objects = world.GetPlayerObjects(player);
        if (!objects || !world.IsPlayerActive(player))
            continue;
        for (const GameThing* object : *objects)
            if (IsUnit(*object) && wanted(*object)) {
                mSelection.push_back(object->s.mId);
                SetSelectedMark(object->s.mId, true);
            }
    }
    RefreshCommandBar(0);
}

// Players 5 to 7 are covered here, but not by the warrior and engineer picks, which stop at 4.
void GameIntf::SelectAll() {
    SelectUnitsOf(1, 7, IsAnyUnit);
}

void GameIntf::SelectWarriors() {
    SelectUnitsOf(1, 4, IsWarrior);
}

void GameIntf::SelectEngineers() {
    SelectUnitsOf(1, 4, IsEngineer);
}

// The group is emptied first, so that former members outside the selection leave it. An object
// holds one number, hence joining this group takes it out of its previous one; 0 means no group.
void GameIntf::FormGroup(int32_t group) {
    GetInterfaceWorld().ForEachObject([&](GameThing& object) {
        auto* visible = dynamic_cast<VObject*>(&object);
        if (visible && HasBits(object, type_bits::kVObject) && visible->mGroupNumber == group)
            visible->mGroupNumber = 0;
    });
    std::erase_if(mSelection, [&](int32_t id) {
        GameThing* object = mHost.FindObject(id);
        if (!object)
            return true;
        if (auto* visible = dynamic_cast<VObject*>(object))
            visible->mGroupNumber = uint8_t(group);
        return false;
    });
}

// The IsSelected test keeps an object met twice from being listed twice. The group is remembered
// in mLastGroup even when it has no members.
void GameIntf::SelectGroup(int32_t group) {
    for (int32_t id : mSelection)
        SetSelectedMark(id, false);
    mSelection.clear();
    GetInterfaceWorld().ForEachObject([&](GameThing& object) {
        const auto* visible = dynamic_cast<const VObject*>(&object);
        if (!visible || visible->mGroupNumber != group || !IsSelectable(&object) ||
            IsSelected(object.s.mId))
            return;
        mSelection.push_back(object.s.mId);
        SetSelectedMark(object.s.mId, true);
    });
    RefreshCommandBar(0);
    mLastGroup = group;
}

void GameIntf::SelectGroupAndLook(int32_t group) {
    SelectGroup(group);
    Spectre* camera = mHost.GetLocalSpectre();
    GameThing* first = mSelection.empty() ? nullptr : mHost.FindObject(mSelection.front());
    if (camera && first)
        camera->LookAtObject(*first);
}
