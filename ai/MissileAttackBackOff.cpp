#include "ai/MissileAttack.h"

#include "world/GameThing.h"

bool MissileAttack::WalkLeadsAway(const GameThing& unit) const {
    if (!mMove || mMove->IsAborted() || mMove->GetRoute().empty())
        return false;
    // Within the slack a walk's progress is measured by, its end is where the unit stands.
    constexpr float kSlack = MoveToPosition::kProgressSlack;
    return GroundDistanceSquared(mMove->GetRoute().back(), unit.s.mPosition) > kSlack * kSlack;
}
