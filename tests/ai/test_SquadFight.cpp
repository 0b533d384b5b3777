// The demo's two squads, hosted headless on the demo map, sent at each other: they fight until
// one side has no fighter left, and the same seed gives the same battle twice.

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

template <std::size_t N, std::size_t M>
void SendAt(int32_t player, const int32_t (&squad)[N], const int32_t (&enemies)[M]) {
    for (std::size_t i = 0; i < N; ++i) {
        Order order;
        order.mKind = order_kind::kAttack;
        order.mTargetId = enemies[i % M];
        const uint32_t id = uint32_t(squad[i]);
        SetUnitOrder(player, &id, 1, &order);
    }
}

Battle Fight(uint32_t seed) {
    Battle battle;
    DemoWorld world;
    if (!world.Load())
        return battle;
    battle.loaded = true;
    Random::Seed(seed);
    SendAt(1, kFirstSquad, kSecondSquad);
    SendAt(2, kSecondSquad, kFirstSquad);
    battle.seconds = world.Run(kBattleLimit, [&] {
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
    const Battle first = Fight(1234);
    ASSERT_TRUE(first.loaded) << log.GetText();
    EXPECT_LT(first.seconds, kBattleLimit) << "the battle did not end: " << first.record;
    EXPECT_TRUE(first.survivors[0] == 0 || first.survivors[1] == 0) << first.record;
    EXPECT_GT(first.survivors[0] + first.survivors[1], 0) << "someone is left standing";
    const Battle second = Fight(1234);
    EXPECT_EQ(second.seconds, first.seconds);
    EXPECT_EQ(second.record, first.record);
    std::cout << "battle of " << first.seconds << " s, survivors " << first.record << '\n';
}

} // namespace
