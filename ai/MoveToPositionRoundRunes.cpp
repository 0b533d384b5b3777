// A walker of the narrowest class passes between the runes lying free, and its routes pass by
// them. Beside other scenery a rune may leave a gap too narrow for the walker's body: held
// wedged there, the walker backs out the way it came and plans round the runes, for the rest
// of its walk.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"
#include "world/ObjectTypeBits.h"
#include "world/TerrainGround.h"
#include "world/WorldGame.h"

bool MoveToPosition::PlanRoute(const Vector3& from, float radius) {
    const WorldGround& ground = GetWorldGround();
    // With no way round the runes (the walker stands among them, or its end does), it takes the
    // way between them.
    if (mRoundsRunes && ground.FindPathRoundRunes(from, mDestination, mRoute, radius) &&
        !mRoute.empty())
        return true;
    mRoute.clear();
    return ground.FindPath(from, mDestination, mRoute, true, radius) && !mRoute.empty();
}

bool MoveToPosition::PlansRoundRunes(const Actor& actor) {
    if (!mUsePath || mRoundsRunes || TerrainGround::ClearanceFor(actor.GetCollisionRadius()) != 0)
        return false;
    const bool touching = mTouchedId && GetTaskClock() - mTouchedAt <= kSlideTouchMs;
    const GameThing* touched = touching ? FindGameObject(mTouchedId) : nullptr;
    const GameThing* blocker = FindGameObject(mBlockerId);
    auto isRune = [](const GameThing* thing) {
        return thing && (thing->ObjectTypeBits & type_bits::kRune);
    };
    if (!isRune(touched) && !isRune(blocker))
        return false;
    mRoundsRunes = 1;
    ForgetBlocking();
    // Wedged between the rune and what holds it on the other side, the walker backs out the
    // way it came in, off both, and plans from there: a route from the notch leads on through it.
    const Vector3& at = actor.s.mPosition;
    const float ru = actor.GetCollisionRadius();
    Vector3 back = Vector3::Zero();
    if (touched)
        back = back + GroundDirection(touched->s.mPosition, at);
    if (blocker && blocker != touched)
        back = back + GroundDirection(blocker->s.mPosition, at);
    Vector3 out = at + Direction(back) * ru;
    out.z = 0.0f;
    const bool backs = (back.x != 0.0f || back.y != 0.0f) && IsFreeFor(out, ru, &actor);
    RequestRoute(mDestination, true, backs ? &out : nullptr);
    return true;
}
