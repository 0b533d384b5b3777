/*
 * Aims, animates and draws the beam weapons. Vulcan and SuckRay cast a ray from the muzzle in each
 * step and draw between the muzzle and the point it hits, whereas EnergyBeam trails a particle
 * stream behind a moving head. Build prepares sprites, fountains and line buffers, Step refreshes
 * the geometry, and Draw only uses what those two left behind. For the ray beams the shot's own
 * position is the hit point, so the muzzle has to be kept separately.
 */
#include "units/ShotBeams.h"

#include "common/renderer/Renderer.h"
#include "sound/SoundEffects.h"
#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"
#include "units/ShotGeometry.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kSparkLift = 1471.5f; // 150 x gravity

void SetLine(LineList& lines, int32_t index, const Vector3& from, const Vector3& to, Color near,
             Color far) {
    lines[index].SetPosition(from.x, from.y, from.z);
    lines[index].SetColor(near);
    lines[index + 1].SetPosition(to.x, to.y, to.z);
    lines[index + 1].SetColor(far);
}

} // namespace

Vector3 CastBeam(const Vector3& muzzle, const Vector3& toward, int32_t shooterId) {
    const Vector3 along = toward - muzzle;
    // A target exactly at the muzzle gives no direction to normalise, so the beam has no length.
    if (along.LengthSquared() <= 0.0f)
        return muzzle;
    const Vector3 direction = Normalized(along);
    // Starts as the far end of the beam, which stands when there is no world to cast the ray in.
    Vector3 hit = muzzle + direction * RayBeam::kReach;
    if (ObjectDatabase* objects = GetWorldGame().GetObjects())
        objects->RayCast(muzzle, direction, shooterId, hit, RayBeam::kReach);
    return hit;
}

void DrawLinesAt(LineList& lines, const Vector3& origin) {
    // The vertices are relative to the origin, which this matrix adds back; a line's near end is
    // therefore the zero vector.
    gRenderer.SetWorldMatrix43(Matrix43(origin));
    gRenderer.SetMaterial(gRenderer.GetColorMaterial(255, 255, 255));
    lines.Draw();
}

// Returns false when the target cannot be found, leaving hit point and position from the last
// successful aim.
bool RayBeam::Aim() {
    Vector3 target;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects || !mTarget.GetPosition(*objects, target))
        return false;
    // The ray passes every shot, and this one too whatever its template's collision says.
    const int32_t collision = s.mCollisionType;
    s.mCollisionType = collision | collision_bits::kShot;
    mHitPoint = CastBeam(mMuzzle, target, mOwnerId);
    // The shot bit is borrowed for the ray cast alone; left set, it would change how the shot
    // itself collides.
    s.mCollisionType = collision;
    SetPosition(mHitPoint);
    UpdateCollisionCenter();
    return true;
}

// ---- Vulcan

Vulcan::Vulcan() {
    mTypeBits2 |= effect_bits::kVulcan;
    TrackFountain(mSparks, nullptr);
}

// Only the base is copied. Sprites, sparks and tracer start empty until Build, and each copy
// tracks its own fountain.
Vulcan::Vulcan(const Vulcan& other) : RayBeam(other) {
    mTypeBits2 |= effect_bits::kVulcan;
    TrackFountain(mSparks, nullptr);
}

int Vulcan::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRemoved)
        PlayAtShot(gSoundVulcanEnd);
    return RayBeam::HandleMessage(id, arg1, arg2);
}

void Vulcan::Build() {
    // Must come before Aim, which moves the shot from the muzzle to the hit point. It also gives
    // the hit point a value in case Aim finds no target.
    mMuzzle = mHitPoint = s.mPosition;
    Aim();
    LoadEffectSprite(mFlash, "light_star", 0.25f, 0.35f, 1, 1);
    LoadEffectSprite(mImpact, "smoke_red_anim", 0.25f, 0.35f, 3, 3);
    LoadEffectSprite(mSpark, "napalm_head", 0.05f, 0.35f, 1, 1);
    mSparks.mSprite = &mSpark;
    mSparks.Setup(1, 80, 10, Matrix43(), mHitPoint, 5.0f);
    StartFountain(mSparks, 60.0f, 5.0f, 1.0f, kSparkLift);
    mFlashOn = true;
    mFlashTimer = 0.0f;
    mTracer.Allocate(2);
}

void Vulcan::Step(float seconds) {
    Aim();
    mSparks.mCentre = mHitPoint;
    if (!FollowShooter())
        return; // the last muzzle stays, and the gun no longer flashes
    mFlashTimer += seconds;
    if (mFlashTimer <= kFlashSeconds) {
        mImpact.Update(seconds);
        return;
    }
    // Subtracting the period instead of clearing the timer carries the excess over, so the
    // flashing keeps its average rate under uneven ticks. One step toggles at most once.
    mFlashTimer -= kFlashSeconds;
    mFlashOn = !mFlashOn;
    if (mFlashOn) {
        // Sparks and firing sound come only as the flash goes on, once in every two periods.
        mSparks.EmitAll();
        PlayAtShot(gSoundVulcanSteady);
    }
}

void Vulcan::Draw(const Vector3& viewer) {
    if (mFlashOn) {
        DrawFacingViewer(mFlash, viewer, mMuzzle);
        // Until Build has allocated the two vertices there is nothing to write the tracer into.
        if (mTracer.GetVertexCount() == 2) {
            SetLine(mTracer, 0, Vector3::Zero(), mHitPoint - mMuzzle, Color(128, 64, 0, 255),
                    Color(255, 255, 0, 255));
            DrawLinesAt(mTracer, mMuzzle);
        }
    }
    DrawFacingViewer(mImpact, viewer, mHitPoint);
    mSparks.Draw();
}

