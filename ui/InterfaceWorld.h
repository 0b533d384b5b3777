#pragma once
// What the game interface's selection and orders ask of the world around them: the pick ray of a
// screen point and what it meets, the objects near a point and in the whole world, the ground,
// the players with their objects and alliances, and the two roads an order takes to the units
// (the server front, and the unit's own message). The game's own answers come from the running
// world; tests install their own.

#include "common/math/Vector3.h"
#include "world/SeenByAny.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class GameThing;
struct Order;
namespace gamemsg {
struct RuneAction;
}

enum class OrderRoad { Queue, Cancel, Set };

class InterfaceWorld {
public:
    using Visit = std::function<void(GameThing&)>;

    virtual ~InterfaceWorld() = default;

    // The eye and the unit ray through a point of the 3D view; false without a view.
    virtual bool GetPickRay(int32_t x, int32_t y, Vector3& eye, Vector3& direction) = 0;
    // The nearest object the local player sees along the ray, the viewpoint left out.
    virtual GameThing* PickObject(const Vector3& eye, const Vector3& direction) = 0;
    // Where the ray first meets the ground or the water.
    virtual bool PickGround(const Vector3& eye, const Vector3& direction, Vector3& point) = 0;
    // Whether the ground hides `to` from `from`.
    virtual bool IsHiddenByGround(const Vector3& from, const Vector3& to) = 0;
    virtual float GetGroundHeight(float x, float y) = 0;
    virtual float GetWaterLevel() = 0;
    // The objects filed in the 3 x 3 cells around the point; one may come more than once.
    virtual void ForEachObjectNear(const Vector3& point, const Visit& visit) = 0;
    // Every live object, oldest first.
    virtual void ForEachObject(const Visit& visit) = 0;

    virtual bool AreAllied(int32_t a, int32_t b, uint32_t mask) = 0;
    virtual bool IsPlayerActive(int32_t player) = 0;
    // The player's objects, newest first; null without such a player.
    virtual const std::list<GameThing*>* GetPlayerObjects(int32_t player) = 0;

    // The server front's order to the units (also with a count of 0).
    virtual void SendOrder(OrderRoad road, int32_t player, const uint32_t* ids, int32_t count,
                           const Order& order) = 0;
    // The order as the unit's own message: 35 queued, 36 replacing.
    virtual void SendOrderMessage(GameThing& unit, int message, const Order& order) = 0;

    // The scenario's class templates: the index of a name (exact), -1 when there is none.
    virtual int32_t FindTemplateIndex(const char* name) { return (void)name, -1; }
    virtual GameThing* GetTemplateAt(int32_t index) { return (void)index, nullptr; }
    // Whether an object of the template could stand at the point.
    virtual bool CanPlaceTemplateAt(int32_t index, const Vector3& point) {
        return (void)index, (void)point, false;
    }
    // Whether a unit of the radius can stand at the point and walk there (the ground's
    // obstacles and the buildings, as its routes keep off them), its body clear of any
    // building or scenery.
    virtual bool IsRoomToStand(const Vector3& point, float radius) {
        return (void)point, (void)radius, true;
    }
    // Whether a fountain stands within the radius of the point.
    virtual bool IsFountainWithin(const Vector3& point, float radius) {
        return (void)point, (void)radius, false;
    }
    virtual GameThing* GetPlayerHive(int32_t player) { return (void)player, nullptr; }
    // The server front's requests of the command bar.
    virtual void UseRune(const gamemsg::RuneAction& action) { (void)action; }
    virtual void UpgradeHive(GameThing& hive) { (void)hive; }
    virtual GameThing* SpawnForArmy(int32_t army, const char* className, const Vector3& point) {
        return (void)army, (void)className, (void)point, nullptr;
    }
    virtual void SendObjectEvent(int32_t id, uint8_t value) { (void)id, (void)value; }
    // A player's viewpoint object; null when it has none.
    virtual GameThing* GetPlayerSpectre(int32_t player) { return (void)player, nullptr; }
    // What the local player sees within r of the point: creatures to creatures, buildings,
    // live fountains and other map objects to others (appended).
    virtual void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                                    const Vector3& point, float r) {
        (void)others, (void)creatures, (void)point, (void)r;
    }
    // What any of the lookers sees; an object may come more than once.
    virtual void CollectSeenByAny(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                                  const std::vector<SightCircle>& lookers) {
        for (const SightCircle& looker : lookers)
            CollectSeenObjects(others, creatures, looker.point, looker.radius);
    }
};

// The running game's world; tests install their own, null puts the game's back.
InterfaceWorld& GetInterfaceWorld();
void SetInterfaceWorld(InterfaceWorld* world);
