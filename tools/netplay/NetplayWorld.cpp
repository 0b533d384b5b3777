/*
 * Builds the small world that host and clients share and moves its walkers. An order sets a
 * walker's target, and each server tick then takes it one step closer and broadcasts the new
 * position, until it stands exactly on the target.
 */
#include "tools/netplay/NetplayWorld.h"

#include "foundation/Buffer.h"
#include "server/GameMessages.h"
#include "server/ServerFront.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

Walker::Walker() {
    ObjectTypeBits |= type_bits::kCreature | type_bits::kActor;
}

// Clone comes through here. The target and the moving flag are not copied, so a clone starts at
// rest even if its source was walking.
Walker::Walker(const Walker& other) : GameThing(other) {
    ObjectTypeBits |= type_bits::kCreature | type_bits::kActor;
}

void Walker::SetOrder(std::unique_ptr<Order> order) {
    if (!order)
        return;
    mTarget = order->mPoint;
    mMoving = true;
}

int Walker::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Only the server steps walkers; the base class still gets the tick on both sides.
    if (id == MsgTick && IsServer())
        Step(*reinterpret_cast<const float*>(arg1));
    return GameThing::HandleMessage(id, arg1, arg2);
}

void Walker::Step(float elapsedSeconds) {
    if (!mMoving)
        return;
    Vector3 towards = mTarget - s.mPosition;
    const float distance = towards.Length();
    const float stride = kSpeed * elapsedSeconds;
    // At 0.01 s a stride is 15 units, so a walker 10 units away lands on the target instead of
    // overshooting. This branch also takes a distance of 0, which keeps the division below from
    // dividing by zero.
    if (distance <= stride) {
        SetPosition(mTarget);
        mMoving = false;
    } else {
        SetPosition(s.mPosition + (stride / distance) * towards);
    }
    if (IsNetworked())
        GetServerFront().Broadcast(
            gamemsg::Build(gamemsg::ActorUpdate{uint32_t(s.mId), s.mPosition, Vector3::Zero()}));
}

void BuildNetplayWorld(ObjectDatabase& objects, bool withInstances) {
    auto* walker = new Walker;
    walker->mName = "Walker";
    objects.AddTemplate(walker);
    auto* hive = new GameThing;
    hive->mName = "HiveBld1";
    hive->ObjectTypeBits |= type_bits::kBuilding | type_bits::kHiveBld;
    objects.AddTemplate(hive);
    if (!withInstances)
        return;
    for (int32_t army = 1; army <= 3; ++army)
        for (int32_t index = 1; index <= 3; ++index) {
            GameThing* object =
                (index == 3 ? objects.FindTemplate("HiveBld1") : objects.FindTemplate("Walker"))
                    ->Clone();
            object->s.mId = 10 * army + index;
            object->SetPlayerId(army);
            object->SetPosition(Vector3(1000.0f * float(army), 100.0f * float(index), 0.0f));
            objects.AddObject(object);
        }
    objects.UpdateNextId();
}
