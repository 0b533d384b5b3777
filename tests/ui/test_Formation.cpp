// The places of a group order: each formation kind for 1, 2 and 5 units, the largest block, a
// building in the selection, and which unit takes which place.

#include "ai/OrderRecord.h"
#include "tests/ui/SelectionTestSupport.h"
#include "ui/Formation.h"
#include "ui/FormationPockets.h"
#include "ui/FormationSlots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace selection_test;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

void ExpectPlaces(const std::vector<Vector3>& places, const std::vector<Vector3>& expected,
                  const char* what) {
    ASSERT_EQ(places.size(), expected.size()) << what;
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_NEAR(places[i].x, expected[i].x, 1e-3f) << what << " unit " << i;
        EXPECT_NEAR(places[i].y, expected[i].y, 1e-3f) << what << " unit " << i;
        EXPECT_EQ(places[i].z, 0.0f) << what << " unit " << i;
    }
}

TEST(Formation, EachKindPlacesItsUnits) {
    // Radius 2: a unit size of 5 and lines 7 apart. With the camera looking along +x the line
    // frames are turned a quarter turn, so a line's x becomes y.
    struct Case {
        const char* what;
        int32_t kind;
        size_t units;
        float yaw;
        std::vector<Vector3> places;
    };
    const float d = 2.4f * 5.0f;
    const Case cases[] = {
        {"one unit in a line", kFormationLine, 1, 0.0f, {{0, 0, 0}}},
        {"one unit in a block", kFormationSquare, 1, 0.0f, {{0, 0, 0}}},
        {"one unit in a ring: one size out", kFormationCircle, 1, 0.0f, {{5, 0, 0}}},
        {"two in a line", kFormationLine, 2, 0.0f, {{0, 0, 0}, {0, -7, 0}}},
        {"five in a line alternate",
         kFormationLine,
         5,
         0.0f,
         {{0, 0, 0}, {0, -7, 0}, {0, 7, 0}, {0, -14, 0}, {0, 14, 0}}},
        {"five in a column to one side",
         kFormationColumn,
         5,
         0.0f,
         {{0, 0, 0}, {-7, 0, 0}, {-14, 0, 0}, {-21, 0, 0}, {-28, 0, 0}}},
        {"a column turns with the camera", kFormationColumn, 2, kHalfPi, {{0, 0, 0}, {0, -7, 0}}},
        {"five in a wedge: a rank behind the leader",
         kFormationWedge,
         5,
         0.0f,
         {{0, 0, 0}, {-5, -7, 0}, {-5, 7, 0}, {-5, -14, 0}, {-5, 14, 0}}},
        {"five in a block of three",
         kFormationSquare,
         5,
         0.0f,
         {{0, 0, 0}, {0, -2 * d, 0}, {0, 2 * d, 0}, {-d, 0, 0}, {-d, -2 * d, 0}}},
        {"two in a ring", kFormationCircle, 2, 0.0f, {{10, 0, 0}, {-10, 0, 0}}},
        {"an unknown kind: all on the point", 9, 2, 0.0f, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
        ExpectPlaces(LayOutFormation(c.kind, std::vector<float>(c.units, 2.0f), c.yaw), c.places,
                     c.what);
}

TEST(Formation, TheBlockHoldsAtMost225Units) {
    const std::vector<Vector3> block =
        LayOutFormation(kFormationSquare, std::vector<float>(225, 1), 0);
    ASSERT_EQ(block.size(), 225u);
    const float d = 2.4f * 4.0f;
    EXPECT_NEAR(block[224].x, -14.0f * d, 1e-3f) << "the fifteenth row";
    EXPECT_TRUE(LayOutFormation(kFormationSquare, std::vector<float>(226, 1), 0).empty());
    EXPECT_EQ(LayOutFormation(kFormationLine, std::vector<float>(226, 1), 0).size(), 226u);
}

TEST(Formation, TheLargestUnitSetsTheSpacing) {
    const auto ring = LayOutFormation(kFormationCircle, {1.0f, 7.0f}, 0.0f);
    EXPECT_NEAR(ring[0].x, 2 * 10.0f, 1e-3f);
}

TEST(Formation, NoPlaceInAYardWalledRoundAwayFromTheTarget) {
    // Five units of radius 2 in a column from (100, 100) along -x, 7 apart; a round wall (radius
    // 8, 4 thick) stands round a yard at `yard`, with or without a gate facing +x.
    const Vector3 target(100, 100, 0);
    struct Case {
        const char* what;
        Vector3 yard;
        bool gate;
        std::vector<bool> stays; // each place as laid out
    };
    const Case cases[] = {
        {"the place in a closed yard moves out of it",
         {86, 100, 0},
         false,
         {true, false, false, false, true}},
        {"a yard with a gate is open ground", {86, 100, 0}, true, {true, false, true, false, true}},
        {"the target in a closed yard: the place on it stays",
         {100, 100, 0},
         false,
         {true, false, true, true, true}},
    };
    const std::vector<float> radii(5, 2.0f);
    const std::vector<Vector3> laidOut = LayOutFormation(kFormationColumn, radii, 0.0f);
    for (const Case& c : cases) {
        const auto isOpen = [&](const Vector3& p, float radius) {
            const Vector3 out = p - c.yard;
            const float apart = std::sqrt(out.x * out.x + out.y * out.y);
            const bool throughGate = c.gate && out.x >= 0.7f * apart;
            return std::abs(apart - 8.0f) >= 2.0f + radius || throughGate;
        };
        const std::vector<Vector3> places =
            PlaceFormationOnGround(kFormationColumn, radii, 0.0f, target, isOpen);
        ASSERT_EQ(places.size(), 5u) << c.what;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(isOpen(places[i], 2.0f)) << c.what << " unit " << i;
            if (c.stays[i]) {
                EXPECT_NEAR(Distance(places[i], target + laidOut[i]), 0.0f, 1e-3f)
                    << c.what << " unit " << i;
            }
            const bool targetInYard = Distance(target, c.yard) < 8.0f;
            if (!c.gate && !targetInYard) {
                EXPECT_GE(Distance(places[i], c.yard), 8.0f) << c.what << " unit " << i;
            }
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(Distance(places[i], places[j]), 7.0f - 1e-3f)
                    << c.what << ": units " << j << " and " << i << " apart";
        }
    }
}

TEST(Formation, APlaceOnABuildingMovesToTheSideTheGroupStandsOn) {
    // Five units of radius 2 in a column from the target along -x, 7 apart; a long building
    // (x 60 to 90, y 40 to 160) stands across the column. The nearest open ground to the last
    // places is behind it, a long walk round from the group: they move out on the target's
    // side, in sight of the target, or of the open point nearest it when it is closed itself.
    const auto isOpen = [](const Vector3& p, float radius) {
        return p.x < 60.0f - radius || p.x > 90.0f + radius || p.y < 40.0f - radius ||
               p.y > 160.0f + radius;
    };
    const std::vector<float> radii(5, 2.0f);
    for (const Vector3 target : {Vector3(100, 100, 0), Vector3(91, 100, 0)}) {
        const std::vector<Vector3> places =
            PlaceFormationOnGround(kFormationColumn, radii, 0.0f, target, isOpen);
        ASSERT_EQ(places.size(), 5u);
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(isOpen(places[i], 2.0f)) << "target x " << target.x << " unit " << i;
            EXPECT_GT(places[i].x, 90.0f) << "target x " << target.x << " unit " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(Distance(places[i], places[j]), 7.0f - 1e-3f)
                    << "target x " << target.x << ": units " << j << " and " << i << " apart";
        }
    }
}

