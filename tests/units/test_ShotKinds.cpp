// The shot kinds: the energy ball's rise-and-home path and its ring trail, the spirals' launch,
// the plasma ball's rings, the lightning bolt's end, the ray beams' aim and flashes, the energy
// beam's tail, launch sounds, particle counts by detail, copies and the ball's state record.

#include "sound/SoundEffects.h"
#include "tests/units/EffectTestSupport.h"
#include "units/CombatEffects.h"
#include "units/EffectTypeBits.h"
#include "units/EnergyBall.h"
#include "units/ShotBeams.h"
#include "units/ShotClasses.h"
#include "units/ShotGeometry.h"
#include "units/ShotKinds.h"
#include "world/ObjectAnimator.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

namespace {

// Spawns shots of each kind from templates and checks their paths, trails, looks and sounds over
// hand-fed ticks. The fixture registers the shot classes first, since templates are made by class
// name, and unregisters them at the end. The usual path is AddShotKindTemplate for speed and
// collision, SpawnShot for a copy of army 1, LaunchAtObject for target and shooter, and then Tick.
// Where the mode is set to kStill, the ordinary flight is switched off so that the kind's own work
// can be read alone.
constexpr float kThird = std::numbers::pi_v<float> / 3.0f;

class ShotKindsTest : public EffectFixture {
protected:
    ShotKindsTest() { RegisterShotClasses(); }
    ~ShotKindsTest() override { UnregisterShotClasses(); }

