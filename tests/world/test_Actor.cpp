// Actors: drive orders and their speeds, arrival and overshoot, turning, the dead-reckoning
// messages and the state records.

#include "tests/world/MoverTestSupport.h"
#include "world/Actor.h"
#include "world/DeadReckoning.h"
#include "world/ObjectFactory.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <typeinfo>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// An actor that counts the arrivals it is told of.
class ArrivalActor : public Actor {
public:
    // Counts first, then lets the actor handle the message as usual, so counting does not change
    // its behaviour.
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == kMsgArrived)
            ++mArrivals;
        return Actor::HandleMessage(id, arg1, arg2);
    }
    int mArrivals = 0;
};

// A test may make several actors and use them through plain pointers, since the fixture owns them
// until it ends.
class ActorTest : public MoverFixture {
protected:
    // An actor on flat ground at height 0, following it, facing the heading; top speed 100.
    ArrivalActor* MakeActor(const Vector3& position = Vector3::Zero(), float heading = 0.0f) {
        ArrivalActor* actor = MakeGrounded<ArrivalActor>(position);
        // The network tests look for this id in the messages that are sent.
        actor->s.mId = 31;
        actor->s.mCollisionRadius = 5.0f;
        // High enough for a change of speed to take full effect within one tick: the stop-to-turn
        // test counts on 10 units in its first 0.1 s of driving.
        actor->ms.mAcceleration = 10000.0f;
        // Radians a second, so a tick of 0.1 s turns by 0.2. The expected headings below are
        // worked out from this.
        actor->mTurnRate = 2.0f;
        actor->SetHeading(heading);
        // Ownership passes to the fixture here.
        mActors.emplace_back(actor);
        return actor;
    }

    std::vector<std::unique_ptr<Actor>> mActors;
};

// A contact reaches the collision trigger of an actor, a mover and a plain visible object
// alike: one script event for the handler of slot 4, none without one.
TEST_F(ActorTest, AContactQueuesTheCollisionTriggerOnceThroughEveryLevel) {
    // Three levels of one class chain, each run through the same steps.
    std::unique_ptr<VObject> objects[] = {std::make_unique<Actor>(), std::make_unique<Mover>(),
                                          std::make_unique<VObject>()};
    for (auto& object : objects) {
        // The recording is shared by the rounds, so the event of the previous object has to go
        // first.
        mRecording.mScriptEvents.clear();
        EXPECT_EQ(object->HandleMessage(MsgCollision, 9, 0), 0);
        EXPECT_TRUE(mRecording.mScriptEvents.empty());
        object->ResetTriggerIds();
        object->SetTriggerId(4, 77);
        EXPECT_EQ(object->HandleMessage(MsgCollision, 9, 0), 0);
        // The comparison is with a list of exactly one event, so it also fails if two levels of
        // the chain each queued the trigger.
        EXPECT_EQ(mRecording.mScriptEvents, std::vector<int32_t>{77}) << typeid(*object).name();
    }
}

TEST_F(ActorTest, DriveSpeedFallsNearThePointOfAnExactOrder) {
    // The bounds are on the distance: 45 squared is 2025, just under 2048, which halves the top
    // speed of 100, and from 32 inwards it is a quarter. The last case stands as near as the one
    // before it but is a drive-through, which does not slow down.
    const struct {
        const char* what;
        float distance;
        bool exact;
        float expected;
    } cases[] = {
        {"far", 60.0f, true, 100.0f},
        {"inside sqrt 2048", 45.0f, true, 50.0f},
        {"at 32", 32.0f, true, 25.0f},
        {"near", 10.0f, true, 25.0f},
        {"through, near", 10.0f, false, 100.0f},
    };
    for (const auto& c : cases) {
        // The points lie along x, straight ahead of an actor with heading 0, so no turning affects
        // the speed.
        Actor* actor = MakeActor();
        if (c.exact)
            actor->DriveTo({c.distance, 0.0f, 0.0f}, true);
        else
            actor->DriveToFacing({c.distance, 0.0f, 0.0f}, {1.0f, 0.0f});
        EXPECT_EQ(actor->GetDriveSpeed(), c.expected) << c.what;
        EXPECT_EQ(actor->GetCurSpeed(), c.expected) << c.what;
        // Giving the order starts its clock at 0; without an order it holds kNoOrderTime.
        EXPECT_EQ(actor->mOrderTime, 0.0f) << c.what;
    }
    EXPECT_EQ(MakeActor()->GetDriveSpeed(), 0.0f);
}