TEST(Formation, APlaceOnClosedGroundTakesAPocketWhenNoOtherOpenGroundIsNear) {
    // Everything is closed but a yard of radius 15 west of the target, which stands on closed
    // ground: the yard is a pocket, yet the unit can stand there, and not where it was put.
    const Vector3 target(100, 100, 0), yard(60, 100, 0);
    const auto isOpen = [&](const Vector3& p, float radius) {
        return Distance(p, yard) <= 15.0f - radius;
    };
    const std::vector<float> radii(2, 2.0f);
    const std::vector<Vector3> places =
        PlaceFormationOnGround(kFormationColumn, radii, 0.0f, target, isOpen);
    ASSERT_EQ(places.size(), 2u);
    for (size_t i = 0; i < places.size(); ++i)
        EXPECT_TRUE(isOpen(places[i], 2.0f)) << "unit " << i;
    EXPECT_GE(Distance(places[0], places[1]), 7.0f - 1e-3f);
}

TEST(Formation, APocketIsJudgedForEachWidthAndPlaceAlone) {
    // Round walls (radius 16) about two yards, east and west of the target; the east one has a
    // gate facing the target that a unit of radius 2 passes and one of radius 7 does not. One
    // search answers all, in either order: what it learnt of one width or yard must not answer
    // for another.
    const Vector3 target(100, 100, 0), east(180, 100, 0), west(20, 100, 0);
    const auto isOpen = [&](const Vector3& p, float radius) {
        const bool throughGate = p.x < east.x && std::abs(p.y - east.y) < 6.0f - radius;
        const auto clearOf = [&](const Vector3& yard) {
            return std::abs(Distance(p, yard) - 16.0f) >= 2.0f + radius;
        };
        return (clearOf(east) || throughGate) && clearOf(west);
    };
    struct Asked {
        Vector3 place;
        float radius;
        bool inPocket;
    };
    std::vector<Asked> asked = {
        {east, 2.0f, false}, {west, 2.0f, true}, {east, 7.0f, true}, {west, 7.0f, true}};
    for (const char* order : {"east and narrow first", "west and wide first"}) {
        FormationPockets pockets(target, isOpen);
        for (const Asked& a : asked)
            EXPECT_EQ(pockets.InPocket(a.place, a.radius), a.inPocket)
                << order << ": x " << a.place.x << ", radius " << a.radius;
        std::reverse(asked.begin(), asked.end());
    }
}