    // A template of the shot kind named as its class, at the given top speed.
    template <typename T>
    T* AddShotKindTemplate(const char* className, float speed = 200.0f) {
        // The cast is unchecked, so className has to name T or a class derived from it, as the
        // launch sound test does with ShotKind.
        auto* shot = static_cast<T*>(AddEffectTemplate(className));
        shot->ms.mMaxSpeed = shot->ms.mCurSpeed = speed;
        shot->s.mCollisionRadius = 2.0f;
        shot->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                                 collision_bits::kActiveCollider | collision_bits::kShot;
        return shot;
    }
    // A shot spawned from its template for army 1.
    template <typename T>
    T* SpawnShot(const char* name, const Vector3& at) {
        auto* shot = dynamic_cast<T*>(SpawnEffect(name, 1, at));
        // An expectation is used because a fatal assertion needs a function that returns void.
        EXPECT_NE(shot, nullptr) << name;
        return shot;
    }
    // A thing that stands in the way of rays.
    GameThing* AddTargetAt(int32_t id, const Vector3& at, float radius = 10.0f) {
        // The thing goes to player 2, while the shots are spawned for army 1.
        auto* thing = new GameThing;
        thing->s.mCollisionRadius = radius;
        thing->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable;
        thing->s.mbTargetable = 1;
        return Add(thing, id, 2, at);
    }
    static bool IsRemoved(const GameThing& object) { return !object.s.mbActive; }
};

// The path has two phases: a rise at a quarter of the top speed along the starting direction, then
// homing at full speed with the aim renewed every step. The direction has equal y and z parts, so
// the rise moves both alike and leaves x alone, although the target lies along x.
TEST_F(ShotKindsTest, ACircleOfDeathRisesAlongItsDirectionThenHomesAtFullSpeed) {
    AddShotKindTemplate<EnergyBall>("EnergyBall", 100.0f);
    GameThing* target = AddTargetAt(50, Vector3(400, 0, 0));
    auto* ball = SpawnShot<EnergyBall>("EnergyBall", Vector3::Zero());
    ball->mTarget = Target::AtObject(target->s.mId);
    const Vector3 up = Normalized(Vector3(0, 1, 1));
    ball->StartCircleOfDeath(up, 40.0f);
    ASSERT_NE(ball->GetCircleOfDeath(), nullptr);
    EXPECT_EQ(ball->mMotionMode, Projectile::kMovementFunction);
    EXPECT_FLOAT_EQ(ball->GetCircleOfDeath()->mReleaseHeight, 40.0f);
    EXPECT_NEAR(ball->GetVelocity()->Length(), 25.0f, 1e-3f) << "a quarter of its top speed";

    // Rising: straight along the direction until it has passed the release height.
    int risingTicks = 0;
    // The rise takes about 23 ticks; the cap ends the loop for a ball that does not start homing.
    while (!ball->GetCircleOfDeath()->mHoming && risingTicks < 1000) {
        const Vector3 before = ball->s.mPosition;
        Tick(*ball, 0.1f);
        const Vector3 moved = ball->s.mPosition - before;
        EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
        EXPECT_NEAR(moved.y, moved.z, 1e-4f);
        ++risingTicks;
    }
    EXPECT_GT(ball->s.mPosition.z, 40.0f);
    // A tick climbs 25 * 0.1 * 0.707, about 1.77 units. The step that passes 40 and one more at
    // most belong to the rise, so the ball ends less than two steps, 3.54 units, above it.
    EXPECT_LT(ball->s.mPosition.z, 40.0f + 3.6f) << "homing starts the step after it passes";

    // Homing: each step sets full speed toward where the target stands now.
    Tick(*ball, 0.1f);
    EXPECT_NEAR(ball->GetVelocity()->Length(), 100.0f, 1e-3f);
    target->SetPosition(Vector3(-400, 0, 0));
    // The aim is taken from where the ball stands before it moves, so that point has to be kept
    // from before the tick.
    const Vector3 from = ball->s.mPosition;
    Tick(*ball, 0.1f);
    const Vector3 aimed = Normalized(*ball->GetVelocity());
    const Vector3 wanted = Normalized(target->s.mPosition - from);
    EXPECT_NEAR(aimed.x, wanted.x, 1e-4f);
    EXPECT_NEAR(aimed.z, wanted.z, 1e-4f);
}

// The circle is stepped directly on a ball that is not in the world. With no lifetime the ball
// gets kFallSeconds and loses its collision bits, while one with 5 s left keeps both. Either way
// half a second of falling changes only the z part of its velocity, and 10 units a second along x
// carry it 5 units.
TEST_F(ShotKindsTest, AHomingBallWhoseTargetIsGoneFallsAndGetsTwoSecondsOnlyWithoutALifetime) {
    struct Case {
        float duration;
        float expectedDuration;
        int32_t expectedCollision;
    };
    const int32_t collides = collision_bits::kSphere | collision_bits::kCollidable;
    for (const Case& c : {Case{0.0f, CircleOfDeath::kFallSeconds, 0}, Case{5.0f, 5.0f, collides}}) {
        EnergyBall ball;
        ball.ms.mMaxSpeed = 100.0f;
        ball.s.mDuration = c.duration;
        ball.s.mCollisionType = collides;
        ball.mTarget = Target::AtObject(999); // nothing has that id
        CircleOfDeath circle(Vector3(0, 0, 1), -10.0f);
        // Set by hand to skip the rise.
        circle.mHoming = true;
        ball.SetVelocity(Vector3(10, 0, 0));
        circle.Step(ball, 0.5f);
        EXPECT_FLOAT_EQ(ball.s.mDuration, c.expectedDuration) << c.duration;
        EXPECT_EQ(ball.s.mCollisionType, c.expectedCollision) << c.duration;
        EXPECT_FLOAT_EQ(ball.GetVelocity()->z, -CircleOfDeath::kFallAcceleration * 0.5f);
        EXPECT_FLOAT_EQ(ball.GetVelocity()->x, 10.0f) << "it keeps its way while it falls";
        EXPECT_FLOAT_EQ(ball.s.mPosition.x, 5.0f);
    }
}

// The balls are made and the spiral ends within the launch call, with no tick between. Each ball
// takes over the spiral's target and its shooter, 7, and starts rising at a quarter of its own top
// speed, not the spiral's.
TEST_F(ShotKindsTest, AnEnergySpiralLaunchesSixBallsSixtyDegreesApartAndGoes) {
    AddShotKindTemplate<EnergyBall>("EnergyBall", 80.0f);
    AddShotKindTemplate<EnergySpiral>("EnergySpiral");
    GameThing* target = AddTargetAt(50, Vector3(500, 0, 0));
    auto* spiral = SpawnShot<EnergySpiral>("EnergySpiral", Vector3(0, 0, 10));
    spiral->LaunchAtObject(*target, 7);
    EXPECT_TRUE(IsRemoved(*spiral));

    const std::vector<EnergyBall*> balls = InWorld<EnergyBall>();
    ASSERT_EQ(balls.size(), 6u);
    std::vector<float> angles;
    for (const EnergyBall* each : balls) {
        const EnergyBall& ball = *each;
        EXPECT_EQ(ball.mOwnerId, 7);
        EXPECT_EQ(ball.mTarget.mObjectId, 50);
        EXPECT_EQ(ball.mMotionMode, Projectile::kMovementFunction);
        ASSERT_NE(ball.GetCircleOfDeath(), nullptr);
        EXPECT_FLOAT_EQ(ball.GetCircleOfDeath()->mReleaseHeight, 50.0f);
        const Vector3& d = ball.GetCircleOfDeath()->mDirection;
        angles.push_back(std::atan2(d.y, d.x));
        EXPECT_NEAR(d.z, std::sqrt(0.5f), 1e-5f);
        EXPECT_NEAR(ball.GetVelocity()->Length(), 20.0f, 1e-3f) << "a quarter of 80";
    }
    // One ball every sixty degrees round the spiral's up axis.
    std::set<int> sixths;
    // The angles run from minus to plus half a turn, so k lies between -3 and 3. Adding 6 and
    // taking the remainder by 6 turns -1 into 5 and makes -3 and 3, which are the same direction,
    // one entry. Six entries then mean six different directions.
    for (float angle : angles) {
        const float k = std::round(angle / kThird);
        EXPECT_NEAR(angle, k * kThird, 1e-4f);
        sixths.insert((int(k) + 6) % 6);
    }
    EXPECT_EQ(sixths.size(), 6u);
}

// The two causes are tested apart. First the ball template is missing on the server, and the
// spiral must still go. Then the template is added before the server flag is cleared, so the lack
// of balls can come only from being a client.
TEST_F(ShotKindsTest, ASpiralOnAClientOrWithoutABallTemplateLaunchesNothing) {
    AddShotKindTemplate<EnergySpiral>("EnergySpiral");
    GameThing* target = AddTargetAt(50, Vector3(500, 0, 0));
    auto* lonely = SpawnShot<EnergySpiral>("EnergySpiral", Vector3::Zero());
    lonely->LaunchAtObject(*target, 7);
    EXPECT_TRUE(IsRemoved(*lonely));
    EXPECT_TRUE(InWorld<EnergyBall>().empty());

    AddShotKindTemplate<EnergyBall>("EnergyBall");
    mServer.mServer = false;
    auto* onClient = SpawnShot<EnergySpiral>("EnergySpiral", Vector3::Zero());
    onClient->LaunchAtObject(*target, 7);
    EXPECT_TRUE(InWorld<EnergyBall>().empty());
}

// Unlike the energy spiral it stays in the world and flies itself: half a second at 100 units a
// second is 50 units.
TEST_F(ShotKindsTest, APlasmaSpiralIsLaunchedLikeAPlainShotAndReachesItsTarget) {
    AddShotKindTemplate<PlasmaSpiral>("PlasmaSpiral", 100.0f);
    GameThing* target = AddTargetAt(50, Vector3(100, 0, 0));
    auto* spiral = SpawnShot<PlasmaSpiral>("PlasmaSpiral", Vector3::Zero());
    spiral->LaunchAtObject(*target, 7);
    EXPECT_EQ(spiral->mOwnerId, 7);
    EXPECT_EQ(spiral->mTarget.mObjectId, 50);
    Tick(*spiral, 0.5f);
    EXPECT_NEAR(spiral->s.mPosition.x, 50.0f, 1e-3f);
}

// The ring dropped at 31 keeps new ones from coming at 70 and 100, though each lies more than 30
// units on. It is gone at 130, but no new ring comes in that same tick, so the next one is dropped
// at 140.
TEST_F(ShotKindsTest, AnEnergyBallKeepsAtMostOneRingAndDropsTheNextThirtyUnitsOn) {
    AddShotKindTemplate<EnergyBall>("EnergyBall");
    auto* ball = SpawnShot<EnergyBall>("EnergyBall", Vector3::Zero());
    ball->mMotionMode = Projectile::kStill;
    struct Step {
        float x;      // where the ball is put before the tick
        size_t rings; // rings after the tick
    };
    // 0.1 s ticks: a ring lives 0.25 s, so it is gone on the fourth tick after its drop.
    const Step steps[] = {{20, 0}, {31, 1}, {70, 1}, {100, 1}, {130, 0}, {140, 1}};
    for (const Step& step : steps) {
        ball->SetPosition(Vector3(step.x, 0, 0));
        Tick(*ball, 0.1f);
        EXPECT_EQ(ball->mRings.size(), step.rings) << step.x;
    }
    ASSERT_EQ(ball->mRings.size(), 1u);
    EXPECT_EQ(ball->mRings[0].position, Vector3(140, 0, 0));
    // The new ring already has the age of the tick that dropped it: 0.1 s of 0.25 s is 0.4 of the
    // way from 0.125 to 0.25, which gives 0.175.
    EXPECT_NEAR(ball->mRings[0].size.x, 0.125f + 0.125f * 0.1f / 0.25f, 1e-5f)
        << "grown by the scale keys";
}

// Both records go through the same steps, with the read message being the write message's id plus
// one.
TEST_F(ShotKindsTest, AnEnergyBallRecordCarriesItsPathInSavesAndOnTheNetwork) {
    for (int id : {MsgWriteNetworkState, MsgWriteState}) {
        EnergyBall source;
        source.ms.mMaxSpeed = 100.0f;
        source.SetPosition(Vector3(10, 20, 30));
        source.StartCircleOfDeath(Vector3(0, 0, 1), 40.0f);
        Buffer buffer(4096);
        source.HandleMessage(id, reinterpret_cast<intptr_t>(&buffer), 0);
        const size_t size = buffer.GetOffset();
        buffer.Rewind();
        EnergyBall copy;
        copy.ms.mMaxSpeed = 100.0f;
        copy.HandleMessage(id + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed());
        // The reader must stop exactly where the writer did, or whatever follows in the same
        // buffer would be read from the wrong place.
        EXPECT_EQ(buffer.GetOffset(), size);
        ASSERT_NE(copy.GetCircleOfDeath(), nullptr) << id;
        EXPECT_NEAR(copy.GetCircleOfDeath()->mReleaseHeight,
                    source.GetCircleOfDeath()->mReleaseHeight, 1e-3f);
        EXPECT_EQ(copy.mMotionMode, Projectile::kMovementFunction);
    }
    EnergyBall plain;
    const std::string written = WrittenBy(plain, MsgWriteState);
    EXPECT_EQ(written.substr(0, 1), std::string(1, '\0')) << "no path: the flag byte 0 only";

    WorldLogCapture log;
    Buffer cut(3);
    // The first byte, 1, says that a path follows, and two more bytes are too few for one. The
    // read has to fail, leave the ball without a path and name the class in the log.
    cut.WriteU8(1), cut.WriteU8(2), cut.WriteU8(3);
    cut.Rewind();
    EnergyBall ball;
    EXPECT_EQ(ball.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&cut), 0), 0);
    EXPECT_EQ(ball.GetCircleOfDeath(), nullptr);
    EXPECT_TRUE(log.Contains("EnergyBall")) << log.GetText();
}

