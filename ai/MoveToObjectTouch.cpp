#include "ai/MoveToObject.h"

#include "world/GameThing.h"

std::unique_ptr<MoveToObject> MoveToObject::UntilTouching(const GameThing& unit,
                                                          const GameThing& target) {
    auto walk = std::make_unique<MoveToObject>(unit.s.mId, target.s.mId);
    walk->SetArrivalDistance(TouchingDistance(unit, target));
    return walk;
}

float MoveToObject::TouchingDistance(const GameThing& unit, const GameThing& target) {
    return unit.GetCollisionRadius() + target.GetCollisionRadius() + kTouchSlack;
}
