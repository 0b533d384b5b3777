/*
 * Flies a glowing shot that leaves growing rings behind it and can follow a two-stage path, first
 * out along a launch direction and then toward its target. The shot base owns the path object as
 * its movement function, while the ball keeps a bare pointer to it so that the path can be written
 * into state records. The path's step moves the shot, and the ball's own step just spawns and ages
 * rings. In a state record the path stands before the base class's part, so reading has to take it
 * first as well.
 */
#include "units/EnergyBall.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "sound/SoundEffects.h"
#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/WorldGame.h"

#include <cmath>

namespace {

constexpr float kFirstTickSeconds = 0.01f;
// Seventeen bytes: three floats of direction, the rise and the homing flag. The leading flag byte
// is checked apart.
constexpr std::size_t kPathRecordSize = 3 * 4 + 4 + 1;
const Vector3 kForward(1.0f, 0.0f, 0.0f);

} // namespace

// Moves with the velocity left by the previous step and sets the next one afterwards, so a change
// of course shows one step late. The release test uses the height before the move: a ball that
// crosses the height in this step switches in the next one and turns toward its target in the step
// after that.
void CircleOfDeath::Step(Projectile& shot, float seconds) {
    const Vector3 start = shot.s.mPosition;
    Vector3 velocity = *shot.GetVelocity();
    shot.SetPosition(start + velocity * seconds);
    if (!mHoming) {
        if (start.z > mReleaseHeight)
            mHoming = true; // from the next step
        return;
    }
    Vector3 target;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (objects && shot.mTarget.GetPosition(*objects, target)) {
        const Vector3 toward = target - start;
        // At zero distance there is no direction to normalise, so the ball stands still on its
        // target.
        velocity = toward.LengthSquared() > 0.0f ? Normalized(toward) * shot.GetMaxSpeed()
                                                 : Vector3::Zero();
    } else {
        // The target is gone: the ball drops and burns out. A ball that was to live until
        // removed gets its two seconds too, or it would fall for ever.
        if (shot.s.mDuration <= 0.0f) {
            shot.s.mDuration = kFallSeconds;
            shot.s.mCollisionType = 0;
            shot.NoteCollidabilityChanged();
        }
        // The drop builds up on the velocity the ball had: a step of 0.05 s takes 9.81 off the
        // vertical speed, and the sideways speed stays.
        velocity.z -= kFallAcceleration * seconds;
    }
    shot.SetVelocity(velocity);
}

EnergyBall::EnergyBall() {
    mTypeBits2 |= effect_bits::kEnergyBall;
    Track();
}

// Takes over the growth keys but not the path, the rings or the last drop point. The pointer to
// the path stays null, since the other ball's path belongs to the other ball.
EnergyBall::EnergyBall(const EnergyBall& other) : ShotKind(other), mScale(other.mScale) {
    mTypeBits2 |= effect_bits::kEnergyBall;
    Track();
}

void EnergyBall::Track() {
    TrackSprite(mBall);
    TrackFountain(mParticleFountain, &mParticleFountain.mCentre);
    TrackFountain(mBlipFountain, &mBlipFountain.mCentre);
}

// The direction must have unit length, as it is scaled straight into a speed: with a top speed of
// 200 the ball rises at 50. The release height is fixed here, so a ball at height 10 with a rise
// of 40 is released above 50.
void EnergyBall::StartCircleOfDeath(const Vector3& direction, float rise) {
    auto circle = std::make_unique<CircleOfDeath>(direction, s.mPosition.z + rise);
    // Taken before the move, which leaves the unique pointer empty.
    mCircle = circle.get();
    SetMovementFunction(std::move(circle));
    mMotionMode = kMovementFunction;
    SetVelocity(direction * (GetMaxSpeed() * kRiseSpeedShare));
    const float firstTick = kFirstTickSeconds;
    // Sent last, because the tick needs the path and the velocity in place.
    HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&firstTick), 0);
}

void EnergyBall::WritePath(Buffer& buffer) const {
    buffer.WriteU8(mCircle ? 1 : 0);
    if (!mCircle)
        return;
    WriteField(buffer, mCircle->mDirection);
    // Stored relative to the ball, and negative once it has passed the release height: at 60 with
    // a release at 50 it writes -10.
    buffer.WriteF32(mCircle->mReleaseHeight - s.mPosition.z);
    buffer.WriteU8(mCircle->mHoming ? 1 : 0);
}

