#pragma once
// The demo's map hosted headless with every building of both armies standing and four more sites
// put in the road between the bases, seeded, for the walks round buildings: units of random
// kinds at points free for their width, and what became of each order given them. Counted:
// how many arrive, how many stand still over 3 s with their order open, and how many take over
// twice the time their route takes at their top speed. A world is built afresh for each seed, so
// that a test may sum its figures over several in one run.

#include "ai/MoveToPosition.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace walks_round_buildings {

constexpr uint32_t kSeed = 4646;
constexpr const char* kWalkers[] = {"AAA", "ABA", "BAA", "CAA", "Raider"};
constexpr float kStillLimit = 3.0f; // seconds without moving while the order is open
constexpr float kStillSlack = 4.0f; // moving less than this counts as standing
constexpr float kTimeFactor = 2.0f; // of the route's length at the unit's top speed
const Vector2 kBaseOne(1650, 1450), kBaseTwo(4400, 1450);
constexpr float kBaseSpread = 250.0f;
constexpr int kFreePointDraws = 4000;  // per spread tried
constexpr int kFreePointWidenings = 4; // doublings of the spread before the search gives up

// The sites put in the road between the bases.
const struct {
    const char* name;
    Vector3 at;
} kSites[] = {{"GreenStorage", {2350, 1450, 0}},
              {"GCritBld", {2900, 1440, 0}},
              {"HiveBld1", {3350, 1420, 0}},
              {"GreenStorage", {3800, 1480, 0}}};

// One order to one unit and what became of it.
struct Walk {
    Creature* unit = nullptr; // looked up again by id every frame: a unit may drown or be blown up
    int32_t id = 0;
    float topSpeed = 0.0f;
    Vector3 goal;
    float orderedAt = 0.0f;
    float routeLength = -1.0f; // measured once the walk has planned
    Vector3 stillMark;
    float stillSince = 0.0f;
    float longestStill = 0.0f;
    bool arrived = false;
    float took = 0.0f;
    // A unit of a group: it also arrives when its walk ends this near its own spot, the spot
    // being taken by another (0 for a single unit).
    float crowdReach = 0.0f;
};

struct Figures {
    int orders = 0, arrived = 0, gone = 0, stoodTooLong = 0, tooSlow = 0;
    float longestStill = 0.0f, worstTimeShare = 0.0f; // took / (route / top speed)
    void Add(const Walk& walk) {
        ++orders;
        gone += walk.unit ? 0 : 1;
        longestStill = std::max(longestStill, walk.longestStill);
        stoodTooLong += walk.longestStill > kStillLimit ? 1 : 0;
        if (!walk.arrived)
            return;
        ++arrived;
        const float ideal = walk.routeLength / walk.topSpeed;
        const float share = ideal > 0.0f ? walk.took / ideal : 0.0f;
        worstTimeShare = std::max(worstTimeShare, share);
        tooSlow += share > kTimeFactor ? 1 : 0;
    }
    void Add(const Figures& more) {
        orders += more.orders;
        arrived += more.arrived;
        gone += more.gone;
        stoodTooLong += more.stoodTooLong;
        tooSlow += more.tooSlow;
        longestStill = std::max(longestStill, more.longestStill);
        worstTimeShare = std::max(worstTimeShare, more.worstTimeShare);
    }
    void Print(const char* what) const {
        std::printf(
            "WalksRoundBuildings %s: %d orders, %d arrived (%.1f %%), %d units lost, longest "
            "still %.2f s, %d stood over %.0f s, worst time %.2f x route at top speed, %d "
            "over %.0f x\n",
            what, orders, arrived, 100.0f * float(arrived) / float(std::max(orders, 1)), gone,
            longestStill, stoodTooLong, kStillLimit, worstTimeShare, tooSlow, kTimeFactor);
    }
};

class WalksRoundBuildingsWorld {
public:
    explicit WalksRoundBuildingsWorld(uint32_t seed = kSeed) : mSeed(seed), mRandom(seed) {}