// Whether the straight ways a to b and c to d cross.
bool WaysCross(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    const auto side = [](const Vector3& p, const Vector3& q, const Vector3& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) < 0.0f && side(c, d, a) * side(c, d, b) < 0.0f;
}

TEST(Formation, UnitsSharePlacesInTheirOrderAcrossAndAlongTheirWay) {
    // Places far along +x; each case's share-out, as the index of each unit's place.
    struct Case {
        const char* what;
        std::vector<Vector3> units, places;
        std::vector<float> radii;
        bool anyUnitFits;
        std::vector<size_t> placeOf;
    };
    const Case cases[] = {
        {"a row across the way keeps its sides",
         {{0, -30, 0}, {0, 0, 0}, {0, 30, 0}},
         {{1000, 20, 0}, {1000, -20, 0}, {1000, 0, 0}},
         {2, 2, 2},
         true,
         {1, 2, 0}},
        {"the unit ahead takes the place ahead",
         {{0, 0, 0}, {50, 0, 0}},
         {{1000, 0, 0}, {980, 0, 0}},
         {2, 2},
         true,
         {1, 0}},
        {"in a line, unlike widths keep their places",
         {{0, 30, 0}, {0, -30, 0}},
         {{1000, -10, 0}, {1000, 10, 0}},
         {2, 5},
         false,
         {0, 1}},
        {"units on one point keep the laid-out order",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{1000, 20, 0}, {1000, -20, 0}, {1000, 0, 0}},
         {2, 2, 2},
         true,
         {0, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharePlaces(c.units, c.places, c.radii, c.anyUnitFits), c.placeOf) << c.what;
}

class FormationOrderTest : public SelectionTest {};

TEST_F(FormationOrderTest, BuildingsTakeNoPlaceAndTooBigABlockMovesNobody) {
    Unit(10, 1, 0, 0);
    Building(11, 1, 0, 0);
    Unit(12, 1, 0, 0);
    Order order;
    order.mKind = order_kind::kMove;
    mIntf.PlaceFormation({10, 11, 12, 10}, kFormationColumn, Vector3(100, 100, 5), order);
    ASSERT_EQ(mWorld.mOrders.size(), 2u) << "the units once each, the building not at all";
    EXPECT_EQ(mWorld.mOrders[0].ids, std::vector<uint32_t>{10});
    EXPECT_EQ(mWorld.mOrders[1].ids, std::vector<uint32_t>{12});
    EXPECT_EQ(mWorld.mOrders[1].order.mKind, order_kind::kMove);
    EXPECT_NEAR(Distance(mWorld.mOrders[1].order.mPoint, Vector3(100, 100, 5)), 7.0f, 1e-3f)
        << "right beside the first unit, no gap";

    mWorld.mOrders.clear();
    std::vector<int32_t> many;
    for (int32_t id = 100; id < 326; ++id) {
        Unit(id, 1, 0, 0);
        many.push_back(id);
    }
    mIntf.PlaceFormation(many, kFormationSquare, Vector3(0, 0, 0), order);
    EXPECT_TRUE(mWorld.mOrders.empty());
    many.pop_back();
    mIntf.PlaceFormation(many, kFormationSquare, Vector3(0, 0, 0), order);
    EXPECT_EQ(mWorld.mOrders.size(), 225u);
}

TEST_F(FormationOrderTest, AGroupSentAcrossTheMapTakesPlacesItsUnitsWalkToWithoutCrossing) {
    // Four units in a block of two rows, standing mirrored against the block's laid-out order:
    // in that order the left unit's place is on the right.
    const Vector3 standing[] = {{0, -30, 0}, {0, 30, 0}, {-40, -30, 0}, {-40, 30, 0}};
    std::vector<int32_t> ids;
    for (int32_t k = 0; k < 4; ++k) {
        Unit(10 + k, 1, standing[k].x, standing[k].y);
        ids.push_back(10 + k);
    }
    Order order;
    order.mKind = order_kind::kMove;
    mIntf.PlaceFormation(ids, kFormationSquare, Vector3(1000, 0, 0), order);
    ASSERT_EQ(mWorld.mOrders.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(WaysCross(standing[i], mWorld.mOrders[i].order.mPoint, standing[j],
                                   mWorld.mOrders[j].order.mPoint))
                << "units " << j << " and " << i;
}

TEST_F(FormationOrderTest, PlacesOnClosedGroundMoveToTheNearestOpenPoint) {
    // Five units of radius 2 in a column (7 apart); a building of radius 20 stands on the third
    // unit's place, or the column reaches past the map's edge, or no ground is open.
    Vector3 building; // on the third unit's place as laid out
    const auto onBuilding = [&](const Vector3& p, float radius) {
        return Distance(p, building) < 20.0f + radius;
    };
    const struct {
        const char* what;
        Vector3 point;
        std::function<bool(const Vector3&, float)> closed;
        float worldSize;
    } cases[] = {
        {"a place on a building moves beside it", Vector3(100, 100, 5), onBuilding, 6144.0f},
        {"places past the map's edge move onto the map", Vector3(10, 100, 5), nullptr, 6144.0f},
        {"without open ground within reach the places stay", Vector3(100, 100, 5),
         [](const Vector3&, float) { return true; }, 6144.0f},
    };
    for (int32_t id = 10; id < 15; ++id)
        Unit(id, 1, 0, 0);
    Order order;
    order.mKind = order_kind::kMove;
    for (const auto& c : cases) {
        // The places as laid out, all ground open and no edge.
        mWorld.mOrders.clear();
        mWorld.mClosed = nullptr;
        mHost.mWorldSize = 0.0f;
        mIntf.PlaceFormation({10, 11, 12, 13, 14}, kFormationColumn, c.point, order);
        ASSERT_EQ(mWorld.mOrders.size(), 5u) << c.what;
        std::vector<Vector3> laidOutPlaces;
        for (const auto& sent : mWorld.mOrders)
            laidOutPlaces.push_back(sent.order.mPoint);

        building = laidOutPlaces[2];
        mWorld.mOrders.clear();
        mWorld.mClosed = c.closed;
        mHost.mWorldSize = c.worldSize;
        mIntf.PlaceFormation({10, 11, 12, 13, 14}, kFormationColumn, c.point, order);
        ASSERT_EQ(mWorld.mOrders.size(), 5u) << c.what;
        const bool nowhereOpen = c.closed && c.closed(Vector3(-1e4f, -1e4f, 0), 2.0f);
        for (size_t i = 0; i < 5; ++i) {
            const Vector3& laidOut = laidOutPlaces[i];
            const Vector3& sent = mWorld.mOrders[i].order.mPoint;
            if (nowhereOpen) {
                EXPECT_NEAR(Distance(sent, laidOut), 0.0f, 1e-3f) << c.what << " unit " << i;
                continue;
            }
            EXPECT_TRUE(!c.closed || !c.closed(sent, 2.0f)) << c.what << " unit " << i;
            EXPECT_GE(sent.x, 2.0f) << c.what << " unit " << i;
            const bool wasOpen = (!c.closed || !c.closed(laidOut, 2.0f)) && laidOut.x >= 2.0f;
            if (wasOpen)
                EXPECT_NEAR(Distance(sent, laidOut), 0.0f, 1e-3f) << c.what << " unit " << i;
            else
                EXPECT_LE(Distance(sent, laidOut), 40.0f)
                    << c.what << " unit " << i << ": the nearest open ground";
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(Distance(sent, mWorld.mOrders[j].order.mPoint), 7.0f - 1e-3f)
                    << c.what << ": units " << j << " and " << i << " apart";
        }
    }
}

} // namespace