// Fills the caller's variables and leaves the ball untouched, so a rejected record changes nothing
// here. A ball without a path is a success with `has` false.
bool EnergyBall::ReadPath(Buffer& buffer, bool& has, Vector3& direction, float& rise,
                          uint8_t& homing) {
    uint8_t flag = 0;
    if (!CheckRecordRoom(buffer, 1, "EnergyBall path", s.mId) || !buffer.ReadU8(flag))
        return false;
    has = flag != 0;
    if (!has)
        return true;
    if (!CheckRecordRoom(buffer, kPathRecordSize, "EnergyBall path", s.mId))
        return false;
    ReadField(buffer, direction);
    buffer.ReadF32(rise);
    buffer.ReadU8(homing);
    // A release height that is not a number would fail the height test for ever, and the ball
    // would never home.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
        !std::isfinite(rise)) {
        gDebugger << "EnergyBall state of " << s.mId << ": its path is not a number\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    return !buffer.HasFailed();
}

int EnergyBall::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        // Saved games carry the path too, so a loaded ball still flies and homes.
        if (arg1)
            WritePath(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState: {
        auto* buffer = reinterpret_cast<Buffer*>(arg1);
        if (!buffer || !buffer->GetCursor())
            break;
        bool has = false;
        Vector3 direction;
        float rise = 0.0f;
        uint8_t homing = 0;
        if (!ReadPath(*buffer, has, direction, rise, homing))
            return 0;
        // The base has to read now, as the path lies before its part in the buffer and the release
        // height needs the new position.
        const int result = ShotKind::HandleMessage(id, arg1, arg2);
        if (buffer->HasFailed() || !has)
            return result;
        // The height is taken from the position the record has just put the ball at.
        auto circle = std::make_unique<CircleOfDeath>(direction, s.mPosition.z + rise);
        circle->mHoming = homing != 0;
        mCircle = circle.get();
        SetMovementFunction(std::move(circle));
        // A ball that was already homing uses this speed for one step, after which the path aims
        // it at a live target.
        SetVelocity(direction * (GetMaxSpeed() * kRiseSpeedShare));
        if (id == MsgReadNetworkState) {
            const float firstTick = kFirstTickSeconds;
            HandleMessage(MsgClientTick, reinterpret_cast<intptr_t>(&firstTick), 0);
        }
        return result;
    }
    default:
        break;
    }
    return ShotKind::HandleMessage(id, arg1, arg2);
}

void EnergyBall::Build() {
    // The distance to the first ring is measured from the launch point.
    mLastDrop = s.mPosition;
    // The two keys span the quarter second a ring lives, in which it doubles in size.
    mScale.AddKey(0.0f, Vector3(0.125f, 0.125f, 0.125f));
    mScale.AddKey(0.25f, Vector3(0.25f, 0.25f, 0.25f));
    LoadEffectSprite(mBall, "energy_ball_anim", 0.4f, 0.35f, 3, 3);
    LoadEffectSprite(mParticle, "white_particles", 0.05f, 0.35f, 1, 1);
    mParticleFountain.mSprite = &mParticle;
    mParticleFountain.Setup(1, 50, 5, Matrix43(), s.mPosition, 5.0f);
    StartFountain(mParticleFountain, 1.0f, 1.0f, 0.25f);
    LoadEffectSprite(mBlip, "blip_anim", 0.05f, 0.1f, 3, 3);
    mBlipFountain.mSprite = &mBlip;
    mBlipFountain.Setup(1, 5, 1, Matrix43(), s.mPosition, 15.0f);
    StartFountain(mBlipFountain, 1.0f, 1.0f, 0.1f);
}

uint16_t EnergyBall::LaunchSound() const {
    return gSoundEBallShotLaunch;
}

// A new ring waits until the list is empty and the ball is more than 30 from the last drop. At a
// speed of 200 that distance takes 0.15 s, less than a ring's life, so there the old ring's end
// sets the pace.
void EnergyBall::Step(float seconds) {
    if (mRings.empty() && DistanceSquared(s.mPosition, mLastDrop) > kRingSpacing * kRingSpacing) {
        Ring& ring = mRings.emplace_back();
        vs.mOrientation.Rotate(kForward, ring.facing);
        ring.position = s.mPosition;
        mScale.GetScale(0.0f, ring.size);
        ring.sprite.Load(EffectTextureName("ring_blast_anim"), ring.size, false, 1, 1);
        ring.sprite.SetFrameGrid(kRingSeconds, 3, 3);
        mLastDrop = s.mPosition;
    }
    for (auto ring = mRings.begin(); ring != mRings.end();) {
        // Age is tested before it grows: with steps of 0.1 s a ring reaches 0.3 and is erased in
        // its fourth step.
        if (ring->lifetime <= ring->age) {
            ring = mRings.erase(ring);
            continue;
        }
        ring->age += seconds;
        mScale.GetScale(ring->age, ring->size);
        ring->sprite.SetSize(ring->size);
        ring->sprite.Update(seconds);
        ++ring;
    }
}

void EnergyBall::Draw(const Vector3& viewer) {
    DrawFacingViewer(mBall, viewer, s.mPosition);
    mParticleFountain.Draw();
    mBlipFountain.Draw();
    for (Ring& ring : mRings)
        ring.sprite.Draw(ring.facing, ring.position, -1);
}