// Seven drops 0.05 s apart take 0.35 s, less than the half second a ring lives, so the seventh
// finds all six slots taken. The last ring point then stays at 186, the place of the sixth.
// Because it did not move on, the ball still counts as far enough from it, and the waiting ring
// goes out once a slot is free.
TEST_F(ShotKindsTest, APlasmaBallWithSixLiveRingsAddsNoneUntilOneExpires) {
    AddShotKindTemplate<PlasmaBall>("PlasmaBall");
    auto* ball = SpawnShot<PlasmaBall>("PlasmaBall", Vector3::Zero());
    ball->mMotionMode = Projectile::kStill;
    for (int i = 1; i <= 7; ++i) {
        ball->SetPosition(Vector3(31.0f * float(i), 0, 0));
        Tick(*ball, 0.05f);
        EXPECT_EQ(ball->ActiveRings(), std::min(i, PlasmaBall::kRingSlots)) << i;
    }
    EXPECT_EQ(ball->mLastRingPoint, Vector3(31.0f * 6.0f, 0, 0)) << "the seventh found no slot";
    Tick(*ball, 0.2f); // the first ring passes half a second
    EXPECT_EQ(ball->ActiveRings(), PlasmaBall::kRingSlots - 1);
    // A tick of zero seconds ages nothing, so the count can go up only through the slot freed in
    // the tick before.
    Tick(*ball, 0.0f); // the freed slot takes the waiting ring
    EXPECT_EQ(ball->ActiveRings(), PlasmaBall::kRingSlots);
    EXPECT_EQ(ball->mLastRingPoint, Vector3(31.0f * 7.0f, 0, 0));
}

