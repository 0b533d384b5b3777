// The demo's two squads, hosted headless on the demo map, sent at each other: they fight until
// one side has no fighter left, and the same seed gives the same battle twice. The demo's
// combat values: a four-on-four melee lasts about half a minute, and drifters shooting from
// range beat the slow crawlers.

#include "ai/UnitAI.h"
#include "foundation/Random.h"
#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Army 1's four fighters by its hive and army 2's six before theirs.
constexpr int32_t kFirstSquad[] = {44, 45, 46, 47};
constexpr int32_t kSecondSquad[] = {48, 49, 50, 51, 52, 53};
constexpr float kBattleLimit = 240.0f; // game seconds

struct Battle {
    bool loaded = false;
    float seconds = 0.0f;
    int survivors[2] = {0, 0};
    std::string record; // every fighter's id and hit points at the end, and where it stands
};

template <std::size_t N>
int CountAlive(DemoWorld& world, const int32_t (&squad)[N]) {
    int alive = 0;
    for (int32_t id : squad)
        alive += world.Find(id) != nullptr;
    return alive;
}

// A fighter whose foe is down stands idle, its order done: as a player would, it is sent at the
// nearest foe left. Else a fighter that outlives its foe far from the rest ends the battle idle.
template <std::size_t N, std::size_t M>
void SendIdleFightersOn(DemoWorld& world, int32_t player, const int32_t (&squad)[N],
                        const int32_t (&enemies)[M]) {
    for (int32_t id : squad) {
        Creature* unit = world.Find(id);
        const UnitAI* ai = unit ? UnitAI::ControllerOf(*unit) : nullptr;
        if (!ai || ai->GetCurrentTask())
            continue;
        const Creature* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (int32_t enemyId : enemies) {
            const Creature* enemy = world.Find(enemyId);
            if (!enemy)
                continue;
            const float distance = DemoWorld::FlatDistance(unit->s.mPosition, enemy->s.mPosition);
            if (!nearest || distance < nearestDistance)
                nearest = enemy, nearestDistance = distance;
        }
        if (!nearest)
            return;
        Order order;
        order.mKind = order_kind::kAttack;
        order.mTargetId = nearest->s.mId;
        const uint32_t orderedId = uint32_t(id);
        SetUnitOrder(player, &orderedId, 1, &order);
    }
}

Battle Fight(uint32_t seed) {
    Battle battle;
    DemoWorld world;
    if (!world.Load())
        return battle;
    battle.loaded = true;
    Random::Seed(seed);
    DemoWorld::OrderAttacks(1, kFirstSquad, kSecondSquad);
    DemoWorld::OrderAttacks(2, kSecondSquad, kFirstSquad);
    battle.seconds = world.Run(kBattleLimit, [&] {
        SendIdleFightersOn(world, 1, kFirstSquad, kSecondSquad);
        SendIdleFightersOn(world, 2, kSecondSquad, kFirstSquad);
        return CountAlive(world, kFirstSquad) > 0 && CountAlive(world, kSecondSquad) > 0;
    });
    battle.survivors[0] = CountAlive(world, kFirstSquad);
    battle.survivors[1] = CountAlive(world, kSecondSquad);
    std::ostringstream record;
    for (const auto* squad : {&kFirstSquad[0], &kSecondSquad[0]}) {
        const std::size_t count = squad == kFirstSquad ? 4 : 6;
        for (std::size_t i = 0; i < count; ++i)
            if (const Creature* unit = world.Find(squad[i]))
                record << unit->s.mId << ':' << unit->vs.mCurHitPoints << '@'
                       << int(unit->s.mPosition.x) << ',' << int(unit->s.mPosition.y) << ' ';
    }
    battle.record = record.str();
    return battle;
}

TEST(SquadFightTest, TheDemoSquadsFightToTheEndAndTheSameSeedFightsTheSameBattle) {
    WorldLogCapture log;
    const Battle first = Fight(4646);
    ASSERT_TRUE(first.loaded) << log.GetText();
    EXPECT_LT(first.seconds, kBattleLimit) << "the battle did not end: " << first.record;
    EXPECT_TRUE(first.survivors[0] == 0 || first.survivors[1] == 0) << first.record;
    EXPECT_GT(first.survivors[0] + first.survivors[1], 0) << "someone is left standing";
    const Battle second = Fight(4646);
    EXPECT_EQ(second.seconds, first.seconds);
    EXPECT_EQ(second.record, first.record);
    std::cout << "battle of " << first.seconds << " s, survivors " << first.record << '\n';
}