// ---- SuckRay

SuckRay::SuckRay() {
    mTypeBits2 |= effect_bits::kSuckRay;
    TrackFountain(mSparks, nullptr);
}

SuckRay::SuckRay(const SuckRay& other) : RayBeam(other) {
    mTypeBits2 |= effect_bits::kSuckRay;
    TrackFountain(mSparks, nullptr);
}

void SuckRay::Build() {
    mMuzzle = mHitPoint = s.mPosition;
    Aim();
    LoadEffectSprite(mSpark, "white_particles", 0.05f, 0.35f, 1, 1);
    mSparks.mSprite = &mSpark;
    mSparks.Setup(1, 80, 10, Matrix43(), mHitPoint, 20.0f);
    StartFountain(mSparks, 4.0f, 1.0f, 1.0f, kSparkLift);
    LoadEffectSprite(mRing, "suck_ring", 0.12f, 1.0f, 1, 1);
    mRingTimer = 0.0f;
    mStrands.Allocate(kStrands * 2);
}

uint16_t SuckRay::LaunchSound() const {
    return gSoundSuckRayLaunch;
}

void SuckRay::Step(float seconds) {
    Aim();
    FollowShooter();
    mSparks.mCentre = mHitPoint;
    mRingTimer += seconds;
    // The cycle restarts after one second, and all rings take their place along the beam from this
    // one timer.
    if (mRingTimer > 1.0f)
        mRingTimer = 0.0f;
    for (int32_t i = 0; i < kRings; ++i) {
        const float s = SuckRingParameter(mRingTimer, i);
        mRingParameters[size_t(i)] = s;
        // Parameter 0 is the muzzle and 1 the hit point; 0.25 lies a quarter of the way along.
        mRingPositions[size_t(i)] = mMuzzle * (1.0f - s) + mHitPoint * s;
    }
}

void SuckRay::Draw(const Vector3&) {
    // Step goes on without a shooter, but the whole beam disappears from view.
    if (!HasOwner())
        return;
    const Vector3 along = mHitPoint - mMuzzle;
    for (int32_t i = 0; i < kRings; ++i) {
        // Rings widen towards the hit point: at parameter 0.5 the size is 0.6, at the far end 1.2.
        const float size = 1.2f * mRingParameters[size_t(i)];
        mRing.SetSize(Vector3(size, size, size));
        mRing.Draw(along, mRingPositions[size_t(i)], -1);
        // The second draw faces the opposite way along the beam.
        mRing.Draw(along * -1.0f, mRingPositions[size_t(i)], -1);
    }
    mSparks.Draw();
    if (mStrands.GetVertexCount() != uint32_t(kStrands * 2))
        return;
    for (int32_t k = 0; k < kStrands; ++k) {
        // Strands are 0.4 pi, or 72 degrees, apart, and the shot's age turns them together. At age
        // 0 strand 1 ends about 0.95 radii along x and 0.31 along z from the hit point.
        const float a = mShotAge * kTwistPerSecond + float(k) * 0.4f * std::numbers::pi_v<float>;
        const Vector3 end =
            along + Vector3(kStrandRadius * std::sin(a), 0.0f, kStrandRadius * std::cos(a));
        SetLine(mStrands, k * 2, Vector3::Zero(), end, Color(0, 128, 64, 255),
                Color(0, 255, 128, 255));
    }
    DrawLinesAt(mStrands, mMuzzle);
}

// ---- EnergyBeam

EnergyBeam::EnergyBeam() {
    mTypeBits2 |= effect_bits::kEnergyBeam;
    TrackFountain(mStream, nullptr);
}

EnergyBeam::EnergyBeam(const EnergyBeam& other) : ShotKind(other) {
    mTypeBits2 |= effect_bits::kEnergyBeam;
    TrackFountain(mStream, nullptr);
}

// When the target is gone or already reached, the last direction stays, so the beam never loses
// its heading.
void EnergyBeam::AimHead() {
    Vector3 target;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (objects && mTarget.GetPosition(*objects, target) &&
        (target - s.mPosition).LengthSquared() > 0.0f)
        mHeadDirection = Normalized(target - s.mPosition);
}

void EnergyBeam::Build() {
    // A fallback that must precede AimHead, which may leave the direction untouched.
    mHeadDirection = Vector3(1.0f, 0.0f, 0.0f);
    AimHead();
    // Kept because the shot moves on, while BeamTail needs the starting point in every step.
    mLaunchPoint = s.mPosition;
    Vector3 target = s.mPosition;
    if (ObjectDatabase* objects = GetWorldGame().GetObjects())
        mTarget.GetPosition(*objects, target);
    mPath = {s.mPosition, target};
    LoadEffectSprite(mParticle, "red_particles", 0.05f, 0.35f, 1, 1);
    mStream.mSprite = &mParticle;
    mStream.Setup(1, DetailCount(150.0f), DetailCount(10.0f), Matrix43(), 2, mPath.data(), 400.0f);
    StartFountain(mStream, 0.0f, 0.0f, 6.0f);
}

uint16_t EnergyBeam::LaunchSound() const {
    return gSoundBeamShotLaunch;
}

void EnergyBeam::Step(float) {
    AimHead();
    // Replaces the launch-to-target path from Build with a stretch that ends at the shot's present
    // position, so the stream travels with it.
    mPath = {BeamTail(s.mPosition, mHeadDirection, mLaunchPoint), s.mPosition};
    mStream.SetPath(2, mPath.data());
}

void EnergyBeam::Draw(const Vector3&) {
    mStream.Draw();
}