TEST_F(ActorTest, ExactOrderArrivesStopsAndTellsItself) {
    // The first point is within reach from the start: 1.5 and 0.5 squared add up to 2.5, under the
    // 4 of two units. The second needs two seconds at full speed plus the slow stretch near the
    // point, so 40 ticks, four seconds, leave room.
    const struct {
        const char* what;
        Vector3 target;
        int ticks; // of 0.1 s
    } cases[] = {
        {"within two units ends at once", {1.5f, 0.5f, 0.0f}, 1},
        {"drives there over the ground", {200.0f, 0.0f, 0.0f}, 40},
    };
    for (const auto& c : cases) {
        ArrivalActor* actor = MakeActor();
        actor->DriveTo(c.target, true);
        // Stops with the tick that ends the order, so the checks see the state right at the
        // arrival. An order that never ends runs out of ticks and fails below.
        for (int i = 0; i < c.ticks && actor->mDriveToActive; ++i)
            Tick(*actor, 0.1f);
        EXPECT_FALSE(actor->mDriveToActive) << c.what;
        EXPECT_EQ(actor->mArrivals, 1) << c.what;
        EXPECT_EQ(actor->GetCurSpeed(), 0.0f) << c.what;
        EXPECT_EQ(actor->mOrderTime, Actor::kNoOrderTime) << c.what;
        // Compared as squares: 4 stands for the two units within which an exact order counts as
        // arrived.
        EXPECT_LT(DistanceSquared(actor->s.mPosition, c.target), 4.0f) << c.what;
    }
}

TEST_F(ActorTest, AStepThatWouldOvershootSnapsOntoThePointHeightIncluded) {
    ArrivalActor* actor = MakeActor({100.0f, 100.0f, 0.0f});
    actor->vs.mPlacement = 0; // not on the ground, so the point's height stays
    // The point is 3 units away while half a second at full speed covers 50, so a plain step would
    // end far beyond it.
    actor->DriveToFacing({103.0f, 100.0f, 7.0f}, {1.0f, 0.0f});
    Tick(*actor, 0.5f); // 100 units a second
    EXPECT_EQ(actor->s.mPosition, Vector3(103.0f, 100.0f, 7.0f));
    EXPECT_EQ(actor->mArrivals, 1);
    EXPECT_EQ(actor->GetCurSpeed(), 100.0f); // a drive-through keeps its speed
}

TEST_F(ActorTest, DriveThroughEndsOnceThePointIsBehind) {
    ArrivalActor* actor = MakeActor({0.0f, 0.0f, 0.0f});
    actor->DriveToFacing({30.0f, 0.0f, 0.0f}, {1.0f, 0.0f});
    int ticks = 0;
    // Three ticks of 10 units cover the distance; the limit of 20 keeps a drive that never ends
    // from hanging the test.
    while (actor->mDriveToActive && ticks < 20) {
        Tick(*actor, 0.1f);
        ++ticks;
    }
    EXPECT_EQ(actor->mArrivals, 1);
    EXPECT_EQ(actor->GetCurSpeed(), 100.0f);
    // The order may end up to two units short of the point at 30, and need not land on it.
    EXPECT_GE(actor->s.mPosition.x, 28.0f);
    actor->StopDriving(); // nothing running: stops
    EXPECT_EQ(actor->GetCurSpeed(), 0.0f);

    // Already past the point along the direction: ends at once, wherever it stands.
    ArrivalActor* past = MakeActor({40.0f, 10.0f, 0.0f});
    // Along the direction the actor is 10 units beyond the point, and this alone ends the order,
    // although it stands 10 units to the side, about 14 away.
    past->DriveToFacing({30.0f, 0.0f, 0.0f}, {1.0f, 0.0f});
    Tick(*past, 0.1f);
    EXPECT_EQ(past->mArrivals, 1);
    EXPECT_FALSE(past->mDriveToActive);
}

