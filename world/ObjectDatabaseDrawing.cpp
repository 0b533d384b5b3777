// The object database's draw passes and the local player's view of objects.

#include "common/renderer/Renderer.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <cstring>

namespace {

constexpr uint32_t kTranslucentBits = type_bits::kProjectile | type_bits::kAnimaCrystal;
constexpr uint32_t kBeamBits = type_bits::kSuckRay | type_bits::kVulcan;

bool IsTranslucent(const GameThing& object) {
    return (object.ObjectTypeBits & kTranslucentBits) ||
           (object.mTypeBits2 & type_bits::kSpecialFx);
}

// A visible object with its visuals set up, or null.
VObject* DrawableAt(const ObjectDatabase& objects, const ObjectCellGrid& grid,
                    const CellIterator& it) {
    GameThing* object = objects.Find(it.GetId(grid));
    if (!object || !(object->ObjectTypeBits & type_bits::kVObject) || object->s.mRsrcType == 0)
        return nullptr;
    auto* visible = static_cast<VObject*>(object);
    return visible->vs.mVisualsReady ? visible : nullptr;
}

// The view test of a Spectre, a cloaked object or a beam: out of line, as the test is asked of
// every object each frame and this part of almost none.
[[gnu::noinline]] bool IsUnusualObjectInView(const GameThing& object, bool spectre, bool cloaked) {
    // Whose side the object is on matters only to a Spectre and to a cloaked object.
    if (spectre || cloaked) {
        WorldServerFront& server = GetServerFront();
        const int32_t local = server.GetLocalPlayer();
        const bool ours =
            object.s.mPlayerId == local || GetWorldGame().AreAllied(local, object.s.mPlayerId, 8);
        // Our own Spectre is the eye itself; only another machine's copy is drawn.
        if (ours ? spectre && !server.IsNetworked() : cloaked)
            return false;
    }
    const WorldGround& ground = GetWorldGround();
    const Vector3& p = object.s.mPosition;
    if (object.mTypeBits2 & kBeamBits)
        return ground.IsSegmentVisible(p, p); // the beam's own ends come with its class
    return ground.IsSquareVisible(p, object.GetCollisionRadius());
}

} // namespace

void ObjectDatabase::Draw() {
    const GameThing* viewpoint = GetWorldGame().GetViewpoint();
    if (!viewpoint)
        return; // nowhere to draw around
    const int32_t column = mTerrain->WorldToQuadrant(viewpoint->s.mPosition.x);
    const int32_t row = mTerrain->WorldToQuadrant(viewpoint->s.mPosition.y);
    CellIterator it;
    mCellGrid.BeginNeighbourhood(column, row, it);
    const CellIterator start = it;
    for (; !it.IsDone(); it.Next(mCellGrid))
        if (VObject* object = DrawableAt(*this, mCellGrid, it); object && !IsTranslucent(*object))
            object->Render();
    RenderStates& states = gRenderer.mRenderStates;
    states.SetColorKey(ColorKeyOn);
    states.SetFog(FogOff);
    for (it = start; !it.IsDone(); it.Next(mCellGrid))
        if (VObject* object = DrawableAt(*this, mCellGrid, it); object && IsTranslucent(*object))
            object->Render();
    states.SetColorKey(ColorKeyOff);
}

void ObjectDatabase::DrawShadows(CellIterator& start) {
    if (!GetObjectVisualSettings().shadowsOn)
        return;
    const GameThing* viewpoint = GetWorldGame().GetViewpoint();
    if (!viewpoint)
        return;
    CellIterator it;
    mCellGrid.BeginNeighbourhood(mTerrain->WorldToQuadrant(viewpoint->s.mPosition.x),
                                 mTerrain->WorldToQuadrant(viewpoint->s.mPosition.y), it);
    start = it;
    for (; !it.IsDone(); it.Next(mCellGrid))
        if (VObject* object = DrawableAt(*this, mCellGrid, it))
            object->DrawShadow();
}

bool ObjectDatabase::IsObjectInView(const GameThing& object) const {
    const bool spectre = (object.ObjectTypeBits & type_bits::kSpectre) != 0;
    const bool cloaked = (object.ObjectTypeBits & type_bits::kVObject) &&
                         static_cast<const VObject&>(object).mCloakTime >= 0.0f;
    if (spectre || cloaked || (object.mTypeBits2 & kBeamBits))
        return IsUnusualObjectInView(object, spectre, cloaked);
    return GetWorldGround().IsSquareVisible(object.s.mPosition, object.GetCollisionRadius());
}

bool ObjectDatabase::GetObserverPoint(int32_t player, Vector3& position, float& heading) const {
    for (const GameThing* object : GetAllObjects()) {
        if (object->s.mPlayerId != player ||
            !(object->ObjectTypeBits & type_bits::kObserverPoint) ||
            std::strcmp(object->mName.GetText(), "ObserverPoint") != 0)
            continue;
        position = object->s.mPosition;
        heading = static_cast<const ObserverPoint*>(object)->mViewHeading;
        return true;
    }
    return false;
}