    // Loads the map and puts the sites in the road; fails the test when it cannot.
    void Build() {
        Random::Seed(mSeed);
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true); // they walk; the fights are the combat tests'
        for (const auto& site : kSites) {
            const GameThing* prototype = mWorld.GetObjects().FindTemplate(String(site.name));
            ASSERT_NE(SpawnObjectForArmy(1, prototype, &site.at, false), nullptr) << site.name;
            // A site has no collision radius while it rises; it takes the ground the finished
            // building will.
            mStanding.push_back({site.at, prototype->GetCollisionRadius()});
        }
        mWorld.Run(0.2f);
        for (const GameThing* object : mWorld.GetObjects().GetAllObjects())
            if (!(object->ObjectTypeBits & type_bits::kCreature) && object->IsCollidable() &&
                object->GetCollisionRadius() > 0.0f)
                mStanding.push_back({object->s.mPosition, object->GetCollisionRadius()});
    }

protected:
    // Open ground a unit of the radius can stand on and walk from and to: off the obstacle
    // polygons, off the buildings by the margin its routes keep from them (a wide unit put
    // nearer finds no route out), clear of every standing object and of every other unit.
    bool IsFree(const Vector3& p, float unitRadius, const GameThing* self = nullptr) {
        if (!GetWorldGround().IsPassable(p, std::max(40.0f, unitRadius)) ||
            !GetWorldGround().IsOpenFor(p, unitRadius))
            return false;
        for (const auto& [at, radius] : mStanding)
            if (DemoWorld::FlatDistance(p, at) < radius + unitRadius + 25.0f)
                return false;
        // Nor on a unit made before it: units put on top of each other are shoved apart at
        // once, a wide one into the gaps between the base's scenery, where it stays wedged.
        for (const GameThing* object : mWorld.GetObjects().GetAllObjects())
            if (object != self && (object->ObjectTypeBits & type_bits::kCreature) &&
                DemoWorld::FlatDistance(p, object->s.mPosition) <
                    object->GetCollisionRadius() + unitRadius + 2.0f)
                return false;
        return true;
    }
    // A random free point within the spread of the centre. A pocket between buildings may hold
    // none for a wide unit, so after so many draws the spread doubles, a few times, and then the
    // search gives up: it fails the test and answers the centre.
    Vector3 FreePointNear(const Vector2& centre, float spread, float unitRadius,
                          const GameThing* self = nullptr) {
        for (int widening = 0; widening <= kFreePointWidenings; ++widening, spread *= 2.0f) {
            std::uniform_real_distribution<float> offset(-spread, spread);
            for (int draw = 0; draw < kFreePointDraws; ++draw) {
                const Vector3 p(centre.x + offset(mRandom), centre.y + offset(mRandom), 0.0f);
                if (IsFree(p, unitRadius, self))
                    return p;
            }
        }
        ADD_FAILURE() << "no ground free for a unit of radius " << unitRadius << " within "
                      << spread / 2.0f << " of (" << centre.x << ", " << centre.y << ")";
        return Vector3(centre.x, centre.y, 0.0f);
    }
    Vector3 FreePointAnywhere(float unitRadius) {
        return FreePointNear(Vector2(3072, 3072), 1950.0f, unitRadius);
    }

    // A unit of a random kind at a point free for it, near the centre. A unit's width comes from
    // its model once it is made, and may be well over its kind's template's: the first of a kind
    // is moved when the point drawn for the template's width is not free for its own.
    void SpawnWalker(Walk& walk, const Vector2& centre, float spread) {
        const char* kind = kWalkers[mRandom() % std::size(kWalkers)];
        const GameThing* prototype = mWorld.GetObjects().FindTemplate(String(kind));
        ASSERT_NE(prototype, nullptr) << kind;
        const auto known = mWalkerRadius.find(kind);
        const float drawnFor =
            known != mWalkerRadius.end() ? known->second : prototype->GetCollisionRadius();
        const Vector3 at = FreePointNear(centre, spread, drawnFor);
        walk.unit = mWorld.Spawn(kind, 1, at);
        ASSERT_NE(walk.unit, nullptr) << kind;
        const float radius = walk.unit->GetCollisionRadius();
        mWalkerRadius[kind] = radius;
        if (!IsFree(at, radius, walk.unit))
            walk.unit->SetPosition(FreePointNear(centre, spread, radius, walk.unit));
        walk.id = walk.unit->s.mId;
        walk.topSpeed = walk.unit->GetMaxSpeed();
    }
    // A lost unit is replaced where it was last ordered from.
    void Respawn(Walk& walk) {
        if (!mWorld.Find(walk.id))
            SpawnWalker(walk, Vector2(3072, 3072), 1950.0f);
    }

    void GiveOrder(Walk& walk, const Vector3& goal, float now) {
        StartWatching(walk, goal, now);
        DemoWorld::OrderMove(1, {uint32_t(walk.unit->s.mId)}, goal);
    }
    void StartWatching(Walk& walk, const Vector3& goal, float now) {
        walk.goal = goal;
        walk.orderedAt = now;
        walk.routeLength = -1.0f;
        walk.stillMark = walk.unit->s.mPosition;
        walk.stillSince = now;
        walk.longestStill = 0.0f;
        walk.arrived = false;
    }

    // The route is the one the order's own walk plans: a step taken first (a detour, or a unit
    // stepping off ground it cannot stand on) leads somewhere else, and measured in its place it
    // would make the walk's time look many times too long.
    static const MoveToPosition* WalkTo(const UnitAI& ai, const Vector3& goal) {
        for (const auto& held : ai.GetTasks()) {
            Vector3 target;
            if (held->GetType() == Task::kMoveToPosition && held->GetTargetPosition(target) &&
                DemoWorld::FlatDistance(target, goal) < 1.0f)
                return static_cast<const MoveToPosition*>(held.get());
        }
        return nullptr;
    }
    static void MeasureRoute(Walk& walk, const UnitAI& ai) {
        const MoveToPosition* move = WalkTo(ai, walk.goal);
        if (!move || move->GetRoute().empty())
            return;
        float length = 0.0f;
        Vector3 at = walk.unit->s.mPosition;
        for (const Vector3& point : move->GetRoute()) {
            length += DemoWorld::FlatDistance(at, point);
            at = point;
        }
        walk.routeLength = length;
    }

    // One frame's look at a walk; true while its order is open.
    bool Follow(Walk& walk, float now) {
        walk.unit = mWorld.Find(walk.id);
        if (!walk.unit)
            return false;
        Creature& unit = *walk.unit;
        const auto* ai = dynamic_cast<const UnitAI*>(unit.GetAI());
        if (walk.routeLength < 0.0f && ai)
            MeasureRoute(walk, *ai);
        if (DemoWorld::FlatDistance(unit.s.mPosition, walk.stillMark) > kStillSlack) {
            walk.stillMark = unit.s.mPosition;
            walk.stillSince = now;
        }
        walk.longestStill = std::max(walk.longestStill, now - walk.stillSince);
        const float apart = DemoWorld::FlatDistance(unit.s.mPosition, walk.goal);
        if (apart <= 2.0f * unit.GetCollisionRadius()) {
            walk.arrived = true;
            walk.took = now - walk.orderedAt;
            return false;
        }
        // Open while the order waits or its walk is in the list (detours may lead it); what
        // the unit does once the walk has ended (going home, idling) is its own.
        const bool open = ai && (ai->GetOrderCount() > 0 || WalkTo(*ai, walk.goal));
        if (!open && apart <= walk.crowdReach) {
            walk.arrived = true;
            walk.took = now - walk.orderedAt;
        }
        return open;
    }

    uint32_t mSeed;
    WorldLogCapture mLog;
    EconomyWorld mWorld;
    std::mt19937 mRandom;
    std::vector<std::pair<Vector3, float>> mStanding;
    std::map<std::string, float> mWalkerRadius; // of a kind, once one is made
};

// The world of the first seed, built afresh for each test.
class WalksRoundBuildingsFixture : public ::testing::Test, protected WalksRoundBuildingsWorld {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build()); }
};

} // namespace walks_round_buildings