TEST_F(ActorTest, StopDrivingKeepsOnlyADriveThroughsSpeed) {
    Actor* through = MakeActor();
    through->DriveToFacing({500.0f, 0.0f, 0.0f}, {1.0f, 0.0f});
    through->StopDriving();
    EXPECT_FALSE(through->mDriveToActive);
    EXPECT_EQ(through->GetCurSpeed(), 100.0f);
    EXPECT_EQ(through->mOrderTime, Actor::kNoOrderTime);
    Actor* exact = MakeActor();
    // Still an exact order although its flag is false: the kind of order decides whether the speed
    // is kept, not this flag.
    exact->DriveTo({500.0f, 0.0f, 0.0f}, false);
    exact->StopDriving();
    EXPECT_FALSE(exact->mDriveToActive);
    EXPECT_EQ(exact->GetCurSpeed(), 0.0f);
}

TEST_F(ActorTest, DriveOrdersAreRefusedWhileHeldImmobile) {
    Actor* actor = MakeActor();
    // Orders given while held leave no trace: no drive becomes active and the order clock stays
    // unset, so nothing is left to start once the time is over.
    actor->SetImmobileTime(2.0f);
    actor->DriveTo({100.0f, 0.0f, 0.0f}, true);
    actor->DriveToFacing({100.0f, 0.0f, 0.0f}, {1.0f, 0.0f});
    EXPECT_FALSE(actor->mDriveToActive);
    EXPECT_EQ(actor->mOrderTime, Actor::kNoOrderTime);
    actor->DriveThrough({0.0f, 100.0f, 0.0f}, 0.1f); // turning is never refused
    EXPECT_TRUE(actor->mTurnToActive);
}

TEST_F(ActorTest, TurnsTheShortWayAndReportsTheTurnRate) {
    // A tick turns by the full 0.2 even if the point's bearing is nearer: from 0.05 below two pi
    // the heading goes on to 0.15, though the target bears about 0.1. Results are wrapped to the
    // circle, so 0.1 less 0.2 reads as two pi less 0.1. The turn speed is negative for clockwise.
    const struct {
        const char* what;
        float heading;
        Vector3 target;
        float expectedHeading; // after one tick of 0.1 s at 2 rad/s
        float expectedTurnSpeed;
    } cases[] = {
        {"left", 0.0f, {0.0f, 100.0f, 0.0f}, 0.2f, 2.0f},
        {"right", kPi / 2, {100.0f, 0.0f, 0.0f}, kPi / 2 - 0.2f, -2.0f},
        {"exactly behind goes clockwise", 0.0f, {-100.0f, 0.0f, 0.0f}, 2 * kPi - 0.2f, -2.0f},
        {"across zero", 0.1f, {100.0f, -10.0f, 0.0f}, 2 * kPi - 0.1f, -2.0f},
        {"across two pi", 2 * kPi - 0.05f, {100.0f, 10.0f, 0.0f}, 0.15f, 2.0f},
    };
    for (const auto& c : cases) {
        Actor* actor = MakeActor({0.0f, 0.0f, 0.0f}, c.heading);
        actor->DriveTo(c.target, true);
        Tick(*actor, 0.1f);
        EXPECT_NEAR(actor->vs.mHeading, c.expectedHeading, 1e-4f) << c.what;
        EXPECT_NEAR(actor->mTurnSpeed, c.expectedTurnSpeed, 1e-3f) << c.what;
        // Stop-to-turn: it stands while the point is not ahead.
        EXPECT_EQ(actor->GetCurSpeed(), 0.0f) << c.what;
    }
}

