// Formation places as the interface lays them when a group of ten is sent across the demo's
// map: every building standing and four sites in the road between the bases, each order to a
// seeded random free point round one of the two bases, ten units of the walkers' mixed widths,
// the block of rows facing from the other base. The ground is asked as the interface asks it.
// Per-order times are gathered and their median, 99th percentile and worst reported as
// counters (microseconds), with the dearest order's median over the rounds, the median of the
// thread's own processor time (which leaves out a core taken by others), how many places moved
// off closed ground or out of a pocket and a sum of the places' coordinates, the same for the
// same places.
// Run from the build folder, which holds the game folder.

#include "ui/Formation.h"
#include "bench/ThreadTime.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kOrders = 400;
constexpr int kGroupSize = 10;
constexpr float kMapSize = 6144.0f;
constexpr float kBaseSpread = 250.0f;
const Vector3 kBases[] = {{1650, 1450, 0}, {4400, 1450, 0}};
constexpr const char* kWalkers[] = {"AAA", "ABA", "BAA", "CAA", "Raider"};

bool IsOpen(const Vector3& at, float radius) {
    return at.x >= radius && at.y >= radius && at.x <= kMapSize - radius &&
           at.y <= kMapSize - radius && GetWorldGround().IsOpenFor(at, radius);
}

struct GroupOrder {
    std::vector<float> radii;
    float yaw = 0.0f;
    Vector3 target;
};

struct FormationWorld {
    FormationWorld() {
        world = std::make_unique<EconomyWorld>();
        if (!world->Load())
            return;
        world->SetPeace(true);
        Random::Seed(4646);
        ObjectDatabase& objects = world->GetObjects();
        const struct {
            const char* name;
            Vector3 at;
        } sites[] = {{"GreenStorage", {2350, 1450, 0}},
                     {"GCritBld", {2900, 1440, 0}},
                     {"HiveBld1", {3350, 1420, 0}},
                     {"GreenStorage", {3800, 1480, 0}}};
        for (const auto& site : sites)
            SpawnObjectForArmy(1, objects.FindTemplate(String(site.name)), &site.at, false);
        world->Run(0.2f);
        // A unit takes its width from its model once made, well over its template's for the
        // big kinds: one of each is made to learn it, and goes again.
        std::vector<float> widths;
        for (const char* name : kWalkers) {
            const GameThing* kind = objects.FindTemplate(String(name));
            GameThing* made = kind ? SpawnObjectForArmy(1, kind, &kBases[0], false) : nullptr;
            if (!made)
                continue;
            widths.push_back(made->GetCollisionRadius());
            objects.MarkForRemoval(made);
        }
        objects.PurgeRemoved(true);
        if (widths.empty())
            return;
        std::mt19937 random(4646);
        std::uniform_real_distribution<float> offset(-kBaseSpread, kBaseSpread);
        while (orders.size() < kOrders) {
            const size_t base = orders.size() % 2;
            GroupOrder order;
            order.target = kBases[base] + Vector3(offset(random), offset(random), 0.0f);
            if (!IsOpen(order.target, 40.0f))
                continue;
            const Vector3& from = kBases[1 - base];
            order.yaw = std::atan2(order.target.y - from.y, order.target.x - from.x);
            for (int k = 0; k < kGroupSize; ++k)
                order.radii.push_back(widths[random() % widths.size()]);
            orders.push_back(order);
        }
        ok = true;
    }
    std::unique_ptr<EconomyWorld> world;
    std::vector<GroupOrder> orders;
    bool ok = false;
};

FormationWorld& TheWorld() {
    static FormationWorld world;
    return world;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

void GroupOfTenPlacedRoundBases(benchmark::State& state) {
    FormationWorld& formations = TheWorld();
    if (!formations.ok) {
        state.SkipWithError("the demo did not load: run from the build folder");
        return;
    }
    // Per order, its time in every round: the dearest order is the one whose median is worst,
    // so that a round in which something else held the core does not make it.
    std::vector<std::vector<double>> micros(formations.orders.size());
    std::vector<double> ownMicros; // the thread's own processor time
    int64_t moved = 0;
    double checksum = 0.0; // the same places give the same sum
    for (auto _ : state) {
        for (size_t k = 0; k < formations.orders.size(); ++k) {
            const GroupOrder& order = formations.orders[k];
            const double ownStart = ThreadMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            const std::vector<Vector3> places = PlaceFormationOnGround(
                kFormationSquare, order.radii, order.yaw, order.target, IsOpen);
            const auto end = std::chrono::steady_clock::now();
            ownMicros.push_back(1e3 * (ThreadMilliseconds() - ownStart));
            micros[k].push_back(std::chrono::duration<double, std::micro>(end - start).count());
            const std::vector<Vector3> laid =
                LayOutFormation(kFormationSquare, order.radii, order.yaw);
            for (size_t i = 0; i < places.size(); ++i) {
                moved += (places[i] - (order.target + laid[i])).Length() > 0.5f ? 1 : 0;
                checksum += std::round(places[i].x) + 3.0 * std::round(places[i].y);
            }
        }
    }
    std::vector<double> all, perOrder;
    for (const std::vector<double>& times : micros) {
        all.insert(all.end(), times.begin(), times.end());
        perOrder.push_back(Median(times));
    }
    std::sort(all.begin(), all.end());
    state.counters["median_us"] = all[all.size() / 2];
    state.counters["p99_us"] = all[all.size() * 99 / 100];
    state.counters["worst_us"] = all.back();
    state.counters["worst_order_us"] = *std::max_element(perOrder.begin(), perOrder.end());
    state.counters["own_median_us"] = Median(ownMicros);
    state.counters["moved_per_order"] = double(moved) / double(all.size());
    state.counters["places_checksum"] = std::fmod(checksum / double(state.iterations()), 1e5);
    state.SetItemsProcessed(int64_t(all.size()));
}
BENCHMARK(GroupOfTenPlacedRoundBases)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
