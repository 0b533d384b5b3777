// A walker held to a crawl against a unit or a rock ahead of it drives along its side, the way
// its own way leans, while it touches it; one dead ahead, one beside it, a building, a touch of
// a walker at speed or one long over leave it driving to its point.

#include "tests/ai/ControllerTestSupport.h"

#include <iterator>
#include <memory>

namespace {

class SlideTest : public ControllerTest {
protected:
    struct Walker {
        Creature* unit;
        SlaveCreatureAI* ai;
        Vector3 end;
    };
    // A unit on its walk east, just set off, in a row of its own out of the others' way.
    Walker AddWalker(std::size_t row) {
        const Vector3 at(500.0f, 500.0f + 300.0f * float(row), 0.0f);
        Creature* unit = AddCreature(int32_t(2 * row + 1), 1, at);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        const Vector3 end = at + Vector3(600, 0, 0);
        ai.QueueTask(std::make_unique<MoveToPosition>(unit->s.mId, end, true));
        ai.Update(0.01f);
        return {unit, &ai, end};
    }
};

TEST_F(SlideTest, AWalkerHeldAgainstAUnitAheadSlidesAlongItsSide) {
    const struct {
        const char* what;
        uint32_t kind;       // 0: a creature, else the kind bits of a still object
        Vector3 other;       // from the walker; both radius 5, so touching
        float speed;         // the walker's, east
        uint32_t touchedAgo; // ms
        int slides;          // -1 to the right of its way, 1 to the left, 0 on to its point
    } cases[] = {
        {"a unit ahead to the left", 0, {8, 6, 0}, 0.0f, 0, -1},
        {"a unit ahead to the right", 0, {8, -6, 0}, 0.0f, 0, 1},
        {"the walker crawling", 0, {8, 6, 0}, 30.0f, 0, -1},
        {"a unit dead ahead", 0, {10, 0, 0}, 0.0f, 0, 0},
        {"a unit beside", 0, {3, 9.5f, 0}, 0.0f, 0, 0},
        {"the walker at speed", 0, {8, 6, 0}, 90.0f, 0, 0},
        {"a touch long over", 0, {8, 6, 0}, 0.0f, MoveToPosition::kSlideTouchMs + 50, 0},
        {"a rock ahead to the left", type_bits::kScenery, {8, 6, 0}, 0.0f, 0, -1},
        {"a rock ahead to the right, crawling", type_bits::kScenery, {8, -6, 0}, 30.0f, 0, 1},
        {"a building ahead to the left", type_bits::kBuilding, {8, 6, 0}, 0.0f, 0, 0},
        {"a rock dead ahead", type_bits::kScenery, {10, 0, 0}, 0.0f, 0, 0},
        {"a rock beside", type_bits::kScenery, {3, 9.5f, 0}, 0.0f, 0, 0},
        {"a rock passed at speed", type_bits::kScenery, {8, 6, 0}, 90.0f, 0, 0},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const auto [unit, ai, end] = AddWalker(row);
        const Vector3 at = unit->s.mPosition;
        const int32_t otherId = int32_t(2 * row + 2);
        if (c.kind == 0)
            AddCreature(otherId, 1, at + c.other);
        else
            AddThing(otherId, 0, at + c.other, c.kind, false);
        unit->SetVelocity(Vector3(c.speed, 0, 0));
        unit->HandleMessage(MsgCollision, otherId, 0);
        sNow += c.touchedAgo;
        ai->Update(0.01f);
        const Vector3& driven = unit->mDriveToPosition;
        ASSERT_TRUE(unit->mDriveToActive);
        if (c.slides == 0) {
            EXPECT_NEAR(driven.x, end.x, 0.01f);
            EXPECT_NEAR(driven.y, end.y, 0.01f);
            continue;
        }
        // Along the side: ahead, and well off the way, on the side it leans to.
        EXPECT_GT(driven.x, at.x + 50.0f);
        EXPECT_GT((driven.y - at.y) * float(c.slides), 100.0f);
    }
}

TEST_F(SlideTest, AWalkerNoLongerTouchingDrivesToItsPointAgain) {
    const auto [unit, ai, end] = AddWalker(0);
    Creature* other = AddCreature(2, 1, unit->s.mPosition + Vector3(8, 6, 0));
    unit->HandleMessage(MsgCollision, other->s.mId, 0);
    ai->Update(0.01f);
    ASSERT_LT(unit->mDriveToPosition.y, end.y - 100.0f) << "slides first";
    sNow += MoveToPosition::kSlideTouchMs + 50;
    ai->Update(0.01f);
    EXPECT_NEAR(unit->mDriveToPosition.x, end.x, 0.01f);
    EXPECT_NEAR(unit->mDriveToPosition.y, end.y, 0.01f);
}

} // namespace