// The template's duration of 0 leaves the showing time to the bolt itself. The first bolt outlives
// 0.1 s and ends when another kDefaultSeconds takes it past its time. The second gets only 0.01 s,
// far less than its time, so its end has to come from the missing shooter.
TEST_F(ShotKindsTest, LightningGoesWhenItsShooterDiesOrItsTimeIsUp) {
    AddShotKindTemplate<Lightning>("Lightning")->s.mDuration = 0.0f;
    GameThing* shooter = AddTargetAt(40, Vector3::Zero());
    GameThing* target = AddTargetAt(50, Vector3(200, 0, 0));
    auto* bolt = SpawnShot<Lightning>("Lightning", Vector3::Zero());
    bolt->mMotionMode = Projectile::kStill;
    bolt->LaunchAtObject(*target, shooter->s.mId);
    Tick(*bolt, 0.1f);
    EXPECT_FALSE(IsRemoved(*bolt));
    EXPECT_EQ(bolt->mTo, target->s.mPosition);
    Tick(*bolt, Lightning::kDefaultSeconds);
    EXPECT_TRUE(IsRemoved(*bolt)) << "shown for its time";

    auto* orphan = SpawnShot<Lightning>("Lightning", Vector3::Zero());
    orphan->mMotionMode = Projectile::kStill;
    orphan->LaunchAtObject(*target, shooter->s.mId);
    mObjects.MarkForRemoval(shooter);
    mObjects.PurgeRemoved(true);
    Tick(*orphan, 0.01f);
    EXPECT_TRUE(IsRemoved(*orphan));
}

