#include "ui/InterfaceWorld.h"

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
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
        eye = camera->mPosition;
        gRenderer.GetPickRay(direction, *camera->mViewport, x, y);
        return direction.LengthSquared() > 0.0f;
    }
    GameThing* PickObject(const Vector3& eye, const Vector3& direction) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        return objects ? objects->PickObject(eye, direction, GetWorldGame().GetViewpoint())
                       : nullptr;
    }
    bool PickGround(const Vector3& eye, const Vector3& direction, Vector3& point) override {
        return GetWorldGround().LineOfSight(eye, eye + direction * gRenderer.mFarPlane, point);
    }
    bool IsHiddenByGround(const Vector3& from, const Vector3& to) override {
        Vector3 hit;
        return GetWorldGround().LineOfSight(from, to, hit);
    }
    float GetGroundHeight(float x, float y) override { return GetWorldGround().GetHeight(x, y); }
    float GetWaterLevel() override { return GetWorldGround().GetWaterLevel(); }
    void ForEachObjectNear(const Vector3& point, const Visit& visit) override {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        if (!objects)
            return;
        const ObjectCellGrid& grid = objects->GetCellGrid();
        const WorldTerrain& terrain = objects->GetTerrain();
        CellIterator it;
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
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) override { return ::AreAllied(a, b, mask); }
    bool IsPlayerActive(int32_t player) override { return IsPlayerPresent(player); }
    const std::list<GameThing*>* GetPlayerObjects(int32_t player) override {
        return ::GetPlayerObjects(player);
    }
    void SendOrder(OrderRoad road, int32_t player, const uint32_t* ids, int32_t count,
                   const Order& order) override {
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
        unit.HandleMessage(message, reinterpret_cast<intptr_t>(&order), 0);
    }
};

GameInterfaceWorld gGameWorld;
InterfaceWorld* gWorld = nullptr;

} // namespace

InterfaceWorld& GetInterfaceWorld() {
    return gWorld ? *gWorld : gGameWorld;
}

void SetInterfaceWorld(InterfaceWorld* world) {
    gWorld = world;
}
