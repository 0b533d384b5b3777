/*
 * Answers the interface's questions about the world by passing them to the running game: the
 * renderer for pick rays, the object database for objects and templates, the ground for heights
 * and obstacles, and the server functions for orders and requests. GameInterfaceWorld keeps no
 * state and fetches the database afresh in each call that needs it, so a missing database gives
 * null, false, -1 or no visit. Hive upgrades, spawns and object events go through the client proxy
 * when there is one, and are otherwise carried out directly. GetInterfaceWorld chooses between
 * this object and an installed replacement.
 */
#include "ui/InterfaceWorld.h"

#include "ai/RuneEffects.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "server/FakeServer.h"
#include "server/GameMessages.h"
#include "server/NetworkGame.h"
#include "server/Order.h"
#include "server/ServerFront.h"
#include "world/ObjectDatabase.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

namespace {

// The world of the running game: the terrain camera's view, the world's object database and
// ground, and the game server's front.
class GameInterfaceWorld : public InterfaceWorld {
public:
    bool GetPickRay(int32_t x, int32_t y, Vector3& eye, Vector3& direction) override {
        Camera* camera = nullptr;
        if (!gRenderer.mCameras || !gRenderer.mCameras->Find(String("Terrain"), camera) ||
            !camera || !camera->mViewport)
            return false;
        // The eye of the view the frame was drawn with: the view's rotation is orthonormal, so
        // the eye is minus the rotation applied to the view's translation.
        const auto& v = gRenderer.mViewMatrix.m;
        // Each component is the negated dot product of one rotation row with the translation row.
        // With an identity rotation and a translation of (-5, 0, 0) the eye is at (5, 0, 0).
        eye = Vector3(-(v[0][0] * v[3][0] + v[0][1] * v[3][1] + v[0][2] * v[3][2]),
                      -(v[1][0] * v[3][0] + v[1][1] * v[3][1] + v[1][2] * v[3][2]),
                      -(v[2][0] * v[3][0] + v[2][1] * v[3][1] + v[2][2] * v[3][2]));
        gRenderer.GetPickRay(direction, *camera->mViewport, x, y);
        // A zero direction is no ray, so the answer is false although eye and direction have been
        // written by then; callers may use them only after true.
        return direction.LengthSquared() > 0.0f;
    }
    GameThing* PickObject(const Vector3& eye, const Vector3& direction) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        return objects ? objects->PickObject(eye, direction, GetWorldGame().GetViewpoint())
                       : nullptr;
    }
    bool PickGround(const Vector3& eye, const Vector3& direction, Vector3& point) override {
        // The ray becomes a segment as long as the far plane distance, which relies on direction
        // being a unit vector. Ground beyond that distance is not hit.
        return GetWorldGround().LineOfSight(eye, eye + direction * gRenderer.mFarPlane, point);
    }
    bool IsHiddenByGround(const Vector3& from, const Vector3& to) override {
        // LineOfSight returns true when it meets the ground, so true means hidden; the meeting
        // point is needed for the call and then dropped.
        Vector3 hit;
        return GetWorldGround().LineOfSight(from, to, hit);
    }
    float GetGroundHeight(float x, float y) override { return GetWorldGround().GetHeight(x, y); }
    bool IsRoomToStand(const Vector3& point, float radius) override {
        return GetWorldGround().IsRoomToStand(point, radius);
    }
    float GetWaterLevel() override { return GetWorldGround().GetWaterLevel(); }
    void ForEachObjectNear(const Vector3& point, const Visit& visit) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        if (!objects)
            return;
        const ObjectCellGrid& grid = objects->GetCellGrid();
        const WorldTerrain& terrain = objects->GetTerrain();
        CellIterator it;
        // The grid is addressed in cells, so both coordinates are converted from world units
        // first. The cells hold ids, and an id the database no longer finds is passed over.
        grid.BeginNeighbourhood(terrain.WorldToQuadrant(point.x), terrain.WorldToQuadrant(point.y),
                                it);
        for (; !it.IsDone(); it.Next(grid))
            if (GameThing* object = objects->Find(it.GetId(grid)))
                visit(*object);
    }
    void ForEachObject(const Visit& visit) override {
        if (ObjectDatabase* objects = GetWorldGame().GetObjects())
            for (GameThing* object : objects->GetAllObjects())
                visit(*object);
    }
    // The leading :: matters here: without it the name would find this member and the call would
    // recurse for ever. The same holds for the other forwarders that share name and arguments.
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) override { return ::AreAllied(a, b, mask); }
    bool IsPlayerActive(int32_t player) override { return IsPlayerPresent(player); }
    const std::list<GameThing*>* GetPlayerObjects(int32_t player) override {
        return ::GetPlayerObjects(player);
    }
    void SendOrder(OrderRoad road, int32_t player, const uint32_t* ids, int32_t count,
                   const Order& order) override {
        // The three roads take the same arguments and differ only in the server function. There is
        // no default case, so a new OrderRoad value needs its own case or nothing is sent.
        switch (road) {
        case OrderRoad::Queue:
            QueueUnitOrder(player, ids, count, &order);
            break;
        case OrderRoad::Cancel:
            CancelUnitOrder(player, ids, count, &order);
            break;
        case OrderRoad::Set:
            SetUnitOrder(player, ids, count, &order);
            break;
        }
    }
    void SendOrderMessage(GameThing& unit, int message, const Order& order) override {
        // The order travels as its address inside an integer, so it is valid only while the
        // caller's Order lives.
        unit.HandleMessage(message, reinterpret_cast<intptr_t>(&order), 0);
    }

    int32_t FindTemplateIndex(const char* name) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        return objects && name ? objects->FindTemplateIndex(String(name)) : -1;
    }
    GameThing* GetTemplateAt(int32_t index) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        return objects ? objects->GetTemplateAt(index) : nullptr;
    }
    bool CanPlaceTemplateAt(int32_t index, const Vector3& point) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        return objects && objects->CanPlaceTemplateAt(index, point);
    }
    bool IsFountainWithin(const Vector3& point, float radius) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        if (!objects)
            return false;
        for (const GameThing* fountain : objects->GetFountains()) {
            const float dx = fountain->s.mPosition.x - point.x;
            const float dy = fountain->s.mPosition.y - point.y;
            // Compares squares, which saves the root, and ignores height. A fountain 60 and 80
            // units off in x and y gives 3600 + 6400 = 10000, which still counts for a radius of
            // 100.
            if (dx * dx + dy * dy <= radius * radius)
                return true;
        }
        return false;
    }
    GameThing* GetPlayerHive(int32_t player) override { return ::GetPlayerHive(player); }
    // A client asks the host; the host applies it and sends it on.
    void UseRune(const gamemsg::RuneAction& action) override { ::UseRune(action); }
    void UpgradeHive(GameThing& hive) override {
        // The proxy is given the hive's id rather than its pointer, and the local object is left
        // alone on that path.
        if (FakeServer* client = GetClientProxy())
            client->UpgradeHive(hive.s.mId);
        else
            ::UpgradeHive(&hive);
    }
    GameThing* SpawnForArmy(int32_t army, const char* className, const Vector3& point) override {
        if (FakeServer* client = GetClientProxy()) {
            client->SpawnForArmy(army, className, &point);
            // Null here does not mean failure: the request has gone to the proxy and there is no
            // object to hand back yet.
            return nullptr;
        }
        return ::SpawnForArmy(army, String(className), &point, true);
    }
    void SendObjectEvent(int32_t id, uint8_t value) override {
        if (FakeServer* client = GetClientProxy())
            client->SendObjectEvent(id, value);
        else
            ::SendObjectEvent(id, value);
    }
    GameThing* GetPlayerSpectre(int32_t player) override { return ::GetPlayerSpectre(player); }
    void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                            const Vector3& point, float r) override {
        if (ObjectDatabase* objects = GetWorldGame().GetObjects())
            objects->GetCollisionDetector().CollectSeenObjects(others, creatures, point, r);
    }
    void CollectSeenByAny(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                          const std::vector<SightCircle>& lookers) override {
        // Hands over the whole list of lookers in one call, where the base class asks once for
        // each looker.
        if (ObjectDatabase* objects = GetWorldGame().GetObjects())
            ::CollectSeenByAny(objects->GetCollisionDetector(), others, creatures, lookers);
    }
};

GameInterfaceWorld gGameWorld;
InterfaceWorld* gWorld = nullptr;

} // namespace

InterfaceWorld& GetInterfaceWorld() {
    return gWorld ? *gWorld : gGameWorld;
}

// The pointer is borrowed, so the installed world must outlive its use or be replaced first. Code
// that kept the reference from an earlier GetInterfaceWorld stays with the world it got.
void SetInterfaceWorld(InterfaceWorld* world) {
    gWorld = world;
}
