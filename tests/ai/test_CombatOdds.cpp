// The judgement of a fight: combat odds, route lengths, the melee approach and firing points.

#include "foundation/Random.h"
#include "tests/ai/CombatTaskSupport.h"

#include <cmath>

namespace {

// Checks the functions that judge a fight by calling them directly on fighters with hand-set
// damage, rate, resistance and shots. No task runs here and no time passes. The distance and
// firing point tests steer the route finder through mRoutes, whose detour function or no-route
// flag decides how long a way is, so the order in which a test sets them matters. Choosing a
// firing point also draws on the global random generator, which is seeded before the draws that
// count.
class CombatOddsTest : public CombatTaskTest {};

TEST_F(CombatOddsTest, OddsOfMeleeAndMissiles) {
    AddShotTemplate("Bolt", 40);
    AddShotTemplate("Spit", 20, 11);
    AddShotTemplate("Dud", 0);
    struct Side {
        int32_t damage; // both attacks, min = max
        float rate;
        uint8_t resistance; // every type
        const char* shot;
    };
    struct Case {
        const char* what;
        Side attacker, defender;
        float missile, melee;
    };
    // In both columns 0.5 is an even fight, and 0 one the attacker should avoid. Melee goes no
    // higher than 1 in these rows, while missile odds jump to 1e10 when only the attacker can
    // shoot. For the armour row, 153 of 255 lets 0.6 through, so the attacker's 10 lands as 6
    // against the 10 that come back, and the odds fall from 0.5 to 0.1667.
    const Case cases[] = {
        {"even melee, no shots", {10, 1.0f, 255, ""}, {10, 1.0f, 255, ""}, 0.5f, 0.5f},
        {"twice as strong", {20, 1.0f, 255, ""}, {10, 1.0f, 255, ""}, 0.5f, 1.0f},
        {"half as strong", {10, 1.0f, 255, ""}, {20, 1.0f, 255, ""}, 0.5f, 0.0f},
        {"rate counts", {10, 1.5f, 255, ""}, {10, 1.0f, 255, ""}, 0.5f, 1.0f},
        {"no melee at all: divisor 0", {0, 1.0f, 255, ""}, {0, 1.0f, 255, ""}, 0.5f, 1.0f},
        {"armour of the defender", {10, 1.0f, 255, ""}, {10, 1.0f, 153, ""}, 0.5f, 0.1666667f},
        {"only the attacker shoots", {10, 1.0f, 255, "Bolt"}, {10, 1.0f, 255, ""}, 1e10f, 0.5f},
        {"only the defender shoots", {10, 1.0f, 255, ""}, {10, 1.0f, 255, "Bolt"}, 0.0f, 0.5f},
        {"both shoot, 40 against 20", {10, 1.0f, 255, "Bolt"}, {10, 1.0f, 255, "Spit"}, 1.0f, 0.5f},
        {"both shoot, 20 against 40", {10, 1.0f, 255, "Spit"}, {10, 1.0f, 255, "Bolt"}, 0.0f, 0.5f},
        {"a shot of no damage answers: divisor 0",
         {10, 1.0f, 255, "Bolt"},
         {10, 1.0f, 255, "Dud"},
         1.0f,
         0.5f},
        {"a missing template counts as none",
         {10, 1.0f, 255, "Gone"},
         {10, 1.0f, 255, ""},
         0.5f,
         0.5f},
    };
    // The first id matters: the wall check after the loop looks up the first case's attacker as
    // 10.
    int32_t id = 10;
    for (const Case& c : cases) {
        const auto make = [&](const Side& side, int32_t player) {
            FighterSpec spec;
            spec.minDamage[0] = spec.maxDamage[0] = spec.minDamage[1] = spec.maxDamage[1] =
                side.damage;
            spec.attackRate[0] = spec.attackRate[1] = side.rate;
            spec.projectile = side.shot;
            const int32_t next = id++;
            Creature* creature =
                AddFighter(next, player, Vector3(float(next) * 100.0f, 0, 0), spec);
            creature->vs.mResistance.fill(side.resistance);
            return creature;
        };
        Creature* attacker = make(c.attacker, 1);
        Creature* defender = make(c.defender, 2);
        const FightOdds odds = CombatOdds(*attacker, *defender);
        EXPECT_FLOAT_EQ(odds.missile, c.missile) << c.what;
        EXPECT_NEAR(odds.melee, c.melee, 1e-5f) << c.what;
    }
    // A target that is not a creature has no fight to weigh, and both odds come out as 1.
    VObject* wall = AddThing(99, 2, Vector3(0, 500, 0), 0);
    const FightOdds odds = CombatOdds(*static_cast<Creature*>(mObjects.Find(10)), *wall);
    EXPECT_EQ(odds.missile, 1.0f);
    EXPECT_EQ(odds.melee, 1.0f);
}

// 51 of 255 is 0.2 for types 0 and 10, which have their own entry. Types 11 and -1 fall outside on
// either side and get the fixed 0.9, whatever the creature's resistances hold.
TEST_F(CombatOddsTest, ResistanceOfATypeWithoutItsOwnPassesTheMost) {
    Creature* c = AddFighter(1, 1, Vector3::Zero());
    c->vs.mResistance.fill(51);
    EXPECT_FLOAT_EQ(ResistanceFactor(*c, 0), 0.2f);
    EXPECT_FLOAT_EQ(ResistanceFactor(*c, 10), 0.2f);
    EXPECT_FLOAT_EQ(ResistanceFactor(*c, 11), 0.9f);
    EXPECT_FLOAT_EQ(ResistanceFactor(*c, -1), 0.9f);
}

TEST_F(CombatOddsTest, PathDistanceFollowsTheRoute) {
    EXPECT_FLOAT_EQ(PathDistance(Vector3(0, 0, 0), Vector3(30, 40, 0)), 50.0f);
    mRoutes.mDetour = [](const Vector3&, const Vector3& to, std::vector<Vector3>& path) {
        path = {Vector3(0, 40, 0), to};
        return true;
    };
    // The route leaves out the starting point, so its first leg must be counted from there: 40 up
    // and 30 across make 70.
    EXPECT_FLOAT_EQ(PathDistance(Vector3(0, 0, 0), Vector3(30, 40, 0)), 70.0f);
    // The detour is still set, so this also shows that having no route wins over it.
    mRoutes.mNoRoute = true;
    EXPECT_EQ(PathDistance(Vector3(0, 0, 0), Vector3(30, 40, 0)), kNoRoute);
}

TEST_F(CombatOddsTest, MeleeApproachStaysInsideTheReach) {
    FighterSpec small;
    small.radius = 0.5f;
    Creature* unit = AddFighter(1, 1, Vector3::Zero());   // radius 8
    Creature* target = AddFighter(2, 2, Vector3::Zero()); // reach 10 + 8 = 18
    // The root of 324 - 4 is about 17.89, just inside the reach of 18, so a unit that stops there
    // can strike.
    EXPECT_FLOAT_EQ(MeleeApproachDistance(*unit, *target), std::sqrt(18.0f * 18.0f - 4.0f));
    Creature* tiny = AddFighter(3, 1, Vector3::Zero(), small);
    Creature* mote = AddFighter(4, 2, Vector3::Zero(), small); // reach 1.125: squared below 4
    // 1.125 squared is about 1.27, and taking 4 from it would leave a negative number under the
    // root; the distance falls back to 10.
    EXPECT_FLOAT_EQ(MeleeApproachDistance(*tiny, *mote), 10.0f);
}

TEST_F(CombatOddsTest, FiringPointsBesideTheTargetOrBeyondIt) {
    const Vector3 target(100, 0, 0), unit(0, 0, 0);
    EXPECT_EQ(ChooseFiringPoint(target, unit, 50.0f), target) << "out of range: walk at it";
    // Makes the draw repeatable. Which side it picks is left open, hence the absolute value of y
    // below.
    Random::Seed(3);
    const Vector3 open = ChooseFiringPoint(target, unit, 200.0f);
    EXPECT_FLOAT_EQ(open.x, 100.0f);
    EXPECT_FLOAT_EQ(std::fabs(open.y), 50.0f) << "beside the target, half the distance away";

    // Every route is long: both sides fail and the shooter goes beyond the target.
    mRoutes.mDetour = [](const Vector3& from, const Vector3& to, std::vector<Vector3>& path) {
        path = {from + Vector3(0, 1000, 0), to};
        return true;
    };
    EXPECT_EQ(ChooseFiringPoint(target, unit, 200.0f), Vector3(130, 0, 0));
    // The side at -y is reachable only at a cost between three and five times: it is taken
    // when it is the second candidate, and passed over when it is the first.
    mRoutes.mDetour = [](const Vector3& from, const Vector3& to, std::vector<Vector3>& path) {
        // The route starts at the candidate point, so from.y tells the sides apart. From (100,
        // -50) the way is 70 + 120 = 190 against a straight 50, or 3.8 times; from (100, 50) it is
        // 1000 + 950, or 39 times, too long for either limit.
        const float extra = from.y > 0.0f ? 1000.0f : 70.0f;
        path = {from + Vector3(0, -extra, 0), to};
        return true;
    };
    int taken = 0;
    for (uint32_t seed = 1; seed < 9; ++seed) {
        Random::Seed(seed);
        // Peeks at the first draw and then seeds again, so that ChooseFiringPoint draws the same
        // value. This holds only while the side is the first thing it draws.
        const bool minusYFirst = Random::Bool(); // the side the choice draws first
        Random::Seed(seed);
        const Vector3 point = ChooseFiringPoint(target, unit, 200.0f);
        // With -y first, 3.8 is over the stricter limit of three and the other side fails too,
        // which leaves the point beyond the target. With -y second, the limit is five and (100,
        // -50) is taken.
        EXPECT_EQ(point, minusYFirst ? Vector3(130, 0, 0) : Vector3(100, -50, 0)) << seed;
        taken += !minusYFirst;
    }
    // Makes sure that at least one of the eight seeds led to the case where the side is taken.
    EXPECT_GT(taken, 0);
}

} // namespace
