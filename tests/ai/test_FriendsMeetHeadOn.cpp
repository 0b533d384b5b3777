// Two wide walkers of one side on each other's line, walking the two ways of it: they meet,
// stop against each other and step round, each arriving about when its route's length at its
// top speed says. Thrown back at each other's speed instead, they met again and again, stood
// pressed and went the long way round. Nearly dead ahead of each other, the one that steps
// round only steps off the other's line: a way round the spot the other held led it back onto
// that line, into the other walking on, and round again.
// A walker met by two walking the other way, abreast or one behind the other, was carried back
// by the pair: stopped against the first, it took the second's speed at the next contact, and
// the two drove it back by hundreds until their ways parted. The three now pass before they
// touch: the pair parts round the one between them.

#include "tests/ai/ControllerTestSupport.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

class FriendsMeetHeadOn : public ControllerTest {
protected:
    // A move order, taken at once: the walker then stays where it arrives.
    void Order(Creature& unit, const Vector3& to) {
        ControllerOf(unit).SetOrder(MakeOrder(order_kind::kMove, to));
        ControllerOf(unit).Update(0.01f);
        ASSERT_TRUE(ControllerOf(unit).HasTasks());
    }
    // Steps the world until `until`: when each walker's tasks ran out (0: not by then).
    std::vector<float> ArrivalTimes(const std::vector<Creature*>& walkers, float until) {
        std::vector<float> arrived(walkers.size(), 0.0f);
        for (float t = kStep; t < until; t += kStep) {
            Step(kStep);
            mObjects.GetCollisionDetector().Update();
            for (size_t i = 0; i < walkers.size(); ++i)
                if (arrived[i] == 0 && !ControllerOf(*walkers[i]).HasTasks())
                    arrived[i] = t;
        }
        return arrived;
    }

    static constexpr float kStep = 0.05f;
};