// A model with one named motion of a given length that remembers the clock it is posed at.
class MotionRecorder : public ObjectAnimator {
public:
    MotionRecorder(const char* motion, float seconds) : mMotion(motion), mSeconds(seconds) {}
    const MotionInfo* LookUpMotion(int32_t) const override { return nullptr; }
    void StartMotion(const MotionInfo&, bool) override {}
    // A length of 0 tells the caller that the model has no motion of that name, and the bolt then
    // falls back to its default time.
    float PlayNamedMotion(const String& name) override {
        if (mMotion != name.GetText())
            return 0.0f;
        mPlaying = mMotion;
        return mSeconds;
    }
    // Keeps every clock value it is given, so a test can compare the posed time with the shot's
    // age.
    float Animate(float clock) override {
        mPosedAt.push_back(clock);
        return 0.0f;
    }
    int32_t GetLevelCount() const override { return 0; }
    int32_t GetLevel() const override { return 0; }
    void SetLevel(int32_t) override {}
    void SetUpdate(bool) override {}
    Model* GetLevelModel(int32_t) override { return nullptr; }

    std::string mMotion, mPlaying;
    float mSeconds;
    std::vector<float> mPosedAt;
};

// The bolt lasts as long as its model's "lightning" motion; without that motion, half a second.
TEST_F(ShotKindsTest, LightningLivesAsLongAsItsMotionAndPosesAtItsAge) {
    AddShotKindTemplate<Lightning>("Lightning")->s.mDuration = 0.0f;
    GameThing* shooter = AddTargetAt(40, Vector3::Zero());
    GameThing* target = AddTargetAt(50, Vector3(200, 0, 0));
    const struct {
        const char* motion;
        float motionSeconds, life;
    } cases[] = {
        {"lightning", 1.2f, 1.2f},
        {"lightning", 0.2f, 0.2f},
        {"zap", 1.2f, Lightning::kDefaultSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion + std::to_string(c.motionSeconds));
        auto* bolt = SpawnShot<Lightning>("Lightning", Vector3::Zero());
        bolt->mMotionMode = Projectile::kStill;
        auto recorder = std::make_unique<MotionRecorder>(c.motion, c.motionSeconds);
        MotionRecorder& model = *recorder;
        // The bolt was spawned before it had this model, so the message below is needed to make it
        // look for the motion and take its length.
        bolt->SetAnimator(std::move(recorder));
        bolt->HandleMessage(MsgInitVisuals, 0, 0); // its look, on the model it now has
        EXPECT_EQ(bolt->mShowSeconds, c.life);
        EXPECT_EQ(model.mPlaying, std::string(c.motion) == "lightning" ? "lightning" : "");
        bolt->LaunchAtObject(*target, shooter->s.mId);
        // Three quarters of the life leave the bolt standing, and the last quarter with a
        // millisecond on top ends it. For 1.2 s these are ticks of 0.9 s and 0.301 s.
        Tick(*bolt, c.life * 0.75f);
        model.mPosedAt.clear(); // the tick's own posing
        bolt->HandleMessage(MsgPoseAtAge, 0, 0);
        ASSERT_EQ(model.mPosedAt.size(), 1u);
        EXPECT_EQ(model.mPosedAt.back(), bolt->mShotAge);
        // An exact comparison works because the age is a single tick added to zero.
        EXPECT_EQ(model.mPosedAt.back(), c.life * 0.75f);
        EXPECT_FALSE(IsRemoved(*bolt));
        Tick(*bolt, c.life * 0.25f + 0.001f);
        EXPECT_TRUE(IsRemoved(*bolt)) << "gone when its motion has played";
    }
}

