// A walker held to a crawl against a unit or a rock ahead of it drives along its side, the way
// its own way leans, while it touches it; one dead ahead, one beside it, a building, a touch of
// a walker at speed or one long over leave it driving to its point. Round a unit it keeps off
// scenery: it goes round the unit's other side, or walled in both ways, on to its point. No
// slide leads onto the map's closed ground.

#include "tests/ai/ControllerTestSupport.h"

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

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
    // A walker of row `row` at the given speed east, touched just now by a unit (kind 0) or a
    // still object of those kind bits, placed at `other` from it.
    Walker Touching(std::size_t row, const Vector3& other, uint32_t kind, float speed) {
        const Walker walker = AddWalker(row);
        const Vector3 at = walker.unit->s.mPosition;
        const int32_t otherId = int32_t(2 * row + 2);
        if (kind == 0)
            AddCreature(otherId, 1, at + other);
        else
            AddThing(otherId, 0, at + other, kind, false);
        walker.unit->SetVelocity(Vector3(speed, 0, 0));
        walker.unit->HandleMessage(MsgCollision, otherId, 0);
        return walker;
    }
    // Whether the walker is to drive on to its point (slides 0), checked that it does.
    static bool DrivesOnAsItShould(const Walker& walker, int slides) {
        EXPECT_TRUE(walker.unit->mDriveToActive);
        if (slides != 0)
            return false;
        EXPECT_NEAR(walker.unit->mDriveToPosition.x, walker.end.x, 0.01f);
        EXPECT_NEAR(walker.unit->mDriveToPosition.y, walker.end.y, 0.01f);
        return true;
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
        const Walker walker = Touching(row, c.other, c.kind, c.speed);
        const Vector3 at = walker.unit->s.mPosition;
        sNow += c.touchedAgo;
        walker.ai->Update(0.01f);
        if (DrivesOnAsItShould(walker, c.slides))
            continue;
        const Vector3& driven = walker.unit->mDriveToPosition;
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

TEST_F(SlideTest, AWalkerSlidesRoundAUnitByASideClearOfScenery) {
    // The unit ahead to the left: the walker's way leans right of it.
    const Vector3 unitAhead(8, 6, 0);
    const Vector3 rockRight(8, -16, 0), rockLeft(-8, 16, 0); // where either slide leads
    const struct {
        const char* what;
        std::vector<Vector3> rocks; // from the walker
        int slides;                 // -1 to the right of its way, 1 to the left, 0 on to its point
    } cases[] = {
        {"no rock", {}, -1},
        {"a rock where it leans", {rockRight}, 1},
        {"a rock on the other side", {rockLeft}, -1},
        {"rocks both ways", {rockRight, rockLeft}, 0},
    };
    int32_t nextId = 100;
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const Walker walker = Touching(row, unitAhead, 0, 0.0f);
        const Vector3 at = walker.unit->s.mPosition;
        for (const Vector3& rock : c.rocks)
            AddThing(nextId++, 0, at + rock, type_bits::kScenery, false);
        walker.ai->Update(0.01f);
        if (DrivesOnAsItShould(walker, c.slides))
            continue;
        const Vector3& driven = walker.unit->mDriveToPosition;
        EXPECT_GT((driven.y - at.y) * float(c.slides), 100.0f);
    }
}

// Flat ground closed in bands of y: the map's cliffs and deep water, where routes never lead.
class BandedGround : public PlaneGround {
public:
    bool IsPassable(const Vector3& point, float) const override {
        for (const auto& [from, to] : mClosed)
            if (point.y >= from && point.y <= to)
                return false;
        return true;
    }
    std::vector<std::pair<float, float>> mClosed;
};

TEST_F(SlideTest, AWalkerNeverSlidesOntoClosedGround) {
    BandedGround ground;
    SetWorldGround(&ground);
    const Vector3 ahead(8, 6, 0); // to the left: the way leans right of it
    const struct {
        const char* what;
        uint32_t kind;                // 0: a creature, else the kind bits of a still object
        bool closedRight, closedLeft; // a band from 5 to 40 off the walker's line
        int slides; // -1 to the right of its way, 1 to the left, 0 on to its point
    } cases[] = {
        {"a unit, open ground", 0, false, false, -1},
        {"a unit, closed where it leans", 0, true, false, 1},
        {"a unit, closed both ways", 0, true, true, 0},
        {"a rock, open ground", type_bits::kScenery, false, false, -1},
        {"a rock, closed where it leans", type_bits::kScenery, true, false, 0},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.what);
        const float line = 500.0f + 300.0f * float(row);
        ground.mClosed.clear();
        if (c.closedRight)
            ground.mClosed.emplace_back(line - 40.0f, line - 5.0f);
        if (c.closedLeft)
            ground.mClosed.emplace_back(line + 5.0f, line + 40.0f);
        const Walker walker = Touching(row, ahead, c.kind, 0.0f);
        const Vector3 at = walker.unit->s.mPosition;
        walker.ai->Update(0.01f);
        if (DrivesOnAsItShould(walker, c.slides))
            continue;
        const Vector3& driven = walker.unit->mDriveToPosition;
        EXPECT_GT((driven.y - at.y) * float(c.slides), 100.0f);
    }
}

} // namespace
