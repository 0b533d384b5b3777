// An idle friend asked aside steps where the walker's way does not lead on: a unit sent onto the
// walk's next leg stands in its way again there. A friend is asked once a leg: on the same leg
// one that did not go is stepped round, but on the next leg it is asked again rather than pushed
// along before the walker.

#include "tests/ai/ControllerTestSupport.h"

#include <vector>

namespace {

// Flat ground whose routes go east to a corner `mCornerEast` beyond the start, then straight on
// to the point asked.
class RoutesByACorner : public PlaneGround {
public:
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool,
                  float) const override {
        path = {from + Vector3(mCornerEast, 0, 0), to};
        return true;
    }
    float mCornerEast = 200.0f;
};

class StepAsideOffTheWayTest : public ControllerTest {
protected:
    StepAsideOffTheWayTest() { SetWorldGround(&mRoutes); }
    // A unit in a row of its own after its first think, and an idle friend just ahead of it to
    // the east, a little north of its line.
    std::pair<Creature*, Creature*> AddUnitAndFriend(int32_t& id, Vector3& at, float friendRadius) {
        at = Vector3(500.0f, float(id) * 600.0f + 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, at);
        ControllerOf(*unit).Update(0.01f);
        Creature* blocker = AddCreature(id++, 1, at + Vector3(5.0f + friendRadius + 1.0f, 2, 0));
        blocker->s.mCollisionRadius = friendRadius;
        return {unit, blocker};
    }
    // The unit sets off to `end` and touches its friend, which holds it long enough to be asked.
    static void WalkHeld(Creature& unit, const GameThing& blocker, const Vector3& end) {
        SlaveCreatureAI& ai = ControllerOf(unit);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit.s.mId, end, true));
        ai.Update(0.01f);
        Touched(unit, blocker);
    }
    static void Touched(Creature& unit, const GameThing& blocker) {
        unit.HandleMessage(MsgCollision, blocker.s.mId, 0);
        sNow += MoveToPosition::kGiveWayMs + 1;
        ControllerOf(unit).Update(0.01f);
    }
    // The friend's work is one step aside.
    static bool IsAskedAside(const SlaveCreatureAI& ai) {
        return ai.GetTasks().size() == 1 &&
               ai.GetTasks().front()->GetType() == Task::kMoveToPosition &&
               !static_cast<const MoveToPosition&>(*ai.GetTasks().front()).UsesPath();
    }
    RoutesByACorner mRoutes;
};

TEST_F(StepAsideOffTheWayTest, AFriendAskedAsideKeepsOffTheLegsTheWalkTakesNext) {
    constexpr float kWide = 40.0f;
    constexpr float kClear = 5.0f + kWide + MoveToPosition::kGiveWayGap;
    constexpr float kPast = 5.0f + kWide + 1.0f + 34.0f; // a corner just past the friend
    const struct {
        const char* what;
        Vector3 end;   // of the walk, off the walker; its route turns kPast east of the walker
        float sideOff; // where the friend steps, north of the walker's line (+) or south (-)
    } cases[] = {
        // The friend leans north of the line, and steps that way unless the walk leads there.
        {"the walk goes straight on", Vector3(1000, 0, 0), kClear},
        {"the walk turns south past it", Vector3(kPast, -400, 0), kClear},
        {"the walk turns north past it", Vector3(kPast, 400, 0), -kClear},
        {"the walk ends north, just past it", Vector3(kPast, 30, 0), -kClear},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        auto [unit, blocker] = AddUnitAndFriend(id, at, kWide);
        mRoutes.mCornerEast = c.end.x;
        WalkHeld(*unit, *blocker, at + c.end);
        SlaveCreatureAI& them = ControllerOf(*blocker);
        ASSERT_TRUE(IsAskedAside(them));
        Vector3 aside;
        them.GetTasks().front()->GetTargetPosition(aside);
        EXPECT_NEAR(aside.y - at.y, c.sideOff, 0.01f);
        EXPECT_NEAR(aside.x, blocker->s.mPosition.x, 0.01f);
    }
}

TEST_F(StepAsideOffTheWayTest, AFriendThatStaysIsAskedAgainOnlyOnTheWalksNextLeg) {
    const struct {
        const char* what;
        bool nextLeg; // the walker has taken its next leg when the friend holds it again
        bool askedAgain;
    } cases[] = {
        {"held again on the same leg", false, false},
        {"held again on the next leg", true, true},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 at;
        auto [unit, blocker] = AddUnitAndFriend(id, at, 5.0f);
        WalkHeld(*unit, *blocker, at + Vector3(mRoutes.mCornerEast, 300, 0));
        SlaveCreatureAI& them = ControllerOf(*blocker);
        ASSERT_TRUE(IsAskedAside(them));
        them.ClearTasks(); // it did not go
        if (c.nextLeg)
            unit->HandleMessage(Actor::kMsgArrived, 0, 0);
        unit->s.mPosition += Vector3(0, 2.0f * MoveToPosition::kBlockSlack, 0); // it walked on
        ControllerOf(*unit).Update(0.01f);
        Touched(*unit, *blocker);
        EXPECT_EQ(IsAskedAside(them), c.askedAgain);
    }
}

} // namespace
