// The game interface's rings in the 3D view: the ghost of a building being placed and the
// selected objects, with their collision boxes on demand.

#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/InterfaceWorld.h"
#include "ui/WorldMarkers.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

namespace {

constexpr float kPlacementLift = 2.0f;
constexpr int32_t kRingCommandable = 0, kRingOther = 1, kRingRefused = 2;

} // namespace

int32_t GameIntf::PlacementRingColour(const Vector3& point) {
    InterfaceWorld& world = GetInterfaceWorld();
    const int32_t index = mCommandBar ? mCommandBar->GetPendingTemplateIndex() : -1;
    // Tested before the fountain rule, so a forbidden place is refused whatever is near it.
    // Without a command bar the index passed is -1.
    if (!world.CanPlaceTemplateAt(index, point))
        return kRingRefused;
    // A negative radius means the building has no fountain to look for, so a permitted place is
    // enough.
    if (mCheckRadius < 0.0f)
        return kRingCommandable;
    return world.IsFountainWithin(point, mCheckRadius) ? kRingCommandable : kRingOther;
}

void GameIntf::DrawSelectionMarkers() {
    InterfaceWorld& world = GetInterfaceWorld();
    InputHandler* input = mHost.GetInput();
    // The ghost is hidden while the pointer is over the information window, where it points at no
    // ground.
    if (mPlacing && input && !(mInfoShown && input->GetPointerX() >= GetPanelLeft())) {
        Vector3 eye, direction, point;
        if (world.GetPickRay(input->GetPointerX(), input->GetPointerY(), eye, direction) &&
            world.PickGround(eye, direction, point)) {
            // Raised before both uses, so the placement test and the ring see the same height.
            point.z += kPlacementLift;
            DrawSelectionRing(point, mRingRadius, PlacementRingColour(point));
        }
    }
    for (int32_t id : mSelection) {
        auto* object = dynamic_cast<VObject*>(mHost.FindObject(id));
        // The lookup may return null; dynamic_cast passes that on as null, so vanished ids and
        // objects of other classes are skipped together.
        if (!object || !object->mVisible || !(object->ObjectTypeBits & type_bits::kVObject))
            continue;
        DrawSelectionRing(object->s.mPosition, object->GetCollisionRadius(),
                          IsCommandable(*object) ? kRingCommandable : kRingOther);
        if (mShowCollisionBoxes)
            DrawObjectBox(*object);
    }
}
