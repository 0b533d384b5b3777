/*
 * Gives the flying shots their looks, launch sounds and special rules. The kinds with sprites or
 * fountains register those members in their constructors, Build loads and starts them, and
 * ShotKind's tick then advances them before calling Step. Draw reads what those steps left behind.
 * Two kinds leave this pattern: Lightning spans shooter and target anew every tick, and
 * EnergySpiral replaces itself with energy balls at launch.
 */
#include "units/ShotKinds.h"

#include "common/renderer/Renderer.h"
#include "sound/SoundEffects.h"
#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"
#include "units/EnergyBall.h"
#include "units/ShotGeometry.h"
#include "units/UnitActions.h"
#include "world/ObjectAnimator.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>

namespace {

constexpr float kRisingPull = 196.2f;  // 20 x gravity
// Multiplied by the step twice: a tick of 0.1 s changes the pull by 19.62.
constexpr float kPullGrowth = 1962.0f; // per second squared, each tick
constexpr float kPlasmaDrift = 9.81f;  // the plasma sparks' slow rise
constexpr float kMissileCone = 10.0f;  // degrees
const Vector3 kForward(1.0f, 0.0f, 0.0f);

// The shot's local +x axis turned into the world; effects that lie along the flight take their
// direction from here.
Vector3 FlightAxis(const Quat& orientation) {
    Vector3 axis;
    orientation.Rotate(kForward, axis);
    return axis;
}

} // namespace

// ---- Fireball

Fireball::Fireball() {
    mTypeBits2 |= effect_bits::kFireball;
    Track();
}

// The base's copy brings no registered parts, so the copy registers its own members. Pointers
// taken from `other` would step the wrong object's sprites.
Fireball::Fireball(const Fireball& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kFireball;
    Track();
}

// Call this once per object, which is why it sits in the constructors and not in Build, which runs
// on every visual set-up. The lists only grow, so a second call would advance the head and both
// fountains twice a tick.
void Fireball::Track() {
    TrackSprite(mHead);
    TrackFountain(mTrailFountain, &mTrailFountain.mCentre);
    TrackFountain(mSparkFountain, &mSparkFountain.mCentre);
}

// The fountains hold pointers to the sprite members beside them, so sprites and fountains must
// stay together in one object.
void Fireball::Build() {
    LoadEffectSprite(mHead, "napalm_head", 0.4f, 0.35f, 1, 1);
    LoadEffectSprite(mTrail, "smoke_red_anim", 0.25f, 0.35f, 3, 3);
    LoadEffectSprite(mSpark, "napalm_head", 0.05f, 0.35f, 1, 1);
    mTrailFountain.mSprite = &mTrail;
    mTrailFountain.Setup(1, 50, 1, Matrix43(), s.mPosition, 1.0f);
    StartFountain(mTrailFountain, 1.0f, 1.0f, 1.0f, kRisingPull);
    mSparkFountain.mSprite = &mSpark;
    mSparkFountain.Setup(1, 50, 1, Matrix43(), s.mPosition, 5.0f);
    StartFountain(mSparkFountain, 5.0f, 3.0f, 1.0f, kRisingPull);
}

uint16_t Fireball::LaunchSound() const {
    return gSoundNapalmShotLaunch;
}

void Fireball::Step(float seconds) {
    // The smoke climbs ever faster while the sparks sink.
    const float growth = kPullGrowth * seconds * seconds;
    // Tick has already updated the fountains when Step runs, so the new pull first counts on the
    // next tick.
    mTrailFountain.mAcceleration.z += growth;
    mSparkFountain.mAcceleration.z -= growth;
}

void Fireball::Draw(const Vector3& viewer) {
    DrawFacingViewer(mHead, viewer, s.mPosition);
    mTrailFountain.Draw();
    mSparkFountain.Draw();
}

// ---- AcidBlob

AcidBlob::AcidBlob() {
    mTypeBits2 |= effect_bits::kAcidBlob;
    Track();
}

AcidBlob::AcidBlob(const AcidBlob& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kAcidBlob;
    Track();
}

// mDrop is not registered: it is only the picture that mDrops draws with, and is reached through
// the fountain's mSprite.
void AcidBlob::Track() {
    TrackSprite(mHead);
    TrackFountain(mDrops, &mDrops.mCentre);
}

