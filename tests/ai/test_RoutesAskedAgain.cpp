// A route asked for again is answered from the ground's memo: as a search over the ground as it
// stands then would answer, when a building has come or gone in the way since the first asking.

#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const Vector3 kOpenGround(3000.0f, 1300.0f, 0.0f);
const Vector3 kWest = kOpenGround - Vector3(300.0f, 0.0f, 0.0f);
const Vector3 kEast = kOpenGround + Vector3(300.0f, 0.0f, 0.0f);

struct Route {
    bool found = false;
    std::vector<Vector3> points;
};

bool SameToTheBit(const Route& a, const Route& b) {
    return a.found == b.found && a.points.size() == b.points.size() &&
           std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(Vector3)) == 0;
}

class RoutesAskedAgainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.Load()) << mLog.GetText(); }

    static Route Ask(const WorldGround& ground, float radius, bool roundRunes = false) {
        Route route;
        route.found = roundRunes ? ground.FindPathRoundRunes(kWest, kEast, route.points, radius)
                                 : ground.FindPath(kWest, kEast, route.points, true, radius);
        return route;
    }
    // What a search over the ground as it stands answers: a ground of its own, nothing asked of
    // it before.
    Route Searched(float radius, bool roundRunes = false) {
        const TerrainGround fresh(&mWorld.GetTerrain());
        return Ask(fresh, radius, roundRunes);
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld;
};

TEST_F(RoutesAskedAgainTest, AnAnswerAgainIsTheSearchOfTheGroundAsItStandsNow) {
    const GameThing* kind = mWorld.GetObjects().FindTemplate(String("GreenStorage"));
    ASSERT_NE(kind, nullptr);
    for (const float radius : {20.0f, 40.0f, 70.0f}) {
        for (const bool roundRunes : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "radius " << radius << " round runes " << roundRunes);
            const Route open = Ask(mWorld.GetGround(), radius, roundRunes);
            ASSERT_TRUE(open.found);
            ASSERT_EQ(open.points.size(), 1u) << "straight across open ground";
            EXPECT_TRUE(SameToTheBit(Ask(mWorld.GetGround(), radius, roundRunes), open));

            GameThing* building = SpawnObjectForArmy(1, kind, &kOpenGround, false);
            ASSERT_NE(building, nullptr);
            const Route round = Ask(mWorld.GetGround(), radius, roundRunes);
            EXPECT_GT(round.points.size(), 1u) << "round the building put down in the way";
            EXPECT_TRUE(SameToTheBit(round, Searched(radius, roundRunes)));
            EXPECT_TRUE(SameToTheBit(Ask(mWorld.GetGround(), radius, roundRunes), round));

            // Through the server, which keeps the army's list of its buildings.
            RemoveObject(1, building->s.mId);
            mWorld.GetObjects().PurgeRemoved(true);
            EXPECT_TRUE(SameToTheBit(Ask(mWorld.GetGround(), radius, roundRunes), open))
                << "straight again with the building gone";
        }
    }
}

} // namespace
