// The markers over where the first selected unit's tasks and orders lead, shown while Shift is
// held.

#include "ai/UnitAI.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Renderer.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/Spectre.h"
#include "ui/TaskMarkers.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

// Existing sprites are freed before loading, so a repeated call loads afresh into the same holder.
// The result is that of Load.
int GameIntf::LoadCommandBitmaps() {
    if (!mMarkerSprites)
        mMarkerSprites = std::make_unique<TaskMarkerSprites>();
    mMarkerSprites->Free();
    return mMarkerSprites->Load();
}

void GameIntf::FreeCommandBitmaps() {
    mMarkerSprites.reset();
}

// The first selected unit stands for the whole selection. The result is null without Shift, or
// when that object is gone, is no creature or may not be commanded.
GameThing* GameIntf::ShiftMarkedUnit() {
    if (mSelection.empty() || !ShiftHeld())
        return nullptr;
    GameThing* first = mHost.FindObject(mSelection.front());
    if (!first || !(first->ObjectTypeBits & type_bits::kCreature) || !IsCommandable(*first))
        return nullptr;
    return first;
}

// Returns how many markers were drawn, 0 when the controller, the camera or the sprites are
// missing. A marker whose number has no sprite is skipped and not counted.
int GameIntf::DrawTaskMarkers(GameThing& unit) {
    const UnitAI* controller = UnitAI::ControllerOf(unit);
    const Spectre* eye = mHost.GetLocalSpectre();
    if (!controller || !eye || !mMarkerSprites)
        return 0;
    InterfaceWorld& world = GetInterfaceWorld();
    const Vector3 view = eye->GetViewDirection();
    // The sprites' key colour is left out.
    RenderStates& states = gRenderer.mRenderStates;
    // The state is shared with the rest of the renderer, so it is put back after the loop.
    const RenderStateColorKey previousColorKey = states.mColorKey;
    states.SetColorKey(ColorKeyOn);
    int drawn = 0;
    for (const TaskMarker& marker : CollectTaskMarkers(*controller)) {
        AnimatedSprite* sprite = mMarkerSprites->Get(marker.number);
        if (!sprite)
            continue;
        // The ground height must be read at this point first, since the marker's final place
        // depends on it.
        const Vector3 ground = TaskMarkerGroundPoint(eye->s.mPosition, marker.point);
        const float height = world.GetGroundHeight(ground.x, ground.y);
        sprite->Draw(view, TaskMarkerPlace(eye->s.mPosition, marker.point, height));
        ++drawn;
    }
    states.SetColorKey(previousColorKey);
    return drawn;
}