void AcidBlob::Build() {
    LoadEffectSprite(mHead, "acid_blob_anim", 0.4f, 0.35f, 3, 3);
    LoadEffectSprite(mDrop, "acid_blob_anim", 0.05f, 0.35f, 3, 3);
    mDrops.mSprite = &mDrop;
    mDrops.Setup(1, 50, 1, Matrix43(), s.mPosition, 1.0f);
    // The growth constant serves here as the starting pull too: ten times kRisingPull and with the
    // opposite sign.
    StartFountain(mDrops, 1.0f, 1.0f, 1.0f, -kPullGrowth);
}

void AcidBlob::Step(float seconds) {
    mDrops.mAcceleration.z -= kPullGrowth * seconds * seconds;
}

void AcidBlob::Draw(const Vector3& viewer) {
    DrawFacingViewer(mHead, viewer, s.mPosition);
    mDrops.Draw();
}

// ---- PlasmaBall

PlasmaBall::PlasmaBall() {
    mTypeBits2 |= effect_bits::kPlasmaBall;
    Track();
}

PlasmaBall::PlasmaBall(const PlasmaBall& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kPlasmaBall;
    Track();
}

// mRing is left out on purpose: several rings of different ages share that one sprite, so Draw
// picks a frame for each from its age instead of stepping the sprite.
void PlasmaBall::Track() {
    TrackSprite(mHead);
    TrackFountain(mWhiteFountain, &mWhiteFountain.mCentre);
    TrackFountain(mBlipFountain, &mBlipFountain.mCentre);
}

void PlasmaBall::Build() {
    LoadEffectSprite(mHead, "napalm_head", 0.4f, 0.35f, 1, 1);
    LoadEffectSprite(mRing, "ring_blast_anim", 0.75f, 0.1f, 3, 3);
    LoadEffectSprite(mWhite, "white_particles", 0.05f, 0.35f, 1, 1);
    LoadEffectSprite(mBlip, "blip_anim", 0.05f, 0.1f, 3, 3);
    mWhiteFountain.mSprite = &mWhite;
    mWhiteFountain.Setup(1, 250, 1, Matrix43(), s.mPosition, 1.0f);
    StartFountain(mWhiteFountain, 1.0f, 1.0f, 10.0f);
    mBlipFountain.mSprite = &mBlip;
    mBlipFountain.Setup(1, 105, 1, Matrix43(), s.mPosition, 25.0f);
    StartFountain(mBlipFountain, 1.0f, 1.0f, 5.0f);
    // Spacing is measured from here, so the first ring appears only once the shot is more than 30
    // units away. A repeated set-up also drops the rings still showing.
    mLastRingPoint = s.mPosition;
    mRings = {};
}

uint16_t PlasmaBall::LaunchSound() const {
    return gSoundPlasmaLaunch;
}

int32_t PlasmaBall::ActiveRings() const {
    return int32_t(
        std::count_if(mRings.begin(), mRings.end(), [](const Ring& ring) { return ring.active; }));
}

// Leaves a ring behind whenever the shot has moved more than kRingSpacing since the last one, at
// most one per tick, and retires rings by age. Six slots of half a second allow about twelve rings
// a second, so above roughly 360 units a second the slots can run out and the gaps widen.
void PlasmaBall::Step(float seconds) {
    if (DistanceSquared(s.mPosition, mLastRingPoint) > kRingSpacing * kRingSpacing) {
        auto free = std::find_if(mRings.begin(), mRings.end(),
                                 [](const Ring& ring) { return !ring.active; });
        // With no free slot the last ring point stays put, so the next tick tries again.
        if (free != mRings.end()) {
            *free = Ring{s.mPosition, 0.0f, true};
            mLastRingPoint = s.mPosition;
        }
    }
    for (Ring& ring : mRings) {
        if (!ring.active)
            continue;
        // A ring placed in this tick is aged at once, so it is first drawn one step old.
        ring.age += seconds;
        if (ring.age > kRingSeconds)
            ring.active = false;
    }
    mWhiteFountain.mAcceleration.z += kPlasmaDrift * seconds * seconds;
}

