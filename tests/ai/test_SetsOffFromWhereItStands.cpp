// A unit ordered off a walk onto another still carries the speed of the first. Carried away
// from its new way, it turns toward it where it stands and sets off from there; it does not
// sweep round at that speed, wide of its way, onto whatever stands beside it. A walk no order
// gave, as a chase's, keeps its pace.

#include "ai/MoveToPosition.h"
#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// A walker whose top speed turns it on a circle many times wider than itself.
constexpr float kTopSpeed = 160.0f, kTurnRate = 2.0f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kAnyWidth = std::numeric_limits<float>::infinity();

// How far the point lies off the way from `from` to `to`: off the segment, from its ends.
float OffTheWay(const Vector3& point, const Vector3& from, const Vector3& to) {
    const float wx = to.x - from.x, wy = to.y - from.y;
    const float length2 = wx * wx + wy * wy;
    float along = ((point.x - from.x) * wx + (point.y - from.y) * wy) / length2;
    along = std::clamp(along, 0.0f, 1.0f);
    return FlatDistance(point, Vector3(from.x + wx * along, from.y + wy * along, 0.0f));
}

class SetsOffFromWhereItStandsTest : public ControllerTest {};

TEST_F(SetsOffFromWhereItStandsTest, AUnitOrderedOffAWalkSetsOffAlongItsNewWay) {
    const struct {
        const char* what;
        bool walking;  // at speed along its first walk as the order comes, or standing
        bool ordered;  // the new walk a move order's, or one a chase or a walk home starts
        float bearing; // of the new goal from where it is ordered, radians off the first walk
        bool turns;    // stands turning toward its way before it drives
        float widest;  // the farthest it may stray off its new way
    } cases[] = {
        {"walking, sent back the way it came", true, true, 0.9f * kPi, true, 40.0f},
        {"walking, sent across its way and back", true, true, 0.6f * kPi, true, 40.0f},
        {"walking, sent on ahead and aside: it turns as it drives", true, true, 0.3f * kPi, false,
         80.0f},
        // Its drive gathers speed as it turns, and swings as wide as it always has.
        {"standing, facing away: it sets off turning", false, true, 0.9f * kPi, false, kAnyWidth},
        // A chase keeps its pace: it swings round after its quarry rather than stand.
        {"walking, led back by a walk no order gave", true, false, 0.9f * kPi, false, kAnyWidth},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountingPlane ground;
        SetWorldGround(&ground);
        const Vector3 start(500, float(id) * 3000.0f, 0);
        Creature* unit = AddCreature(id++, 1, start);
        unit->ms.mMaxSpeed = kTopSpeed;
        unit->mTurnRate = kTurnRate;
        unit->SetHeading(0.0f);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.SetOrder(MakeOrder(order_kind::kMove, start + Vector3(3000, 0, 0)));
        ai.Update(0.01f);
        Run(c.walking ? 3.0f : 0.0f);
        const Vector3 from = unit->s.mPosition;
        ASSERT_GT(unit->GetVelocity()->Length(), c.walking ? 0.9f * kTopSpeed : -1.0f);
        const Vector3 goal = from + Vector3(std::cos(c.bearing), std::sin(c.bearing), 0) * 800.0f;
        if (c.ordered) {
            ai.SetOrder(MakeOrder(order_kind::kMove, goal));
        } else {
            ai.DropEverything();
            ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, goal, true));
        }
        ai.Update(0.01f);
        float widest = 0.0f, took = 0.0f;
        bool turned = false;
        for (; took < 20.0f && ai.HasTasks(); took += 0.05f) {
            Step();
            widest = std::max(widest, OffTheWay(unit->s.mPosition, from, goal));
            turned |= unit->mTurnToActive && !unit->mDriveToActive;
        }
        EXPECT_EQ(turned, c.turns);
        EXPECT_FALSE(ai.HasTasks()) << "arrived";
        EXPECT_LT(FlatDistance(unit->s.mPosition, goal), 2.0f * unit->GetCollisionRadius());
        EXPECT_LT(widest, c.widest) << "off its way";
        // The way at its top speed, and the time a half turn takes.
        EXPECT_LT(took, 800.0f / kTopSpeed + kPi / kTurnRate + 1.0f);
        SetWorldGround(nullptr);
    }
}

} // namespace