// A heading written off the circle (a record may hold anything) steers as the wrapped one
// does; one on it, its ends included, is left as it is.
TEST_F(ActorTest, AHeadingOffTheCircleSteersAsTheWrappedOne) {
    // These include both zeros, the circle's end and a float just above it, a negative number too
    // small to change two pi when added to it, and values with no place on a circle at all.
    const float headings[] = {7.0f,
                              -0.5f,
                              -0.0f,
                              0.0f,
                              2 * kPi,
                              2 * kPi + 1e-6f,
                              -1e-30f,
                              1e30f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    // The first target asks for a quarter turn from heading 0. The second bears only about 0.0005
    // below zero, so even a tiny difference in wrapping could turn the two actors different ways.
    for (const Vector3& target : {Vector3(0.0f, 100.0f, 0.0f), Vector3(100.0f, -0.05f, 0.0f)}) {
        for (float heading : headings) {
            Actor* raw = MakeActor({0.0f, 0.0f, 0.0f});
            Actor* wrapped = MakeActor({0.0f, 0.0f, 0.0f}, heading);
            // Written straight into the field, past SetHeading, as a record would do it; the other
            // actor got the same value through SetHeading.
            raw->vs.mHeading = heading;
            for (Actor* actor : {raw, wrapped}) {
                actor->DriveTo(target, true);
                Tick(*actor, 0.1f);
            }
            // Compared as bits because a float comparison would take -0 for 0 and would never find
            // two NaNs equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(raw->vs.mHeading),
                      std::bit_cast<uint32_t>(wrapped->vs.mHeading))
                << heading << " to " << target << ": " << raw->vs.mHeading << " for "
                << wrapped->vs.mHeading;
            // A plain comparison, so the turn speed must be a real number even for a NaN heading.
            EXPECT_EQ(raw->mTurnSpeed, wrapped->mTurnSpeed) << heading << " to " << target;
        }
    }
}