void PlasmaBall::Draw(const Vector3& viewer) {
    DrawFacingViewer(mHead, viewer, s.mPosition);
    mWhiteFountain.Draw();
    mBlipFountain.Draw();
    // At least 1, so that the last frame index below cannot become -1 for a sprite without frames.
    const int32_t frames = std::max(mRing.GetFrameCount(), 1);
    // Taken from the present orientation for all rings: they stay where they were dropped but turn
    // with the shot.
    const Vector3 along = FlightAxis(vs.mOrientation);
    for (const Ring& ring : mRings) {
        if (!ring.active)
            continue;
        // With 9 frames an age of 0.3 s gives 5.4, so frame 5. At exactly 0.5 s the ring is still
        // active and would give 9, hence the cap at 8.
        const int32_t frame =
            std::min(int32_t(ring.age / kRingSeconds * float(frames)), frames - 1);
        // Both faces, so the ring shows from in front and behind.
        mRing.Draw(along, ring.position, frame);
        mRing.Draw(along * -1.0f, ring.position, frame);
    }
}

// ---- Lightning2

Lightning2::Lightning2() {
    TrackSprite(mBall);
}

Lightning2::Lightning2(const Lightning2& other) : ShotKind(other) {
    TrackSprite(mBall);
}

void Lightning2::Build() {
    LoadEffectSprite(mBall, "light_ball_b", 0.4f, 0.25f, 3, 3);
}

uint16_t Lightning2::LaunchSound() const {
    return gSoundLightShotLaunch;
}

void Lightning2::Draw(const Vector3& viewer) {
    DrawFacingViewer(mBall, viewer, s.mPosition);
}

// ---- Missile

Missile::Missile() {
    mTypeBits2 |= effect_bits::kMissile;
    Track();
}

Missile::Missile(const Missile& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kMissile;
    Track();
}

void Missile::Track() {
    TrackSprite(mFlame);
    TrackFountain(mSmokeFountain, &mSmokeFountain.mOrigin);
    TrackFountain(mSparkFountain, &mSparkFountain.mOrigin);
}

void Missile::Build() {
    // A copy starts with a null model and gets its own pointer here. Null is allowed afterwards,
    // since DrawShotModel then draws nothing and the flame and fountains still show.
    mModel = LoadShotModel("weapons\\missile");
    LoadEffectSprite(mFlame, "light_star", 0.5f, 0.35f, 1, 1);
    LoadEffectSprite(mSmoke, "smoke_red_anim", 0.2f, 0.35f, 3, 3);
    LoadEffectSprite(mSpark, "white_particles", 0.05f, 0.35f, 1, 1);
    const Vector3 axis = FlightAxis(vs.mOrientation);
    mSmokeFountain.mSprite = &mSmoke;
    mSmokeFountain.Setup(1, DetailCount(200.0f), 4, Matrix43(), s.mPosition, axis, kMissileCone);
    StartFountain(mSmokeFountain, 60.0f, 10.0f, 1.0f);
    mSparkFountain.mSprite = &mSpark;
    mSparkFountain.Setup(1, DetailCount(400.0f), 8, Matrix43(), s.mPosition, axis, kMissileCone);
    StartFountain(mSparkFountain, 60.0f, 10.0f, 2.0f);
}

uint16_t Missile::LaunchSound() const {
    return gSoundMissileLaunch;
}

// Only the emitter's position is carried along by the common tick; the direction must be renewed
// here, or the cones would keep pointing along the launch axis after a turn.
void Missile::Step(float) {
    const Vector3 axis = FlightAxis(vs.mOrientation);
    mSmokeFountain.mDirection = axis;
    mSparkFountain.mDirection = axis;
}

void Missile::Draw(const Vector3& viewer) {
    DrawFacingViewer(mFlame, viewer, s.mPosition);
    mSmokeFountain.Draw();
    mSparkFountain.Draw();
    DrawShotModel(mModel);
}

// ---- LaserBolt

LaserBolt::LaserBolt() {
    mTypeBits2 |= effect_bits::kLaserBolt;
    Track();
}

LaserBolt::LaserBolt(const LaserBolt& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kLaserBolt;
    Track();
}

void LaserBolt::Track() {
    TrackSprite(mGlow);
    TrackFountain(mSparkFountain, &mSparkFountain.mOrigin);
}

void LaserBolt::Build() {
    mModel = LoadShotModel("weapons\\laserbolt");
    LoadEffectSprite(mGlow, "blue_particles", 0.4f, 0.35f, 1, 1);
    LoadEffectSprite(mSpark, "white_particles", 0.05f, 0.35f, 1, 1);
    mSparkFountain.mSprite = &mSpark;
    // The cone points straight up and no Step turns it, so the sparks rise the same way whatever
    // the bolt's heading; only their origin follows the shot.
    mSparkFountain.Setup(1, 300, 10, Matrix43(), s.mPosition, Vector3(0.0f, 0.0f, 1.0f),
                         kMissileCone);
    StartFountain(mSparkFountain, 4.0f, 2.0f, 3.0f, kRisingPull);
}