TEST_F(FriendsMeetHeadOn, EachArrivesNearItsRoutesTime) {
    constexpr float kRadius = 128.0f; // as wide as the widest walkers
    constexpr float kRoute = 800.0f;  // 8 s at the top speed of 100
    constexpr float kLimit = 16.0f;   // twice that
    // Of the second's line from the first's: 10 leaves the two nearly dead ahead of each other.
    const float offsets[] = {0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    constexpr size_t kPairs = std::size(offsets);
    const int32_t bits = collision_bits::kActiveCollider | collision_bits::kYields;
    Creature* walkers[kPairs][2];
    // Each pair on its own line, far out of the others' way.
    for (size_t k = 0; k < kPairs; ++k) {
        const Vector3 fromA(1000, 1000 + 2000 * float(k), 0);
        const Vector3 fromB = fromA + Vector3(kRoute, offsets[k], 0);
        for (int i = 0; i < 2; ++i) {
            // The second comes from further on, so that it faces the first.
            const Vector3 at = i == 0 ? fromA : fromB + Vector3(100, 0, 0);
            walkers[k][i] = AddCreature(int32_t(2 * k + i + 1), 1, at, bits);
            walkers[k][i]->s.mCollisionRadius = kRadius;
        }
        Order(*walkers[k][1], fromB);
    }
    mObjects.GetCollisionDetector().Rebuild();
    for (float t = 0; t < 3; t += kStep) {
        Step(kStep);
        mObjects.GetCollisionDetector().Update();
    }
    for (size_t k = 0; k < kPairs; ++k) {
        Order(*walkers[k][0], walkers[k][0]->s.mPosition + Vector3(kRoute, 0, 0));
        Order(*walkers[k][1], walkers[k][1]->s.mPosition - Vector3(kRoute, 0, 0));
    }
    const std::vector<float> arrived = ArrivalTimes(
        std::vector<Creature*>(&walkers[0][0], &walkers[0][0] + 2 * kPairs), 3 * kLimit);
    for (size_t k = 0; k < kPairs; ++k) {
        SCOPED_TRACE(offsets[k]);
        std::printf("lines %.0f apart: arrived after %.2f and %.2f s\n", offsets[k], arrived[2 * k],
                    arrived[2 * k + 1]);
        for (int i = 0; i < 2; ++i) {
            EXPECT_GT(arrived[2 * k + i], 0.0f);
            EXPECT_LT(arrived[2 * k + i], kLimit);
        }
    }
}

TEST_F(FriendsMeetHeadOn, OneMetByTwoArrivesNearItsRoutesTime) {
    constexpr float kRadius = 128.0f;
    constexpr float kRoute = 800.0f; // 8 s at the top speed of 100
    constexpr float kLimit = 16.0f;  // twice that
    const int32_t bits = collision_bits::kActiveCollider | collision_bits::kYields;
    // How the two come (abreast, or one behind the other), where the lone walker's line lies off
    // the middle of theirs, and whether it is the earliest of the three (by the rule of two as
    // wide, held by one of them it never gives way).
    const struct {
        bool abreast;
        float off;
        bool loneFirst;
    } cases[] = {{true, 0.0f, false},  {true, 30.0f, false},  {true, 60.0f, false},
                 {true, 0.0f, true},   {true, 30.0f, true},   {true, 60.0f, true},
                 {false, 0.0f, false}, {false, 30.0f, false}, {false, 60.0f, false},
                 {false, 0.0f, true},  {false, 30.0f, true},  {false, 60.0f, true}};
    constexpr size_t kCases = std::size(cases);
    // The lone walker first, then the two.
    Creature* walkers[kCases][3];
    for (size_t k = 0; k < kCases; ++k) {
        const Vector3 lone(1000, 1000 + 3000 * float(k), 0);
        const Vector3 two = lone + Vector3(kRoute + 100, -cases[k].off, 0);
        const Vector3 apart =
            cases[k].abreast ? Vector3(0, kRadius + 2, 0) : Vector3(kRadius + 2, 0, 0);
        const int32_t first = int32_t(3 * k + 1);
        const int32_t ids[] = {cases[k].loneFirst ? first : first + 2,
                               cases[k].loneFirst ? first + 1 : first,
                               cases[k].loneFirst ? first + 2 : first + 1};
        const Vector3 at[] = {lone, two + apart, two - apart};
        for (int i = 0; i < 3; ++i) {
            walkers[k][i] = AddCreature(ids[i], 1, at[i], bits);
            walkers[k][i]->s.mCollisionRadius = kRadius;
            // As the widest walkers are: heavy, slow to turn and to gather speed.
            walkers[k][i]->ms.mAcceleration = 250.0f;
            walkers[k][i]->ms.mLateralGrip = 2.0f;
            walkers[k][i]->ms.mMass = 3.0f;
            walkers[k][i]->mTurnRate = 3.0f;
        }
    }
    mObjects.GetCollisionDetector().Rebuild();
    for (size_t k = 0; k < kCases; ++k)
        for (int i = 0; i < 3; ++i)
            Order(*walkers[k][i],
                  walkers[k][i]->s.mPosition + Vector3(i == 0 ? kRoute : -kRoute, 0, 0));
    const std::vector<float> arrived = ArrivalTimes(
        std::vector<Creature*>(&walkers[0][0], &walkers[0][0] + 3 * kCases), 3 * kLimit);
    for (size_t k = 0; k < kCases; ++k) {
        SCOPED_TRACE(k);
        std::printf("two %s, %.0f off their middle, lone walker %s: arrived after %.2f, %.2f and "
                    "%.2f s\n",
                    cases[k].abreast ? "abreast" : "in file", cases[k].off,
                    cases[k].loneFirst ? "first" : "last", arrived[3 * k], arrived[3 * k + 1],
                    arrived[3 * k + 2]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(arrived[3 * k + i], 0.0f);
            EXPECT_LT(arrived[3 * k + i], kLimit);
        }
    }
}

} // namespace
