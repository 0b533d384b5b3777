// Two wide walkers of one side on each other's line, walking the two ways of it: they meet,
// stop against each other and step round, each arriving about when its route's length at its
// top speed says. Thrown back at each other's speed instead, they met again and again, stood
// pressed and went the long way round. Nearly dead ahead of each other, the one that steps
// round only steps off the other's line: a way round the spot the other held led it back onto
// that line, into the other walking on, and round again.

#include "tests/ai/ControllerTestSupport.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

class FriendsMeetHeadOn : public ControllerTest {
protected:
    // A move order, taken at once: the walker then stays where it arrives.
    void Order(Creature& unit, const Vector3& to) {
        ControllerOf(unit).SetOrder(MakeOrder(order_kind::kMove, to));
        ControllerOf(unit).Update(0.01f);
        ASSERT_TRUE(ControllerOf(unit).HasTasks());
    }
};

TEST_F(FriendsMeetHeadOn, EachArrivesNearItsRoutesTime) {
    constexpr float kRadius = 128.0f; // as wide as the widest walkers
    constexpr float kRoute = 800.0f;  // 8 s at the top speed of 100
    constexpr float kLimit = 16.0f;   // twice that
    constexpr float kStep = 0.05f;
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
    float arrived[kPairs][2] = {};
    for (float t = kStep; t < 3 * kLimit; t += kStep) {
        Step(kStep);
        mObjects.GetCollisionDetector().Update();
        for (size_t k = 0; k < kPairs; ++k)
            for (int i = 0; i < 2; ++i)
                if (arrived[k][i] == 0 && !ControllerOf(*walkers[k][i]).HasTasks())
                    arrived[k][i] = t;
    }
    for (size_t k = 0; k < kPairs; ++k) {
        SCOPED_TRACE(offsets[k]);
        std::printf("lines %.0f apart: arrived after %.2f and %.2f s\n", offsets[k], arrived[k][0],
                    arrived[k][1]);
        for (float time : arrived[k]) {
            EXPECT_GT(time, 0.0f);
            EXPECT_LT(time, kLimit);
        }
    }
}

} // namespace
