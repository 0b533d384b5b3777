#pragma once
// The world as the game interface's selection and orders see it, set by the test: a camera
// straight above the origin looking down (screen x to world +x, screen y down to world -y), the
// host's objects, players with their object lists and alliances, and a record of every order
// and order message.

#include "server/Order.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <functional>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

class FakeInterfaceWorld : public InterfaceWorld {
public:
    static constexpr float kEyeHeight = 100.0f;

    struct SentOrder {
        OrderRoad road;
        int32_t player;
        std::vector<uint32_t> ids;
        Order order;
    };
    struct SentMessage {
        int32_t id;
        int message;
        Order order;
    };

    explicit FakeInterfaceWorld(FakeGameIntfHost& host) : mHost(host) { SetInterfaceWorld(this); }
    ~FakeInterfaceWorld() override { SetInterfaceWorld(nullptr); }

    // The world point straight under a screen point, at height 0.
    static Vector3 GroundUnder(int32_t x, int32_t y) {
        return {float(x - 320) / 320.0f * kEyeHeight, float(240 - y) / 320.0f * kEyeHeight, 0.0f};
    }

    bool GetPickRay(int32_t x, int32_t y, Vector3& eye, Vector3& direction) override {
        eye = Vector3(0.0f, 0.0f, kEyeHeight);
        direction = Normalized(GroundUnder(x, y) - eye);
        return true;
    }
    GameThing* PickObject(const Vector3&, const Vector3&) override { return mPicked; }
    bool PickGround(const Vector3& eye, const Vector3& direction, Vector3& point) override {
        if (direction.z >= 0.0f)
            return false;
        point = eye + direction * (-eye.z / direction.z);
        return true;
    }
    bool IsHiddenByGround(const Vector3&, const Vector3& to) override {
        return mHidden && mHidden(to);
    }
    bool IsRoomToStand(const Vector3& point, float radius) override {
        return !mClosed || !mClosed(point, radius);
    }
    float GetGroundHeight(float, float) override { return mGroundHeight; }
    float GetWaterLevel() override { return mWaterLevel; }
    void ForEachObjectNear(const Vector3&, const Visit& visit) override {
        for (int32_t id : mFiledTwice)
            if (GameThing* object = mHost.FindObject(id))
                visit(*object);
        ForEachObject(visit);
    }
    void ForEachObject(const Visit& visit) override {
        for (auto& [id, object] : mHost.mObjects)
            visit(*object);
    }
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) override {
        if (a == b)
            return true;
        const auto it = mAlliances.find({a, b});
        return it != mAlliances.end() && (it->second & mask) != 0;
    }
    bool IsPlayerActive(int32_t player) override { return mActive.count(player) != 0; }
    const std::list<GameThing*>* GetPlayerObjects(int32_t player) override {
        const auto it = mPlayerObjects.find(player);
        return it == mPlayerObjects.end() ? nullptr : &it->second;
    }
    void SendOrder(OrderRoad road, int32_t player, const uint32_t* ids, int32_t count,
                   const Order& order) override {
        mOrders.push_back({road, player, std::vector<uint32_t>(ids, ids + count), order});
    }
    void SendOrderMessage(GameThing& unit, int message, const Order& order) override {
        mMessages.push_back({unit.s.mId, message, order});
    }

    GameThing* GetPlayerSpectre(int32_t player) override {
        const auto it = mSpectres.find(player);
        return it == mSpectres.end() ? nullptr : it->second;
    }
    // The host's visible objects that count (kill class not 0) within r; dormant fountains
    // left out. Every query is recorded.
    void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                            const Vector3& point, float r) override {
        mSightQueries.push_back({point, r});
        for (auto& [id, object] : mHost.mObjects) {
            const auto* visible = dynamic_cast<const VObject*>(object.get());
            if (!visible || visible->vs.mKillClass == 0)
                continue;
            const float dx = object->s.mPosition.x - point.x, dy = object->s.mPosition.y - point.y;
            if (dx * dx + dy * dy > r * r)
                continue;
            if (object->ObjectTypeBits & type_bits::kCreature)
                creatures.push_back(id);
            else if (visible->GetFountainState() != VObject::kDormantFountain)
                others.push_back(id);
        }
    }

    struct SightQuery {
        Vector3 point;
        float radius;
    };

    FakeGameIntfHost& mHost;
    GameThing* mPicked = nullptr;
    std::map<int32_t, GameThing*> mSpectres;
    std::vector<SightQuery> mSightQueries;
    std::function<bool(const Vector3&)> mHidden;
    std::function<bool(const Vector3&, float)> mClosed; // where no unit of the radius may stand
    float mGroundHeight = 0.0f, mWaterLevel = -1e30f;
    std::vector<int32_t> mFiledTwice; // ids the cell walk meets once more before the rest
    std::map<std::pair<int32_t, int32_t>, uint32_t> mAlliances;
    std::set<int32_t> mActive{1};
    std::map<int32_t, std::list<GameThing*>> mPlayerObjects;
    std::vector<SentOrder> mOrders;
    std::vector<SentMessage> mMessages;
};