// The beam's position is the point where its ray ends. The far target at 2000 is beyond kReach, so
// the ray ends at its full length along x. The near one stops it at y = 300, the centre of the
// thing and not its near side at 280. The same beam is launched twice, so the second launch must
// replace the first target.
TEST_F(ShotKindsTest, ARayBeamSitsWhereItsRayStops) {
    AddShotKindTemplate<Vulcan>("Vulcan");
    AddShotKindTemplate<SuckRay>("SuckRay");
    // The shooter is itself a collidable sphere around the muzzle, so the ray must pass it by or
    // the beam would end at the origin.
    GameThing* shooter = AddTargetAt(40, Vector3::Zero(), 5.0f);
    GameThing* far = AddTargetAt(50, Vector3(2000, 0, 0), 5.0f);
    GameThing* near = AddTargetAt(51, Vector3(0, 300, 0), 20.0f);
    for (const char* kind : {"Vulcan", "SuckRay"}) {
        auto* beam = SpawnShot<RayBeam>(kind, Vector3::Zero());
        beam->mMotionMode = Projectile::kStill;
        beam->LaunchAtObject(*far, shooter->s.mId);
        Tick(*beam, 0.01f);
        EXPECT_NEAR(beam->s.mPosition.x, RayBeam::kReach, 1e-2f) << kind << ": out of reach";
        beam->LaunchAtObject(*near, shooter->s.mId);
        Tick(*beam, 0.01f);
        EXPECT_NEAR(beam->s.mPosition.y, 300.0f, 0.5f) << kind << ": at the thing in the way";
        EXPECT_EQ(beam->mHitPoint, beam->s.mPosition);
    }
}

TEST_F(ShotKindsTest, AVulcanFlashesEveryTenthOfASecondAndStopsWithoutItsShooter) {
    FakeSound sounds;
    SetWorldSound(&sounds);
    // The sound id is a global that outlives this test, so its old value is kept and put back at
    // the end.
    const uint16_t steady = gSoundVulcanSteady;
    gSoundVulcanSteady = sounds.RegisterSound("vulcanstdy.wav");
    AddShotKindTemplate<Vulcan>("Vulcan");
    GameThing* shooter = AddTargetAt(40, Vector3::Zero(), 5.0f);
    GameThing* target = AddTargetAt(50, Vector3(200, 0, 0), 5.0f);
    auto* gun = SpawnShot<Vulcan>("Vulcan", Vector3(0, 0, 0));
    gun->mMotionMode = Projectile::kStill;
    gun->LaunchAtObject(*target, shooter->s.mId);
    EXPECT_TRUE(gun->mFlashOn);
    std::vector<bool> flashes;
    for (int i = 0; i < 6; ++i) {
        Tick(*gun, 0.06f);
        flashes.push_back(gun->mFlashOn);
    }
    // The timer passes 0.1 s at 0.12, 0.24 and 0.36 s (ticks 2, 4, 6).
    EXPECT_EQ(flashes, (std::vector<bool>{true, false, false, true, true, false}));
    // One entry after six ticks: the steady sound is started once and not again with each flash.
    EXPECT_EQ(sounds.mPlayed, std::vector<std::string>{"vulcanstdy.wav"});

    shooter->SetPosition(Vector3(0, 50, 0));
    Tick(*gun, 0.01f);
    EXPECT_EQ(gun->mMuzzle, Vector3(0, 50, 0)) << "the muzzle follows its shooter";
    mObjects.MarkForRemoval(shooter);
    mObjects.PurgeRemoved(true);
    for (int i = 0; i < 5; ++i)
        Tick(*gun, 0.06f);
    EXPECT_FALSE(gun->mFlashOn);
    EXPECT_EQ(gun->mMuzzle, Vector3(0, 50, 0)) << "the last muzzle stays";
    EXPECT_EQ(sounds.mPlayed.size(), 1u);
    gSoundVulcanSteady = steady;
    // The recorder is a local about to go out of scope, so the world gets the fixture's sound back
    // first.
    SetWorldSound(&mSound);
}

