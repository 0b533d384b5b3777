#pragma once
// The demo map hosted headless with its buildings working (plants earn, buildings rise as they
// are paid), for the engineers' tests: orders through the server front, and the player's books.

#include "ai/BuildingAI.h"
#include "server/PlayerRecord.h"
#include "tests/ai/DemoWorld.h"
#include "units/Building.h"

#include <array>
#include <set>

class EconomyWorld : public DemoWorld {
public:
    static constexpr const char* kBuildingClasses[] = {"Building",    "HiveBld", "AnimaPlant",
                                                       "StorageBldg", "Fence",   "RadarBuilding",
                                                       "GunTower",    "Mine"};

    EconomyWorld() { RegisterBuildings(); }
    ~EconomyWorld() {
        ShutdownServer();
        for (const char* name : kBuildingClasses)
            SetClassMaker(name, nullptr);
    }

    static void Give(int32_t player, uint32_t unit, int32_t kind, const Vector3& point,
                     int32_t target = 0, bool queue = false) {
        Order order;
        order.mKind = kind;
        order.mPoint = point;
        order.mTargetId = target;
        if (queue)
            QueueUnitOrder(player, &unit, 1, &order);
        else
            SetUnitOrder(player, &unit, 1, &order);
    }

    // The player's anima per kind, and what its statistics say it gathered and spent.
    static std::array<float, 3> Anima(int32_t player) {
        std::array<float, 3> anima{};
        GetPlayerAnima(player, &anima[0], &anima[1], &anima[2]);
        return anima;
    }
    static float Total(const std::array<float, 3>& anima) { return anima[0] + anima[1] + anima[2]; }
    static std::array<float, 3> Gathered(int32_t player) {
        const PlayerStats* stats = GetPlayerStats(player);
        return stats ? std::array<float, 3>{stats->mAnimaGathered[0], stats->mAnimaGathered[1],
                                            stats->mAnimaGathered[2]}
                     : std::array<float, 3>{};
    }
    static std::array<float, 3> Spent(int32_t player) {
        const PlayerStats* stats = GetPlayerStats(player);
        return stats ? std::array<float, 3>{stats->mAnimaSpent[0], stats->mAnimaSpent[1],
                                            stats->mAnimaSpent[2]}
                     : std::array<float, 3>{};
    }

    // The player's objects of the template made since MarkNewObjects.
    std::vector<GameThing*> NewOfTemplate(const char* name, int32_t player) {
        std::vector<GameThing*> found;
        for (GameThing* object : GetObjects().GetAllObjects())
            if (object->s.mPlayerId == player && object->mName == String(name) &&
                !mOld.count(object->s.mId))
                found.push_back(object);
        return found;
    }
    void MarkNewObjects() {
        mOld.clear();
        for (GameThing* object : GetObjects().GetAllObjects())
            mOld.insert(object->s.mId);
    }

private:
    std::set<int32_t> mOld;
};
