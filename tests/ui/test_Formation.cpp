// The places of a group order: each formation kind for 1, 2 and 5 units, the largest block, and
// a building in the selection.

#include "ai/OrderRecord.h"
#include "tests/ui/SelectionTestSupport.h"
#include "ui/Formation.h"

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

} // namespace