// The muzzle is at the origin, so a ring's y is its parameter times that of the hit point, with 1
// at the hit point and 0 at the muzzle. At 0.25 s ring 0 has 0.75 and ring 1 about 0.083.
TEST_F(ShotKindsTest, ASuckRaysRingsRunFromTheHitPointToTheMuzzleOnceASecond) {
    AddShotKindTemplate<SuckRay>("SuckRay");
    GameThing* shooter = AddTargetAt(40, Vector3::Zero(), 5.0f);
    GameThing* target = AddTargetAt(50, Vector3(0, 300, 0), 20.0f);
    auto* ray = SpawnShot<SuckRay>("SuckRay", Vector3::Zero());
    ray->mMotionMode = Projectile::kStill;
    ray->LaunchAtObject(*target, shooter->s.mId);
    Tick(*ray, 0.25f);
    for (int32_t i = 0; i < SuckRay::kRings; ++i) {
        const float s = SuckRingParameter(0.25f, i);
        EXPECT_FLOAT_EQ(ray->mRingParameters[size_t(i)], s);
        EXPECT_NEAR(ray->mRingPositions[size_t(i)].y, s * ray->mHitPoint.y, 1e-3f);
    }
}

// The first tick takes the head to 80, less than 100 units out, so the tail stays at the launch
// point. The second takes it to 160 and the tail follows at 60. Entry 0 of the path is the tail,
// entry 1 the head.
TEST_F(ShotKindsTest, AnEnergyBeamDrawsFromItsLaunchPointUntilItIsAHundredUnitsOut) {
    AddShotKindTemplate<EnergyBeam>("EnergyBeam", 400.0f);
    GameThing* target = AddTargetAt(50, Vector3(1000, 0, 0));
    auto* beam = SpawnShot<EnergyBeam>("EnergyBeam", Vector3(0, 0, 0));
    beam->LaunchAtObject(*target, 7);
    Tick(*beam, 0.2f);
    EXPECT_NEAR(beam->s.mPosition.x, 80.0f, 1e-3f);
    EXPECT_EQ(beam->mPath[0], Vector3::Zero()) << "still near where it started";
    EXPECT_EQ(beam->mPath[1], beam->s.mPosition);
    Tick(*beam, 0.2f);
    EXPECT_NEAR(beam->mPath[0].x, 160.0f - 100.0f, 1e-3f);
    EXPECT_EQ(beam->mStream.mPointCount, 2);
}

// The sound comes with the spawn, before any launch or tick. Each row puts an id from the recorder
// into the kind's global and restores the old one afterwards, so no row changes what another
// hears.
TEST_F(ShotKindsTest, EachKindPlaysItsLaunchSoundWhereItStarts) {
    FakeSound sounds;
    SetWorldSound(&sounds);
    struct Case {
        const char* kind;
        uint16_t* sound;
        const char* file;
    };
    const Case cases[] = {
        {"Fireball", &gSoundNapalmShotLaunch, "napalmshotlnch.wav"},
        {"PlasmaBall", &gSoundPlasmaLaunch, "plasmalnch.wav"},
        {"EnergyBall", &gSoundEBallShotLaunch, "eballshotlnch.wav"},
        {"Missile", &gSoundMissileLaunch, "missilelnch.wav"},
        {"LaserBolt", &gSoundLaserLaunch, "laserlnch.wav"},
        {"Lightning2", &gSoundLightShotLaunch, "lightshotlnch.wav"},
        {"SuckRay", &gSoundSuckRayLaunch, "asuckraylnch.wav"},
        {"EnergyBeam", &gSoundBeamShotLaunch, "beamshotlnch.wav"},
    };
    for (const Case& c : cases) {
        const uint16_t saved = *c.sound;
        *c.sound = sounds.RegisterSound(c.file);
        AddShotKindTemplate<ShotKind>(c.kind);
        // Cleared after the template is made, so that only the spawn can fill the list.
        sounds.mPlayed.clear();
        SpawnShot<ShotKind>(c.kind, Vector3::Zero());
        EXPECT_EQ(sounds.mPlayed, std::vector<std::string>{c.file}) << c.kind;
        *c.sound = saved;
    }
    SetWorldSound(&mSound);
}