uint16_t LaserBolt::LaunchSound() const {
    return gSoundLaserLaunch;
}

void LaserBolt::Draw(const Vector3& viewer) {
    DrawFacingViewer(mGlow, viewer, s.mPosition);
    mSparkFountain.Draw();
    DrawShotModel(mModel);
}

// ---- Lightning

Lightning::Lightning() {
    TrackSprite(mBase);
}

Lightning::Lightning(const Lightning& other) : ShotKind(other) {
    TrackSprite(mBase);
}

// Answers the pose message itself, without passing it to the base: the model is posed by the
// shot's own age, so the motion and the lifetime checked in Step run on one clock.
int Lightning::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id != MsgPoseAtAge)
        return ShotKind::HandleMessage(id, arg1, arg2);
    if (ObjectAnimator* animator = GetAnimator())
        animator->Animate(mShotAge);
    return 0;
}

void Lightning::Build() {
    LoadEffectSprite(mBase, "lghtng_base_anim", 0.125f, 0.0625f, 2, 2);
    ObjectAnimator* animator = GetAnimator();
    // A missing animator and a motion without length both come out as 0 and fall back to
    // kDefaultSeconds, so the bolt always has a positive lifetime.
    const float motionSeconds = animator ? animator->PlayNamedMotion(String("lightning")) : 0.0f;
    mShowSeconds = motionSeconds > 0.0f ? motionSeconds : kDefaultSeconds;
    // Both ends start at the shot, giving a bolt of no length until the first Step sets them.
    mFrom = mTo = s.mPosition;
}

void Lightning::Step(float) {
    Vector3 target;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // The order matters: the database is checked before it is dereferenced for the target. The
    // muzzle goes straight into mFrom, while the target goes through a local, so mTo keeps its
    // last value on failure.
    if (!GetOwnerMuzzle(mFrom) || !objects || !mTarget.GetPosition(*objects, target)) {
        RemoveUnitObject(*this);
        return;
    }
    mTo = target;
    FaceAlong(mTo - mFrom);
    UpdateCollisionCenter();
    // The age already includes this tick. With 0.5 s to show and ticks of 0.2 s, the bolt goes on
    // the third, at 0.6 s.
    if (mShotAge >= mShowSeconds)
        RemoveUnitObject(*this);
}

void Lightning::Draw(const Vector3& viewer) {
    DrawFacingViewer(mBase, viewer, s.mPosition);
    // Named as VObject's because ShotKind::Render is what calls Draw; a plain Render() here would
    // recurse without end.
    VObject::Render();
}

// ---- The spirals

EnergySpiral::EnergySpiral() {
    mTypeBits2 |= effect_bits::kEnergySpiral;
}

EnergySpiral::EnergySpiral(const EnergySpiral& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kEnergySpiral;
}

// Replaces the base's launch without calling it. Only the server spawns the balls, so that clients
// do not add their own, but the spiral removes itself on both sides.
void EnergySpiral::LaunchAtObject(GameThing& object, int32_t ownerId) {
    if (GetServerFront().IsServer()) {
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        const GameThing* ball = objects ? objects->FindTemplate(String("EnergyBall")) : nullptr;
        // A missing template skips the loop altogether. For an unturned spiral, ball 3 stands at
        // 180 degrees and leaves along (-0.707, 0, 0.707).
        for (int32_t i = 0; ball && i < kSpiralBalls; ++i) {
            GameThing* spawned = SpawnUnitObject(s.mPlayerId, *ball, s.mPosition);
            auto* energy = dynamic_cast<EnergyBall*>(spawned);
            // Also covers a failed spawn, since dynamic_cast of null gives null; the remaining
            // balls are still tried.
            if (!energy)
                continue;
            energy->mTarget = Target::AtObject(object.s.mId);
            energy->mOwnerId = ownerId;
            energy->StartCircleOfDeath(SpiralBallDirection(i, vs.mOrientation),
                                       EnergyBall::kSpiralRise);
        }
    }
    // Comes last because the loop still reads this shot's position, orientation and player.
    RemoveUnitObject(*this);
}

PlasmaSpiral::PlasmaSpiral() {
    mTypeBits2 |= effect_bits::kPlasmaSpiral;
}

PlasmaSpiral::PlasmaSpiral(const PlasmaSpiral& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kPlasmaSpiral;
}
