// A walker set off facing away from its first point swings wide of its leg before it heads
// there; where the straight way from there to the point crosses a building's ground beside
// the leg, it is led back onto the leg short of the point and keeps to open ground. Where the
// way on is open it drives on as planned. A unit standing on its corner it slides round, and
// walks on.

#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The plane, with a building's disc no walker may stand on; its routes turn at a corner.
class PlaneWithACorner : public CountingPlane {
public:
    bool IsOpenFor(const Vector3& point, float radius) const override {
        return !mStands || FlatDistance(point, mCentre) >= mRadius + radius;
    }
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius) const override {
        CountingPlane::FindPath(from, to, path, useSetA, walkerRadius);
        path.assign({mCorner, to});
        return true;
    }
    bool mStands = true;
    Vector3 mCentre;
    float mRadius = 60.0f;
    Vector3 mCorner;
};

class StepsBackOntoLegTest : public ControllerTest {};

TEST_F(StepsBackOntoLegTest, AWalkerSwungOffItsLegKeepsOffTheBuildingBesideIt) {
    const struct {
        const char* what;
        bool stands;      // the building
        float buildingAt; // across the leg: + on the side the walker swings to
        bool ledBack;     // a way point added on the leg
    } cases[] = {
        {"a building on the side it swings to: led back", true, 110.0f, true},
        {"a building on the other side: drives on", true, -110.0f, false},
        {"no building: drives on", false, 110.0f, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 row(0, float(id) * 2000.0f, 0);
        const Vector3 start = Vector3(500, 500, 0) + row, end = Vector3(1500, 1000, 0) + row;
        PlaneWithACorner ground;
        ground.mStands = c.stands;
        ground.mCorner = Vector3(1500, 500, 0) + row;
        ground.mCentre = Vector3(1000, 500 + c.buildingAt, 0) + row;
        SetWorldGround(&ground);
        Creature* unit = AddCreature(id++, 1, start);
        // Facing away from its leg, a little to the north: it turns through north, wide.
        unit->SetHeading(std::numbers::pi_v<float> - 0.3f);
        unit->mTurnRate = 1.5f;
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        ai.Update(0.01f);
        const auto& walk = static_cast<const MoveToPosition&>(*ai.GetTasks().front());
        ASSERT_EQ(walk.GetRoute().size(), 2u);
        float widest = 0.0f, closedFor = 0.0f;
        bool ledBack = false;
        for (float t = 0.0f; t < 40.0f && ai.HasTasks(); t += 0.05f) {
            Step();
            const Vector3& at = unit->s.mPosition;
            if (at.x < ground.mCorner.x)
                widest = std::max(widest, std::abs(at.y - ground.mCorner.y));
            if (!ground.IsOpenFor(at, unit->GetCollisionRadius()))
                closedFor += 0.05f;
            if (ai.HasTasks() && ai.GetTasks().front()->GetType() == Task::kMoveToPosition)
                ledBack |=
                    static_cast<const MoveToPosition&>(*ai.GetTasks().front()).GetRoute().size() >
                    2;
        }
        EXPECT_GT(widest, 100.0f) << "the set-off swing the fixture is for";
        EXPECT_FALSE(ai.HasTasks()) << "arrived";
        EXPECT_LT(FlatDistance(unit->s.mPosition, end), 2.0f * unit->GetCollisionRadius());
        EXPECT_EQ(closedFor, 0.0f) << "seconds on the building's ground";
        EXPECT_EQ(ledBack, c.ledBack);
        SetWorldGround(nullptr);
    }
}

TEST_F(StepsBackOntoLegTest, AWalkerSlidRoundAUnitOnItsCornerWalksOn) {
    // Its first leg runs east to a corner, the next north, and a busy unit stands on the corner:
    // the walker cannot reach the corner. Slid round the unit it walks on to the next point;
    // driven back to the corner each time a slide ends, it would swing to and fro round the
    // unit, moving too much to count as held and step round it.
    const struct {
        const char* what;
        bool stands;  // the busy unit
        float across; // its centre off the leg, + to the north
    } cases[] = {
        {"no unit", false, 0.0f},
        {"a unit on the corner, south of the leg", true, -12.0f},
        {"a unit on the corner, north of the leg", true, 12.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        PlaneWithACorner ground;
        ground.mStands = false;
        ground.mCorner = Vector3(1100, 500 + 2000 * float(i), 0);
        SetWorldGround(&ground);
        const Vector3 end = ground.mCorner + Vector3(0, 400, 0);
        Creature* unit = AddCreature(int32_t(2 * i + 1), 1, ground.mCorner - Vector3(600, 0, 0));
        unit->SetHeading(0.0f);
        Creature* busy = nullptr;
        if (c.stands) {
            busy = AddCreature(int32_t(2 * i + 2), 1, ground.mCorner + Vector3(0, c.across, 0));
            busy->s.mCollisionRadius = 40.0f;
            ControllerOf(*busy).QueueTask(std::make_unique<StandBusy>(busy->s.mId));
        }
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        ai.Update(0.01f);
        float took = 0.0f;
        for (; took < 60.0f && ai.HasTasks(); took += 0.05f) {
            Step();
            if (!busy)
                continue;
            // The fixture's collisions: the walker kept off the busy unit's body, its speed into
            // the body lost, and told of the contact.
            const Vector3 from = busy->s.mPosition, at = unit->s.mPosition;
            const float apart = FlatDistance(at, from), touching = 45.0f;
            if (apart >= touching)
                continue;
            const Vector3 out = (at - from) * (1.0f / apart);
            unit->SetPosition(from + out * touching);
            const Vector3 v = *unit->GetVelocity();
            const float into = v.x * out.x + v.y * out.y;
            if (into < 0.0f)
                unit->SetVelocity(v - out * into);
            unit->HandleMessage(MsgCollision, busy->s.mId, 0);
        }
        EXPECT_FALSE(ai.HasTasks()) << "arrived";
        // The route is 1000 long at the walker's top speed of 100: 10 s, and a little more
        // round the unit.
        EXPECT_LT(took, 15.0f);
        SetWorldGround(nullptr);
    }
}

} // namespace