// The counts are a tenth of the full 200 and 400 for each step of the setting plus one: setting 2
// gives three tenths, so 60 and 120, and setting 0 still gives 20 and 40. The product is
// truncated, so a value a hair below 60 would end as 59, which is why the precision matters.
TEST_F(ShotKindsTest, MissileParticleCountsFollowTheDetailTruncatedInSinglePrecision) {
    AddShotKindTemplate<Missile>("Missile");
    struct Case {
        int setting;
        int32_t smoke, sparks;
    };
    for (const Case& c :
         {Case{9, 200, 400}, Case{4, 100, 200}, Case{0, 20, 40}, Case{2, 60, 120}}) {
        // The setting has to be in place before the spawn, because the fountains are already
        // filled when it returns.
        SetDetailSetting(c.setting);
        auto* missile = SpawnShot<Missile>("Missile", Vector3::Zero());
        EXPECT_EQ(missile->mSmokeFountain.GetParticleCount(), c.smoke) << c.setting;
        EXPECT_EQ(missile->mSparkFountain.GetParticleCount(), c.sparks) << c.setting;
    }
}

TEST_F(ShotKindsTest, MissilesAndBoltsLoadTheirModelsAndGoWithoutThem) {
    AddShotKindTemplate<Missile>("Missile");
    AddShotKindTemplate<LaserBolt>("LaserBolt");
    GetObjectVisualSettings().modelPath = ".\\Models\\";
    // Only the bolt's model is reported missing, so the missile shows that loading works with the
    // same model path.
    mRecording.mMissing.insert(".\\Models\\weapons\\laserbolt.sob");
    auto* missile = SpawnShot<Missile>("Missile", Vector3::Zero());
    auto* bolt = SpawnShot<LaserBolt>("LaserBolt", Vector3::Zero());
    EXPECT_NE(missile->mModel, nullptr);
    EXPECT_EQ(bolt->mModel, nullptr);
    // The speed is changed on the spawned bolt and not on its template, and 100 units a second
    // give 50 in half a second.
    bolt->ms.mMaxSpeed = bolt->ms.mCurSpeed = 100.0f;
    bolt->mTarget = Target::AtPoint(Vector3(100, 0, 0));
    Tick(*bolt, 0.5f);
    EXPECT_NEAR(bolt->s.mPosition.x, 50.0f, 1e-3f) << "it flies all the same";
}

// The original has a filled trail, checked first, so the twin's count of 0 shows that the look is
// not copied. The class bits must be there all the same, since other code tells the kinds apart by
// them.
TEST_F(ShotKindsTest, ACopyOfAKindStartsWithAnEmptyLookAndItsClassBits) {
    AddShotKindTemplate<Fireball>("Fireball");
    auto* fireball = SpawnShot<Fireball>("Fireball", Vector3::Zero());
    ASSERT_GT(fireball->mTrailFountain.GetParticleCount(), 0);
    // The caller owns what Clone returns, and this twin is not put into the world, so the pointer
    // has to delete it.
    std::unique_ptr<GameThing> copy(fireball->Clone());
    auto* twin = dynamic_cast<Fireball*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->mTrailFountain.GetParticleCount(), 0);
    EXPECT_TRUE(twin->ObjectTypeBits & type_bits::kProjectile);
    EXPECT_TRUE(twin->mTypeBits2 & effect_bits::kFireball);
    Tick(*twin, 0.1f); // an unbuilt look ticks harmlessly
}

// The shots come straight from the class factory and are neither spawned nor launched, so they
// have no target, shooter or place in the world. Both kinds of tick and the draw have to cope with
// that.
TEST_F(ShotKindsTest, NoShotKindBreaksOnABareTickOrDraw) {
    for (const char* name :
         {"Fireball", "AcidBlob", "PlasmaBall", "EnergyBall", "EnergySpiral", "PlasmaSpiral",
          "Missile", "LaserBolt", "Lightning", "Lightning2", "Vulcan", "SuckRay", "EnergyBeam"}) {
        std::unique_ptr<GameThing> shot(CreateObjectByName(name));
        ASSERT_NE(shot, nullptr) << name;
        EXPECT_TRUE(shot->ObjectTypeBits & type_bits::kProjectile) << name;
        Tick(*shot, 0.1f);
        Tick(*shot, 0.1f, MsgClientTick);
        // The factory returns the general base type, and drawing needs the VObject part that every
        // shot kind has.
        static_cast<VObject*>(shot.get())->Render();
    }
}

} // namespace