// Two small squads spawned on open ground `gap` units apart and sent at each other.
struct Skirmish {
    float firstBlow = -1.0f; // game seconds until the first damage
    float end = 0.0f;
    int survivors[2] = {0, 0};
};

Skirmish FightSkirmish(const std::vector<const char*>& first,
                       const std::vector<const char*>& second, float gap, float limit,
                       uint32_t seed = 99) {
    Skirmish result;
    DemoWorld world;
    if (!world.Load())
        return result;
    Random::Seed(seed);
    const Vector3 centre(3000.0f, 1300.0f, 0.0f);
    std::vector<int32_t> sides[2];
    for (int side = 0; side < 2; ++side) {
        const auto& names = side == 0 ? first : second;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const float x = (side == 0 ? -0.5f : 0.5f) * gap;
            const Vector3 at = centre + Vector3(x, (float(i) - 1.5f) * 50.0f, 0.0f);
            Creature* unit = world.Spawn(names[i], side + 1, at);
            if (!unit)
                return result;
            sides[side].push_back(unit->s.mId);
        }
    }
    world.Run(0.2f);
    for (int side = 0; side < 2; ++side)
        for (std::size_t i = 0; i < sides[side].size(); ++i) {
            Order order;
            order.mKind = order_kind::kAttack;
            order.mTargetId = sides[1 - side][i % sides[1 - side].size()];
            const uint32_t id = uint32_t(sides[side][i]);
            SetUnitOrder(side + 1, &id, 1, &order);
        }
    const auto alive = [&](int side) {
        int count = 0;
        for (int32_t id : sides[side])
            count += world.Find(id) != nullptr;
        return count;
    };
    const auto health = [&] {
        int64_t total = 0;
        for (const auto& side : sides)
            for (int32_t id : side)
                if (const Creature* unit = world.Find(id))
                    total += unit->vs.mCurHitPoints;
        return total;
    };
    const int64_t full = health();
    float t = 0.0f;
    result.end = world.Run(limit, [&] {
        t += DemoWorld::kFrameSeconds;
        if (result.firstBlow < 0.0f && health() < full)
            result.firstBlow = t;
        return alive(0) > 0 && alive(1) > 0;
    });
    result.survivors[0] = alive(0);
    result.survivors[1] = alive(1);
    return result;
}

TEST(SquadFightTest, AFourOnFourMeleeLastsAboutHalfAMinute) {
    const Skirmish fight = FightSkirmish({"ABA", "ABA", "ABA", "ABA"},
                                         {"Raider", "Raider", "ABA", "ABA"}, 150.0f, 180.0f);
    ASSERT_GE(fight.firstBlow, 0.0f) << "no blow was struck";
    const float melee = fight.end - fight.firstBlow;
    EXPECT_GT(melee, 15.0f);
    EXPECT_LT(melee, 60.0f);
    EXPECT_TRUE(fight.survivors[0] == 0 || fight.survivors[1] == 0);
    std::cout << "four on four: " << melee << " s of melee\n";
}

// A single early draw can turn this small fight either way, so the claim is over several seeds:
// the drifters win most of them.
TEST(SquadFightTest, MissileUnitsBeatSlowMeleeUnitsAtRange) {
    constexpr uint32_t kSeeds = 8;
    uint32_t won = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const Skirmish fight = FightSkirmish({"BAA", "BAA"}, {"CAA", "CAA"}, 420.0f, 240.0f, seed);
        EXPECT_TRUE(fight.survivors[0] == 0 || fight.survivors[1] == 0) << "seed " << seed;
        won += fight.survivors[1] == 0 && fight.survivors[0] > 0;
        std::cout << "drifters against crawlers, seed " << seed << ": " << fight.end << " s, "
                  << fight.survivors[0] << " drifters and " << fight.survivors[1]
                  << " crawlers left\n";
    }
    EXPECT_GE(won, kSeeds * 5 / 8) << "the slow melee units are shot down in most fights";
}

} // namespace