TEST_F(ActorTest, StopToTurnStandsUntilFacingThenDrivesOff) {
    Actor* actor = MakeActor({0.0f, 0.0f, 0.0f}, 0.0f);
    actor->DriveTo({0.0f, 300.0f, 0.0f}, true);
    int ticks = 0;
    do {
        // Checked before each tick, so the position is known to be unchanged right up to the tick
        // that drives off.
        EXPECT_EQ(actor->s.mPosition, Vector3::Zero()) << ticks;
        Tick(*actor, 0.1f);
        ++ticks;
    } while (actor->GetCurSpeed() == 0.0f && ticks < 20);
    EXPECT_EQ(ticks, 9); // a quarter turn at 0.2 a tick, then facing on the next
    // It heads straight for the point, so x stays 0 and the first driving tick covers 100 times
    // 0.1 along y.
    EXPECT_NEAR(actor->s.mPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(actor->s.mPosition.y, 10.0f, 1e-3f);
}

TEST_F(ActorTest, TurnOrderCreepsUntilFacingWithinItsTolerance) {
    Actor* actor = MakeActor({0.0f, 0.0f, 0.0f}, 0.0f);
    actor->DriveThrough({0.0f, 100.0f, 0.0f}, 0.3f);
    Tick(*actor, 0.1f);
    // A turn order does not stand still like a stop-to-turn drive: the actor moves at 5 while it
    // turns.
    EXPECT_EQ(actor->GetCurSpeed(), 5.0f);
    EXPECT_TRUE(actor->mTurnToActive);
    int ticks = 1;
    while (actor->mTurnToActive && ticks < 20) {
        Tick(*actor, 0.1f);
        ++ticks;
    }
    EXPECT_FALSE(actor->mTurnToActive);
    EXPECT_EQ(actor->GetCurSpeed(), 0.0f);
    // Seven steps of 0.2 reach 1.4, which is 0.17 short of a quarter turn and inside the
    // tolerance. Six reach 1.2, still 0.37 short, so the order cannot end earlier.
    EXPECT_NEAR(actor->vs.mHeading, 1.4f, 1e-4f); // within 0.3 (+0.01) of pi/2
    // A drive order cancels a turn order.
    actor->DriveThrough({-100.0f, 0.0f, 0.0f}, 0.0f);
    actor->DriveTo({100.0f, 100.0f, 0.0f}, false);
    EXPECT_FALSE(actor->mTurnToActive);
}

class ActorNetwork : public ActorTest {
protected:
    // The server has to be networked with a second player in the game, or the headings are not
    // sent at all.
    ActorNetwork() {
        mServer.mNetworked = true;
        mServer.mPlayers = 2;
        SetDeadReckonLevel(0);
    }
    // The level is global, so it is put back for the tests that follow.
    ~ActorNetwork() override { SetDeadReckonLevel(0); }

    static std::string MotionMessage(int32_t id, const Vector3& position, const Vector3& v) {
        // One byte of type, four of id and twelve each for position and velocity: 29 bytes.
        return Bytes().U8('P').I32(id).Vec(position).Vec(v).str();
    }
};

TEST_F(ActorNetwork, SendsItsMotionWhenThePredictionDriftsOrAges) {
    Actor* actor = MakeActor({50.0f, 60.0f, 0.0f});
    actor->SetVelocity({10.0f, 0.0f, 0.0f});
    actor->ms.mCurSpeed = 10.0f;
    Tick(*actor, 0.1f); // the others' estimate starts at the origin: far off
    ASSERT_EQ(mServer.mMessages.size(), 1u);
    // The message holds the position after the step: 50 plus 10 times 0.1.
    EXPECT_EQ(mServer.mMessages[0], MotionMessage(31, {51.0f, 60.0f, 0.0f}, {10, 0, 0}));
    // The sender keeps what the others now believe, and later drift is measured against this.
    EXPECT_EQ(actor->mRemotePosition, Vector3(51.0f, 60.0f, 0.0f));
    EXPECT_EQ(actor->mRemoteAge, 0.0f);
    // On the predicted track it keeps quiet until the update is five seconds old.
    mServer.mMessages.clear();
    // 4.9 seconds in all, just short of the limit; the tick of 0.2 after the loop takes the age to
    // 5.1.
    for (int i = 0; i < 49; ++i)
        Tick(*actor, 0.1f);
    EXPECT_TRUE(mServer.mMessages.empty());
    Tick(*actor, 0.2f);
    EXPECT_EQ(mServer.mMessages.size(), 1u);
    // Pushed off the track by more than the level's distance: sent at once.
    const struct {
        int level;
        float push;
        bool sends;
    } pushes[] = {{0, 23.0f, false}, {0, 25.0f, true}, {9, 5.0f, false}, {9, 7.0f, true}};
    for (const auto& p : pushes) {
        SetDeadReckonLevel(p.level);
        // Brings the others' estimate up to date first, so the push is the whole drift. The
        // message this sends is then cleared from the record.
        actor->SendNetworkUpdate();
        mServer.mMessages.clear();
        actor->SetPosition(actor->s.mPosition + Vector3(0.0f, p.push, 0.0f));
        // One millisecond is enough to run the check while hardly moving the actor or ageing the
        // update.
        Tick(*actor, 0.001f);
        EXPECT_EQ(mServer.mMessages.size(), p.sends ? 1u : 0u) << p.level << " " << p.push;
    }
}

TEST_F(ActorNetwork, ReplicatesItsHeadingPastTheTurnThreshold) {
    Actor* actor = MakeActor({0.0f, 0.0f, 0.0f}, 0.0f);
    // Raised so that each tick of 0.05 s turns by 0.5.
    actor->mTurnRate = 10.0f;
    actor->DriveThrough({0.0f, 100.0f, 0.0f}, 0.0f);
    Tick(*actor, 0.05f); // 0.5 rad: within 0.785
    EXPECT_TRUE(mServer.mReplicated.empty());
    Tick(*actor, 0.05f); // 1.0 rad
    ASSERT_EQ(mServer.mReplicated.size(), 1u);
    // The heading travels as a fraction of a full turn scaled to the positive 32-bit range: 1.0
    // rad is about 0.159 of a turn, some 341.8 million. The sum is done in double because a float
    // cannot hold that many digits.
    const int32_t packed = int32_t(double(actor->vs.mHeading) / (2.0 * kPi) * 2147483647.0);
    EXPECT_EQ(mServer.mReplicated[0], (RecordingServerFront::Replicated{31, 72, packed, 0}));
    EXPECT_EQ(actor->mSentHeading, actor->vs.mHeading);
    mServer.mPlayers = 1; // alone: never
    // Two radians from the heading last sent, well past the threshold, so only the missing second
    // player keeps it quiet.
    actor->SetHeading(3.0f);
    Tick(*actor, 0.01f);
    EXPECT_EQ(mServer.mReplicated.size(), 1u);
    // Others in the game but no network: neither the heading nor the motion goes out.
    mServer.mPlayers = 2;
    mServer.mNetworked = false;
    mServer.mMessages.clear();
    actor->SetHeading(5.0f);
    // Far more than the distance allowed at level 0, so the silence is due to the network being
    // off.
    actor->SetPosition(actor->s.mPosition + Vector3(0.0f, 500.0f, 0.0f));
    Tick(*actor, 0.01f);
    EXPECT_EQ(mServer.mReplicated.size(), 1u);
    EXPECT_TRUE(mServer.mMessages.empty());
    // The record of what was sent stays behind, since nothing went out.
    EXPECT_NE(actor->mSentHeading, actor->vs.mHeading);
}

TEST_F(ActorNetwork, HeadingMessageDecodesToRadians) {
    const struct {
        int32_t arg;
        float remote, applied;
    } cases[] = {{1 << 30, kPi, kPi}, {0, 0.0f, 0.0f}, {-(1 << 29), -kPi / 2, 1.5f * kPi}};
    for (const auto& c : cases) {
        Actor* actor = MakeActor();
        // The argument 0 hands control to the network, which makes this actor a copy.
        actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
        actor->HandleMessage(Actor::kMsgHeading, c.arg, 0);
        EXPECT_NEAR(actor->mRemoteHeading, c.remote, 1e-5f) << c.arg;
        // The message only stores the heading; the next tick applies it.
        Tick(*actor, 0.1f);
        EXPECT_NEAR(actor->vs.mHeading, c.applied, 1e-5f) << c.arg;
    }
}

TEST_F(ActorNetwork, CopiesSteerTowardTheReportedTrack) {
    const struct {
        const char* what;
        Vector3 reported, reportedVelocity, expectedVelocity;
        float correction;
    } cases[] = {
        {"meets the track two seconds ahead", {20, 0, 0}, {10, 0, 0}, {20, 0, 0}, 2.0f},
        {"on the spot takes the velocity", {0, 0, 0}, {10, 5, 0}, {10, 5, 0}, 2.0f},
        {"told to stand still nearby stops", {15, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},
        {"told to stand still far off goes there", {40, 0, 0}, {0, 0, 0}, {20, 0, 0}, 2.0f},
    };
    for (const auto& c : cases) {
        Actor* actor = MakeActor();
        actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
        EXPECT_FALSE(actor->IsControlledLocally());
        std::string bytes = MotionMessage(31, c.reported, c.reportedVelocity);
        Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(actor->ApplyNetworkUpdate(message)) << c.what;
        EXPECT_EQ(*actor->GetVelocity(), c.expectedVelocity) << c.what;
        EXPECT_EQ(actor->mCorrectionTime, c.correction) << c.what;
    }
    // When the correction runs out the copy takes the reported velocity.
    Actor* actor = MakeActor();
    actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
    // Off the ground, so that the position follows from the velocity alone.
    actor->vs.mPlacement = 0;
    std::string bytes = MotionMessage(31, {20, 0, 0}, {10, 0, 0});
    Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    actor->ApplyNetworkUpdate(message);
    Tick(*actor, 1.0f);
    EXPECT_EQ(actor->s.mPosition, Vector3(20.0f, 0.0f, 0.0f));
    Tick(*actor, 1.0f); // the countdown lands on 0 exactly: still due
    EXPECT_EQ(*actor->GetVelocity(), Vector3(20.0f, 0.0f, 0.0f));
    // By now the copy is at 40, where the reported track is after two seconds. With the correction
    // over, it keeps to that track at the reported 10.
    Tick(*actor, 1.0f);
    EXPECT_EQ(*actor->GetVelocity(), Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(actor->mCorrectionTime, 0.0f);
}

TEST_F(ActorNetwork, ShortMotionMessagesChangeNothing) {
    Actor* actor = MakeActor();
    actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
    // Only the type, then type and id, then the whole message less its last byte. Even with just
    // that byte lost, neither the velocity nor the remote position may be taken over in part.
    for (size_t length : {size_t(1), size_t(5), size_t(28)}) {
        WorldLogCapture log;
        std::string bytes = MotionMessage(31, {20, 0, 0}, {10, 0, 0}).substr(0, length);
        Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        EXPECT_FALSE(actor->ApplyNetworkUpdate(message)) << length;
        EXPECT_EQ(*actor->GetVelocity(), Vector3::Zero()) << length;
        EXPECT_EQ(actor->mRemotePosition, Vector3::Zero()) << length;
        EXPECT_TRUE(log.Contains("cut short")) << length;
    }
}

// A tick, of the server or of a client, advances the order's clock of an actor steered here or
// from afar, and runs the tick of its kind: the steering here (which starts from no turn), the
// copy's step by its velocity there. A tick without its time does neither.
TEST_F(ActorTest, ATickAdvancesTheOrderClockAndRunsTheTickOfItsKind) {
    for (bool local : {true, false}) {
        for (int message : {MsgTick, MsgClientTick}) {
            Actor* actor = MakeActor();
            if (!local)
                actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
            actor->ms.mVelocity = Vector3(8.0f, 0.0f, 0.0f);
            actor->mOrderTime = 2.0f;
            // A value the steering would not produce here, so the check can tell whether the
            // steering ran: it starts from 0, while a copy's tick leaves the 3 alone.
            actor->mTurnSpeed = 3.0f;
            float dt = 0.5f;
            const int answer = actor->HandleMessage(message, reinterpret_cast<intptr_t>(&dt), 0);
            EXPECT_EQ(actor->mOrderTime, 2.5f) << local << " " << message;
            EXPECT_EQ(actor->mTurnSpeed, local ? 0.0f : 3.0f) << local << " " << message;
            if (local)
                EXPECT_EQ(answer, 1) << message;
            else
                EXPECT_EQ(actor->s.mPosition, Vector3(4.0f, 0.0f, 0.0f)) << message;
            // A null time argument: the clock has to stay at the 2.5 that the first tick left.
            actor->HandleMessage(message, 0, 0);
            EXPECT_EQ(actor->mOrderTime, 2.5f) << local << " " << message;
        }
    }
}

TEST_F(ActorTest, StateRecordsAreTheFieldsAheadOfTheMover) {
    Actor* actor = MakeActor({1.0f, 2.0f, 0.0f});
    actor->mCollisionBox = {3.0f, 4.0f, 5.0f};
    actor->mTurnRate = 1.5f;
    actor->mSightRange = 600.0f;
    actor->mNightFactor = 0.5f;
    // The direction is given with length 2 and is expected in the record with length 1.
    actor->DriveToFacing({100.0f, 0.0f, 0.0f}, {0.0f, 2.0f});
    // A turn order leaves a running drive active, so the record has both orders set at once. The
    // other way round, a drive order would cancel the turn.
    actor->DriveThrough({7.0f, 8.0f, 9.0f}, 0.25f);
    actor->mOrderTime = 1.25f;
    const std::string network =
        Bytes().Vec({3.0f, 4.0f, 5.0f}).F32(1.5f).F32(600.0f).F32(0.5f).str();
    const std::string saved = Bytes()
                                  .Raw(network)
                                  .U8(1)
                                  .Vec({7.0f, 8.0f, 9.0f})
                                  .F32(0.25f)
                                  .U8(1)
                                  .Vec({100.0f, 0.0f, 0.0f})
                                  .U8(0)
                                  .Vec({0.0f, 1.0f, 0.0f})
                                  .F32(1.25f)
                                  .U8(0)
                                  .str();
    // The fields add up to 72 bytes; this check ties the bytes spelled out here to the size the
    // class declares.
    ASSERT_EQ(saved.size(), size_t(Actor::kSavedStateSize));
    const struct {
        int write;
        const std::string& own;
    } cases[] = {{MsgWriteNetworkState, network}, {MsgWriteState, saved}};
    for (const auto& c : cases) {
        const std::string written = WrittenBy(*actor, c.write);
        EXPECT_EQ(written.substr(0, c.own.size()), c.own) << c.write;
        // Slices the actor down to its mover part, whose own record must be exactly what follows
        // the actor's fields.
        Mover bases(*actor);
        EXPECT_EQ(written.substr(c.own.size()), WrittenBy(bases, c.write)) << c.write;
        Actor copy;
        std::string bytes = written;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        // The id that reads a record is taken to be the one after the id that writes it.
        copy.HandleMessage(c.write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed()) << c.write;
        // Writing the copy out again compares every recorded field at once, those of the base
        // classes included.
        EXPECT_EQ(WrittenBy(copy, c.write), written) << c.write;
        // Cut short anywhere in the actor's part: refused, the object keeps its record.
        WorldLogCapture log;
        Actor untouched;
        const std::string before = WrittenBy(untouched, c.write);
        // One byte short of the actor's own part, so all its fields but the last are there in
        // full. None of them may be kept.
        std::string cut = written.substr(0, c.own.size() - 1);
        Buffer shortBuffer(reinterpret_cast<uint8_t*>(cut.data()), cut.size());
        untouched.HandleMessage(c.write + 1, reinterpret_cast<intptr_t>(&shortBuffer), 0);
        EXPECT_EQ(WrittenBy(untouched, c.write), before) << c.write;
        EXPECT_TRUE(log.Contains("Actor state of object 0 is cut short")) << c.write;
    }
}

TEST_F(ActorTest, FactoryMakesAnActorThatClonesWithoutItsOrders) {
    std::unique_ptr<GameThing> made(CreateObjectByName("ACTOR"));
    auto* actor = dynamic_cast<Actor*>(made.get());
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->ObjectTypeBits & (type_bits::kActor | type_bits::kMover),
              type_bits::kActor | type_bits::kMover);
    actor->ms.mMaxSpeed = 50.0f;
    actor->mTurnRate = 3.0f;
    actor->DriveTo({100.0f, 0.0f, 0.0f}, false);
    // Puts the original under network control, so that the clone being locally controlled shows
    // this is not inherited.
    actor->HandleMessage(Actor::kMsgNetworkControl, 0, 0);
    std::unique_ptr<GameThing> copy(actor->Clone());
    // Compares the exact type; a cast alone would also accept a class derived from Actor.
    ASSERT_EQ(typeid(*copy), typeid(Actor));
    const Actor& clone = static_cast<Actor&>(*copy);
    EXPECT_EQ(clone.mTurnRate, 3.0f);
    EXPECT_EQ(clone.GetMaxSpeed(), 50.0f);
    // The target is copied although the order is not active, so a clone's position field says
    // nothing about a running drive.
    EXPECT_EQ(clone.mDriveToPosition, Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(clone.mDriveToActive);
    EXPECT_TRUE(clone.mStopToTurn);
    EXPECT_TRUE(clone.IsControlledLocally());
    EXPECT_EQ(clone.mOrderTime, Actor::kNoOrderTime);
}

TEST_F(ActorTest, SightShrinksAtNightAndMovingMeansOrderedOnTheHost) {
    Actor* actor = MakeActor();
    actor->mNightFactor = 0.5f;
    // In the fixture's starting state the factor in force is 1, not the 0.5 stored in the actor.
    EXPECT_EQ(actor->GetNightFactor(), 1.0f);
    actor->DriveTo({500.0f, 0.0f, 0.0f}, true);
    // No tick has run since the order was given: on the server the order itself counts as moving.
    EXPECT_TRUE(actor->IsMoving());
    // The order is still active, but away from the server it no longer counts, and the velocity is
    // still zero.
    mServer.mServer = false;
    EXPECT_FALSE(actor->IsMoving()); // a client goes by its velocity
    actor->SetVelocity({0.1f, 0.0f, 0.0f});
    EXPECT_TRUE(actor->IsMoving());
}

} // namespace
