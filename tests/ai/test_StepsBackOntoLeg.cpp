// A walker set off facing away from its first point swings wide of its leg before it heads
// there, and a crowd may carry it off a later leg; where the straight way from there to the
// point crosses a building's ground beside the leg, it is led back onto the leg short of the
// point and keeps to open ground. Where the way on is open it drives on as planned. A unit
// standing on its corner it slides round, and walks on.

#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// The plane, with a building's disc no walker may stand on; its routes turn at a corner, or two.
class PlaneWithACorner : public CountingPlane {
public:
    bool IsOpenFor(const Vector3& point, float radius) const override {
        return !mStands || FlatDistance(point, mCentre) >= mRadius + radius;
    }
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius) const override {
        CountingPlane::FindPath(from, to, path, useSetA, walkerRadius);
        path.assign({mCorner});
        if (mSecondCorner)
            path.push_back(*mSecondCorner);
        path.push_back(to);
        return true;
    }
    bool mStands = true;
    Vector3 mCentre;
    float mRadius = 60.0f;
    Vector3 mCorner;
    std::optional<Vector3> mSecondCorner;
};

class StepsBackOntoLegTest : public ControllerTest {
protected:
    // A unit of a case in a row of its own, on the ground, its corner and building laid there.
    Creature* AddWalker(int32_t id, PlaneWithACorner& ground, bool stands, const Vector3& building,
                        const Vector3& start) {
        const Vector3 row(0, float(id) * 2000.0f, 0);
        ground.mStands = stands;
        ground.mCorner = Vector3(1500, 500, 0) + row;
        ground.mCentre = building + row;
        SetWorldGround(&ground);
        return AddCreature(id, 1, start + row);
    }
    static SlaveCreatureAI& SendTo(Creature& unit, const Vector3& end) {
        SlaveCreatureAI& ai = ControllerOf(unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit.s.mId, end, true));
        ai.Update(0.01f);
        return ai;
    }
    // Whether the walk has a way point more than it planned: one on its leg.
    static bool HasPointAdded(const SlaveCreatureAI& ai, std::size_t planned) {
        return ai.HasTasks() && ai.GetTasks().front()->GetType() == Task::kMoveToPosition &&
               static_cast<const MoveToPosition&>(*ai.GetTasks().front()).GetRoute().size() >
                   planned;
    }
};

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
        PlaneWithACorner ground;
        Creature* unit = AddWalker(id++, ground, c.stands, Vector3(1000, 500 + c.buildingAt, 0),
                                   Vector3(500, 500, 0));
        const Vector3 end = ground.mCorner + Vector3(0, 500, 0);
        // Facing away from its leg, a little to the north: it turns through north, wide.
        unit->SetHeading(std::numbers::pi_v<float> - 0.3f);
        unit->mTurnRate = 1.5f;
        SlaveCreatureAI& ai = SendTo(*unit, end);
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
            ledBack |= HasPointAdded(ai, 2);
        }
        EXPECT_GT(widest, 100.0f) << "the set-off swing the fixture is for";
        EXPECT_FALSE(ai.HasTasks()) << "arrived";
        EXPECT_LT(FlatDistance(unit->s.mPosition, end), 2.0f * unit->GetCollisionRadius());
        EXPECT_EQ(closedFor, 0.0f) << "seconds on the building's ground";
        EXPECT_EQ(ledBack, c.ledBack);
        SetWorldGround(nullptr);
    }
}

TEST_F(StepsBackOntoLegTest, AWideWalkerCarriedOffALaterLegKeepsOffTheBuildingBesideIt) {
    // Past the first corner the walker is carried off its second leg, as a crowd carries it;
    // the straight way from there to the leg's end crosses the building's ground on that side.
    // A narrow walker is left to slide round what it meets, as before.
    const struct {
        const char* what;
        float radius;
        bool stands;
        float buildingAt; // across the second leg: + on the side the walker is carried to
        bool ledBack;
    } cases[] = {
        {"a building on the side it is carried to: led back", 60.0f, true, 200.0f, true},
        {"a building on the other side: drives on", 60.0f, true, -200.0f, false},
        {"no building: drives on", 60.0f, false, 200.0f, false},
        {"a narrow walker: drives on", 5.0f, true, 110.0f, false},
    };
    constexpr float kCarried = 100.0f;
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneWithACorner ground;
        Creature* unit = AddWalker(id++, ground, c.stands, Vector3(1500 + c.buildingAt, 1000, 0),
                                   Vector3(500, 500, 0));
        ground.mSecondCorner = ground.mCorner + Vector3(0, 1000, 0);
        const Vector3 end = ground.mCorner + Vector3(200, 1200, 0);
        unit->s.mCollisionRadius = c.radius;
        unit->SetHeading(0.0f); // facing its first point: no swing
        SlaveCreatureAI& ai = SendTo(*unit, end);
        float closedFor = 0.0f;
        bool carried = false, ledBack = false;
        for (float t = 0.0f; t < 60.0f && ai.HasTasks(); t += 0.05f) {
            Step();
            const Vector3& at = unit->s.mPosition;
            if (!carried && at.y >= ground.mCorner.y + 200.0f) {
                unit->SetPosition(at + Vector3(kCarried, 0, 0));
                carried = true;
            }
            if (!ground.IsOpenFor(unit->s.mPosition, unit->GetCollisionRadius()))
                closedFor += 0.05f;
            ledBack |= HasPointAdded(ai, 3);
        }
        EXPECT_TRUE(carried);
        EXPECT_FALSE(ai.HasTasks()) << "arrived";
        EXPECT_LT(FlatDistance(unit->s.mPosition, end), 2.0f * unit->GetCollisionRadius());
        // The narrow walker's straight way on crosses the building's ground.
        EXPECT_EQ(closedFor == 0.0f, c.radius > 5.0f) << closedFor << " s on the building's ground";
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
