// Movers in the collision pass: the response reads and writes their own velocities and masses.
#include "tests/world/CollisionTestSupport.h"
#include "world/Mover.h"

#include <algorithm>

namespace {

using namespace shape;

class MoverCollisionTest : public CollisionFixture {
protected:
    Mover* AddMover(int32_t id, const Vector3& at, const Vector3& velocity, float mass) {
        auto* mover = new Mover;
        mover->s.mId = id;
        mover->s.mCollisionType = S | kMover;
        mover->s.mCollisionRadius = 10.0f;
        mover->ms.mVelocity = velocity;
        mover->ms.mMass = mass;
        mover->SetPosition(at);
        EXPECT_TRUE(mObjects.AddObject(mover));
        return mover;
    }
};

TEST_F(MoverCollisionTest, MoversMeetingHeadOnTradeSpeedsByTheirMasses) {
    struct Case {
        float massA, massB;
        float afterA, afterB; // speeds along x
    } cases[] = {{1, 1, -5, 5}, {3, 1, 0, 10}};
    int32_t id = 0;
    for (const Case& c : cases) {
        const float y = 1000.0f * float(++id);
        Mover* a = AddMover(2 * id, {100, y, 0}, {5, 0, 0}, c.massA);
        Mover* b = AddMover(2 * id + 1, {115, y, 0}, {-5, 0, 0}, c.massB);
        Detector().Update();
        EXPECT_NEAR(a->ms.mVelocity.x, c.afterA, 1e-3f) << c.massA;
        EXPECT_NEAR(b->ms.mVelocity.x, c.afterB, 1e-3f) << c.massA;
        // Pushed apart along x by 0.55 of the depth each.
        EXPECT_NEAR(a->s.mPosition.x, 100.0f - 0.55f * 5.0f, 1e-3f);
        EXPECT_NEAR(b->s.mPosition.x, 115.0f + 0.55f * 5.0f, 1e-3f);
    }
}

TEST_F(MoverCollisionTest, AMoverLosesItsSpeedIntoARock) {
    Mover* mover = AddMover(1, {100, 100, 0}, {20, 7, 0}, 1);
    Body* rock = AddBody(2, C, {115, 100, 0}, 10); // its centre level with the mover's
    rock->ObjectTypeBits |= type_bits::kScenery;
    Detector().Update();
    EXPECT_EQ(rock->mContacts, std::vector<int32_t>{1});
    EXPECT_NEAR(mover->ms.mVelocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(mover->ms.mVelocity.y, 7.0f, 1e-3f);
    EXPECT_LT(mover->s.mPosition.x, 100.0f);
    EXPECT_EQ(rock->s.mPosition, Vector3(115, 100, 0));
}

// A walker's tick files it where the tick leaves it, its collision centre swung round by its
// turns or not: it meets a ball on the frame its centre first comes within reach.
TEST_F(MoverCollisionTest, AWalkerMeetsABallOnTheFrameItsTurnedCentreReachesIt) {
    int32_t id = 0;
    for (const bool weaving : {false, true}) {
        const float y = 1000.0f * float(++id);
        Mover* walker = AddMover(2 * id, {100, y, 0}, {0, 0, 0}, 1);
        walker->s.mCollisionCenter = Vector3(6.0f, 0.0f, 0.0f); // leads the walker
        walker->vs.mPlacement = VObject::kFollowTerrain;
        walker->ms.mMaxSpeed = 100.0f;
        walker->ms.mAcceleration = 1000.0f;
        walker->SetCurSpeed(60.0f);
        Body* ball = AddBody(2 * id + 1, S, {200, y, 0}, 10);
        const float dt = 0.05f;
        bool met = false;
        for (int frame = 0; frame < 60 && !met; ++frame) {
            walker->SetHeading(weaving ? (frame % 2 ? 0.2f : -0.2f) : 0.0f);
            walker->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
            const Vector3 gap = walker->mWorldCollisionCenter - ball->mWorldCollisionCenter;
            const bool within = gap.LengthSquared() < 20.0f * 20.0f;
            Detector().Update();
            met = !ball->mContacts.empty();
            ASSERT_EQ(met, within) << "weaving " << weaving << " frame " << frame;
        }
        EXPECT_TRUE(met) << weaving;
    }
}

// A walker's tick turns it to its new heading after its step: a collision centre held out to
// the side swings round with the turn. The walker is filed where the centre ends, so a still
// mover whose turn tries the pair (the smaller id) meets it through its copy in the grid on the
// frame the swung centre comes within reach, and not on a frame the centre swings away.
TEST_F(MoverCollisionTest, AWalkerIsMetWhereItsTurnSwingsItsCentre) {
    struct Case {
        uint32_t placement;
        float side; // where the stander waits: left or right of the walker
    } cases[] = {{VObject::kFollowTerrain, 1.0f},
                 {VObject::kFollowTerrain, -1.0f},
                 {VObject::kFollowTerrain | VObject::kOrientToTerrain, 1.0f},
                 {VObject::kFollowTerrain | VObject::kOrientToTerrain, -1.0f}};
    int32_t id = 0;
    for (const Case& c : cases) {
        const float y = 1000.0f * float(++id);
        // The centre turned to heading 0.6 lies at (24.8, 16.9) from the walker, at -0.6 at
        // (24.8, -16.9).
        Mover* stander = AddMover(2 * id, {124.8f, y + 30.0f * c.side, 0}, {0, 0, 0}, 1);
        Mover* walker = AddMover(2 * id + 1, {100, y, 0}, {0, 0, 0}, 1);
        walker->s.mCollisionCenter = Vector3(30.0f, 0.0f, 0.0f);
        walker->vs.mPlacement = c.placement;
        walker->SetCurSpeed(0.0f);
        const float dt = 0.05f;
        int meetings = 0;
        for (int frame = 0; frame < 6 && meetings == 0; ++frame) {
            walker->SetHeading(frame % 2 ? 0.6f * c.side : -0.6f * c.side);
            walker->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
            const Vector3 gap = walker->mWorldCollisionCenter - stander->mWorldCollisionCenter;
            const bool within = gap.LengthSquared() < 20.0f * 20.0f;
            const int64_t before = Detector().GetContactCount();
            Detector().Update();
            meetings += int(Detector().GetContactCount() - before);
            ASSERT_EQ(meetings != 0, within) << "case " << id << " frame " << frame;
        }
        EXPECT_EQ(meetings, 1) << "case " << id;
    }
}

// A contact's push moves each party's centre with it, turned as its heading turns it, and tells
// the detector: searches after the pass find it where the centre ends, and the next rebuild
// files it in the strips its sphere reaches now. The collider whose turn it is is pushed upwards
// (the third case over a strip's edge), its partner downwards (the last case over one).
TEST_F(MoverCollisionTest, PushedPartiesAreFiledWhereTheirCentresEnd) {
    struct Case {
        float heading;
        Vector3 offset; // of the collision centres, before the turn
        float centreY;  // of the collider before the push
    } cases[] = {{0.0f, {0, 0, 0}, 1000.0f},
                 {0.6f, {12, 0, 0}, 1520.0f},
                 {-1.2f, {6, -5, 0}, 1269.0f},
                 {0.3f, {8, 4, 0}, 1306.0f}};
    const auto placeCentre = [](Mover& mover, const Case& c, const Vector3& centre) {
        mover.s.mCollisionCenter = c.offset;
        mover.SetHeading(c.heading);
        mover.UpdateCollisionCenter();
        mover.SetPosition(centre - (mover.mWorldCollisionCenter - mover.s.mPosition));
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        const float x = 300.0f * float(++id);
        Mover* held = AddMover(2 * id, {x, 0, 0}, {0, 0, 0}, 1);
        placeCentre(*held, c, {x, c.centreY, 0});
        const Vector3 start = held->mWorldCollisionCenter;
        Mover* pusher = AddMover(2 * id + 1, {x, 0, 0}, {0, 0, 0}, 1);
        placeCentre(*pusher, c, start - Vector3(0, 15, 0));
        const struct {
            Mover* party;
            Vector3 before;
            float pushY;
        } parties[] = {{held, start, 0.55f * 5.0f},
                       {pusher, pusher->mWorldCollisionCenter, -0.55f * 5.0f}};
        EXPECT_NEAR(parties[1].before.y, start.y - 15.0f, 1e-3f) << id;
        Detector().Update();
        Detector().Rebuild(); // the next frame's: it files what the moves told of
        for (const auto& [party, before, pushY] : parties) {
            SCOPED_TRACE(party == held ? "the collider" : "its partner");
            const Vector3 centre = party->mWorldCollisionCenter;
            EXPECT_NEAR(centre.y, before.y + pushY, 1e-3f) << id;
            EXPECT_FALSE(Detector().IsSphereFree(centre, 0.5f)) << id;
            EXPECT_TRUE(Detector().IsSphereFreeOf(centre, 0.5f, [&](const GameThing& o) {
                return &o != party;
            })) << id;
            for (int32_t strip = CollisionDetector::StripOf(centre.y - 10.0f);
                 strip <= CollisionDetector::StripOf(centre.y + 10.0f); ++strip) {
                const std::vector<GameThing*> filed = Detector().GetStripObjects(strip);
                EXPECT_NE(std::find(filed.begin(), filed.end(), party), filed.end())
                    << id << " strip " << strip;
            }
            party->UpdateCollisionCenter(); // as a move with word would place it
            EXPECT_EQ(party->mWorldCollisionCenter, centre) << id;
        }
        mObjects.MarkForRemoval(held);
        mObjects.MarkForRemoval(pusher);
        mObjects.Update(0.0f);
    }
}

} // namespace
