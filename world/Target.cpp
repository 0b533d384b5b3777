/*
 * Turns an aim into a position, looking an object's id up afresh on each call so no pointer is
 * kept.
 */
#include "world/Target.h"

#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

bool Target::GetPosition(const ObjectDatabase& objects, Vector3& out) const {
    if (mIsPoint) {
        out = mPoint;
        return true;
    }
    const GameThing* object = objects.Find(mObjectId);
    if (!object)
        return false;
    out = object->mWorldCollisionCenter;
    return true;
}
