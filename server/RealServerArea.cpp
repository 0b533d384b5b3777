// Messages to one object through the server, to every object in an area, scaled area damage
// and the hand-over of orders to the units' controllers.

#include "foundation/Buffer.h"
#include "server/GameMessages.h"
#include "server/Order.h"
#include "server/RealServer.h"
#include "server/ServerMessages.h"
#include "world/CollisionShapes.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <cmath>

namespace {

constexpr int kDamageMessage = 66;

// The amount of a damage value: its upper 24 bits, signed.
int32_t DamageAmount(int32_t damage) {
    return damage >> 8;
}

} // namespace

void RealServer::ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1,
                                        intptr_t arg2) {
    // Pointer arguments mean nothing on another machine: those messages stay here.
    if (!object || !IsNetworked() || !gamemsg::CarriesPlainNumbers(uint32_t(message)))
        return;
    if (auto buffer =
            gamemsg::Build(gamemsg::ObjectCall{gamemsg::kObjectMessage, uint32_t(object->s.mId),
                                               uint32_t(message), uint32_t(arg1), uint32_t(arg2)}))
        Broadcast(std::move(buffer));
}

void RealServer::SendMessageToObject(GameThing* object, int message, intptr_t arg1, intptr_t arg2) {
    if (!object)
        return;
    ReplicateObjectMessage(object, message, arg1, arg2);
    object->HandleMessage(message, arg1, arg2);
}

void RealServer::SendObjectEvent(int32_t id, uint8_t value) {
    if (GameThing* object = mObjects->Find(id))
        SendMessageToObject(object, kMsgObjectEvent, value, 0);
}

// The area calls walk every object in list order. The world's cell grid would be quicker but
// files objects where they stood at their last rebuild and walks them cell by cell, so it would
// reach a different set of objects in a different order; 50 calls over 2000 objects take well
// under half a millisecond as it is.
void RealServer::SendToObjectsInRadius(const Vector3& centre, float radius, int message,
                                       intptr_t arg1, intptr_t arg2) {
    const ObjectList& objects = mObjects->GetAllObjects();
    GameThing* next = nullptr;
    for (GameThing* object = objects.GetHead(); object; object = next) {
        next = objects.GetNext(object);
        if (SpheresOverlap(object->s.mPosition, object->GetCollisionRadius(), centre, radius))
            SendMessageToObject(object, message, arg1, arg2);
    }
}

void RealServer::ApplyScaledDamage(const Vector3& centre, float innerRadius, float outerRadius,
                                   const int32_t* damage, int32_t sourceId, bool includeSource) {
    if (!damage)
        return;
    const int32_t amount = DamageAmount(*damage);
    const int32_t type = *damage & 0xFF;
    const ObjectList& objects = mObjects->GetAllObjects();
    GameThing* next = nullptr;
    for (GameThing* object = objects.GetHead(); object; object = next) {
        next = objects.GetNext(object);
        if (object->s.mId == sourceId && !includeSource)
            continue;
        const float radius = object->GetCollisionRadius();
        if (!SpheresOverlap(object->s.mPosition, radius, centre, outerRadius))
            continue;
        const float d = (object->s.mPosition - centre).Length();
        float distance = innerRadius; // the centre lies inside the object
        if (radius * radius < d * d)
            distance = std::fmax(d - radius, innerRadius);
        if (!(distance < outerRadius))
            continue;
        const int32_t scaled =
            int32_t((outerRadius - distance) / (outerRadius - innerRadius) * float(amount));
        const int32_t value = int32_t(uint32_t(scaled) << 8) | type;
        if (DamageAmount(value) > 0)
            SendMessageToObject(object, kDamageMessage, value, sourceId);
    }
}

void RealServer::FanOutOrder(OrderWay way, int32_t player, const uint32_t* ids, int32_t count,
                             const Order* order) {
    if (!ids || !order)
        return;
    for (int32_t i = 0; i < count; ++i) {
        GameThing* object = mObjects->Find(int32_t(ids[i]));
        if (!object)
            continue;
        const int32_t owner = object->s.mPlayerId;
        if (owner != player && !AreAllied(player, owner, kAllianceMayCommand))
            continue;
        if (!(object->ObjectTypeBits & (type_bits::kBuilding | type_bits::kCreature)))
            continue;
        auto* unit = dynamic_cast<ServerUnit*>(object);
        AI* controller = unit ? unit->GetAI() : nullptr;
        if (!controller)
            continue;
        auto copy = std::make_unique<Order>(*order);
        switch (way) {
        case OrderWay::Queue:
            controller->QueueOrder(std::move(copy));
            break;
        case OrderWay::Cancel:
            controller->CancelOrder(std::move(copy));
            break;
        case OrderWay::Set:
            controller->SetOrder(std::move(copy));
            break;
        }
    }
}

void RealServer::QueueUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                                const Order* order) {
    FanOutOrder(OrderWay::Queue, player, ids, count, order);
}

void RealServer::CancelUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                                 const Order* order) {
    FanOutOrder(OrderWay::Cancel, player, ids, count, order);
}

void RealServer::SetUnitOrder(int32_t player, const uint32_t* ids, int32_t count,
                              const Order* order) {
    FanOutOrder(OrderWay::Set, player, ids, count, order);
}
