/*
 * Builds a chase whose arrival distance is both collision radii plus the slack: radii 20 and 30
 * give 51.
 */
#include "ai/MoveToObject.h"

#include "world/GameThing.h"

std::unique_ptr<MoveToObject> MoveToObject::UntilTouching(const GameThing& unit,
                                                          const GameThing& target) {
    auto walk = std::make_unique<MoveToObject>(unit.s.mId, target.s.mId);
    walk->SetArrivalDistance(unit.GetCollisionRadius() + target.GetCollisionRadius() + kTouchSlack);
    return walk;
}
