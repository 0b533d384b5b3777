#include "world/Mover.h"

#include "common/math/Scalar.h"
#include "common/math/TurnedSides.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMaxUpTurnPerSecond = float(kPi / 6.0);
constexpr float kMaxNormalSampleRadius = 16.0f;
constexpr Vector3 kUp{0.0f, 0.0f, 1.0f};

} // namespace

Mover::Mover() {
    ObjectTypeBits |= type_bits::kMover;
    // The velocity and mass lie in the rest of the offset memo's line: a contact reads the three
    // together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Mover, ms) % kContactLineBytes == sizeof(OffsetMemo) &&
                  offsetof(State, mMass) + sizeof(float) <= kContactLineRest);
#pragma GCC diagnostic pop
}

Mover::Mover(const Mover& other) : VObject(other), ms(other.ms) {
    ObjectTypeBits |= type_bits::kMover;
}

Mover::~Mover() = default;

const Quat& Mover::HeadingTurn() {
    // Compared by bits: a heading of -0 turns by a quaternion of other bits than one of +0.
    if (std::bit_cast<uint32_t>(vs.mHeading) != std::bit_cast<uint32_t>(mHeadingMemo.heading)) {
        mHeadingMemo = {vs.mHeading, Quat::AboutZ(vs.mHeading)};
        mFrameTurns.ofGroundAndHeading = false;
        mUpMemo.turnedKnown = false;
    }
    return mHeadingMemo.turn;
}

const Quat& Mover::GroundTiltAt(float x, float y) {
    const WorldGround& ground = GetWorldGround();
    if (!mTiltMemo.normal.Holds(ground.GetFileSerial(), x, y)) {
        ground.KeepFileNormal(x, y, mTiltMemo.normal);
        mTiltMemo.tilt = RotationBetween(kUp, mTiltMemo.normal.normal);
        mFrameTurns.ofGroundAndHeading = false;
    }
    return mTiltMemo.tilt;
}

const Mover::FrameTurns& Mover::TurnsOf(const Quat& frame) {
    // Compared by bits, as the heading is.
    if (std::memcmp(&frame, &mFrameTurns.frame, sizeof(Quat)) != 0)
        mFrameTurns.TurnTo(frame);
    return mFrameTurns;
}

const Mover::FrameTurns& Mover::GroundFrameTurns(float x, float y) {
    const Quat& tilt = GroundTiltAt(x, y);
    const Quat& turn = HeadingTurn();
    if (!mFrameTurns.ofGroundAndHeading) {
        TurnsOf(tilt * turn);
        mFrameTurns.ofGroundAndHeading = true;
    }
    return mFrameTurns;
}

inline const Vector3& Mover::FootNormal(const WorldGround& ground, std::uint32_t file, int sample,
                                        float x, float y, bool& unchanged) {
    KeptFileNormal& kept = mFootNormals[sample];
    if (!kept.Holds(file, x, y)) {
        ground.KeepFileNormal(x, y, kept);
        unchanged = false;
    }
    return kept.normal;
}

const Quat& Mover::TiltOnto(const Vector3& up) {
    // Compared by bits, as the heading is: equal vectors of other bits may turn otherwise.
    const auto bits = [](const Vector3& v) {
        return std::array{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                          std::bit_cast<uint32_t>(v.z)};
    };
    if (!mUpMemo.known || bits(up) != bits(mUpMemo.up))
        mUpMemo = {true, up, RotationBetween(kUp, up), false, Quat()};
    return mUpMemo.tilt;
}

void Mover::TurnUpTo(const Vector3& up) {
    const Quat& tilt = TiltOnto(up);
    const Quat& turn = HeadingTurn();
    if (!mUpMemo.turnedKnown) {
        mUpMemo.turned = tilt * turn;
        mUpMemo.turnedKnown = true;
    }
    vs.mOrientation = mUpMemo.turned;
}

void Mover::OrientToUp(const Vector3& up) {
    TurnUpTo(up);
    UpdateCollisionCenter();
}

int Mover::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Every contact of a frame sends two of these: they pass straight on, without the set-up
    // of the switch.
    if (id == MsgCollision)
        return AnswerCollision(arg1);
    // Every mover ticks every frame: the tick too passes on without the switch.
    if (id == MsgTick) {
        if (arg1)
            MoveTick(*reinterpret_cast<const float*>(arg1));
        return VObject::HandleMessage(id, arg1, arg2);
    }
    return HandleOwnMessage(id, arg1, arg2);
}

int Mover::HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteMoverBlock(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadMoverBlock(*reinterpret_cast<Buffer*>(arg1)))
            return 0; // the buffer is failed: the bases would read nothing either
        break;
    case MsgRead:
        if (!VObject::HandleMessage(id, arg1, arg2))
            return 0;
        return Read(*reinterpret_cast<std::istream*>(arg1)) ? 1 : 0;
    case MsgDump:
        if (arg1) {
            Debugger& log = *reinterpret_cast<Debugger*>(arg1);
            log << "s.mMaxSpeed : " << ms.mMaxSpeed << '\n';
            log << "s.mCurSpeed : " << ms.mCurSpeed << '\n';
            log << "s.mVelocity : " << ms.mVelocity << '\n' << std::flush;
            log.Flush();
        }
        break;
    default:
        break;
    }
    return VObject::HandleMessage(id, arg1, arg2);
}

bool Mover::Read(std::istream& file) {
    float maxSpeed = 0.0f, slopeDegrees = 0.0f;
    if (!ReadRecordF32(file, maxSpeed))
        return false;
    ms.mMaxSpeed = maxSpeed > kTopSpeedCap ? kTopSpeedCap : maxSpeed;
    if (!ReadRecordF32(file, ms.mAcceleration) || !ReadRecordF32(file, ms.mMass) ||
        !ReadRecordF32(file, ms.mGravityScale) || !ReadRecordF32(file, slopeDegrees))
        return false;
    ms.mSlopeLimit =
        slopeDegrees < 90.0f ? float(double(slopeDegrees) * kPi * (1.0 / 180.0)) : 0.0f;
    if (!ReadRecordF32(file, ms.mLateralGrip))
        return false;
    if (!(ms.mMass > 0.0f)) {
        gDebugger << "Mover " << mName.GetText() << " (id " << s.mId << ") has mass " << ms.mMass
                  << "; a mover's mass must be above 0\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    return true;
}

namespace {

// Hands every field of the state block in record order, padding included, to `field`; one
// list serves the writer and the reader.
template <typename StateT, typename Field>
void VisitBlock(StateT& state, Field&& field) {
    uint8_t pad8 = 0;
    uint16_t pad16 = 0;
    field(state.mMaxSpeed), field(state.mCurSpeed), field(state.mAcceleration);
    field(state.mVelocity), field(state.mMass), field(state.mGravityScale);
    field(state.mSlopeLimit), field(state.mLateralGrip), field(state.mFalling);
    field(pad8), field(pad16), field(state.mFallTime), field(state.mFallStartPosition);
    field(state.mFallStartVelocity), field(state.mSavedFollowTerrain);
    field(state.mSavedOrientToTerrain), field(pad16), field(state.mUpVector);
}

} // namespace

void Mover::WriteMoverBlock(Buffer& buffer) const {
    VisitBlock(ms, [&buffer](const auto& value) { WriteField(buffer, value); });
}

bool Mover::ReadMoverBlock(Buffer& buffer) {
    if (!buffer.GetCursor())
        return true; // a buffer without data skips the block
    if (!CheckRecordRoom(buffer, kStateBlockSize, "Mover state", s.mId))
        return false;
    State read;
    VisitBlock(read, [&buffer](auto& value) { ReadField(buffer, value); });
    if (!(read.mMass > 0.0f)) {
        gDebugger << "Mover state of object " << s.mId << " has mass " << read.mMass
                  << "; the mover keeps its mass " << ms.mMass << '\n'
                  << std::flush;
        gDebugger.Flush();
        read.mMass = ms.mMass;
    }
    read.mFalling = read.mFalling ? 1 : 0;
    ms = read;
    return true;
}

inline bool Mover::ShouldStartFalling(float dt) const {
    const Vector3& v = *GetVelocity();
    if (!(v.z <= -5.0f) || v.LengthSquared() < 100.0f)
        return false;
    return IsTooSteepAhead(v, dt);
}

void Mover::MoveTick(float dt) {
    if (ms.mFalling) {
        FallStep(dt);
        return;
    }
    if (!(vs.mPlacement & kFollowTerrain))
        return;
    if (ShouldStartFalling(dt)) {
        BeginFreeFall();
        return;
    }
    Steer(dt);
    // Filed once, when the mover stands on the ground again: nothing looks at the collision
    // centre or the grid in between. A centre swung by the turn between need not be shown:
    // the grid's searches reach as far as the centres it files, and the filing at the end
    // replaces it.
    s.mPosition += *GetVelocity() * dt;
    FollowTerrain(dt);
    SnapToGround(CollisionOffset([this] { return KeptOrientationRows(); }));
}

const RotationRows* Mover::KeptOrientationRows() {
    // A mover that leans steers by its orientation next tick: its turns, worked out now, serve
    // both. One that does not steers by the ground's tilt, the identity on level ground.
    if ((vs.mPlacement & kOrientToTerrain) ||
        std::memcmp(&vs.mOrientation, &mFrameTurns.frame, sizeof(Quat)) == 0)
        return &TurnsOf(vs.mOrientation).fromGround;
    return nullptr;
}

bool Mover::IsTooSteepAhead(const Vector3& v, float dt) const {
    const Vector3 ahead = s.mPosition + v * dt;
    const Vector3 n = FileNormalNear(ahead.x, ahead.y);
    return std::cos(GetSlopeLimit()) > n.z && n.Dot(v) >= 0.0f;
}

Vector3 Mover::FileNormalNear(float x, float y) const {
    const WorldGround& ground = GetWorldGround();
    const std::uint32_t file = ground.GetFileSerial();
    // The triangle under the mover as it steered, or under its middle as its feet turned it.
    for (const KeptFileNormal* kept : {&mTiltMemo.normal, &mFootNormals[0]})
        if (kept->Holds(file, x, y))
            return kept->normal;
    return ground.GetFileNormal(x, y);
}

void Mover::BeginFreeFall() {
    // Restarting a fall keeps the placement saved by the first start: the flags are cleared by
    // now, and saving them again would leave the mover off the ground after it lands.
    if (!ms.mFalling) {
        ms.mSavedFollowTerrain = (vs.mPlacement & kFollowTerrain) ? 0xFF : 0;
        ms.mSavedOrientToTerrain = (vs.mPlacement & kOrientToTerrain) ? 0xFF : 0;
    }
    ms.mFallTime = 0.0f;
    ms.mFalling = 1;
    ms.mFallStartPosition = s.mPosition;
    ms.mFallStartVelocity = *GetVelocity();
    vs.mPlacement &= ~(kFollowTerrain | kOrientToTerrain);
}

void Mover::FallStep(float dt) {
    ms.mFallTime += dt;
    const float t = ms.mFallTime;
    const float g = 2.0f * ms.mGravityScale * -kGravity * t;
    SetVelocity(ms.mFallStartVelocity + Vector3(0.0f, 0.0f, g));
    SetPosition(ms.mFallStartPosition + ms.mFallStartVelocity * t +
                Vector3(0.0f, 0.0f, 0.5f * t * g));
    const WorldGround& ground = GetWorldGround();
    float h = ground.GetHeight(s.mPosition.x, s.mPosition.y);
    if (ms.mSavedFollowTerrain)
        h += vs.mHeightOffset;
    const float z = s.mPosition.z;
    if (!(z < h) && !(z < ground.GetWaterLevel()))
        return;

    ms.mFalling = 0;
    const Vector3 v = *GetVelocity();
    const int32_t amount =
        std::min(RoundToInt((ms.mFallStartPosition.z - z) * kFallDamagePerUnit), kMaxFallDamage);
    if (amount > 0)
        GetWorldGame().SendMessageToObject(this, MsgDamage, intptr_t(amount) << 8, 0);
    SetVelocity(Vector3(v.x, v.y, 0.0f));
    SetPosition(Vector3(s.mPosition.x, s.mPosition.y, h));
    vs.mPlacement &= ~(kFollowTerrain | kOrientToTerrain);
    if (ms.mSavedFollowTerrain & 1)
        vs.mPlacement |= kFollowTerrain;
    if (ms.mSavedOrientToTerrain & 1)
        vs.mPlacement |= kOrientToTerrain;
}

void Mover::Steer(float dt) {
    const Vector3 velocity = *GetVelocity();
    const bool leans = (vs.mPlacement & kOrientToTerrain) ||
                       ((vs.mPlacement & kFloatOnWater) &&
                        s.mPosition.z < GetWorldGround().GetWaterLevel() + 1.0f);
    const FrameTurns& turns =
        leans ? TurnsOf(vs.mOrientation) : GroundFrameTurns(s.mPosition.x, s.mPosition.y);
    Vector3 local, pull;
    RotateWithRows(turns.toGround, velocity, local);
    RotateWithRows(turns.toGround, Vector3(0.0f, 0.0f, -ms.mAcceleration), pull);
    local.x += pull.x * dt;
    local.y += pull.y * dt;

    const float braking = std::max(ms.mLateralGrip * ms.mMaxSpeed, kMinLateralBraking) * dt;
    if (local.y > 0.0f)
        local.y = std::max(local.y - braking, 0.0f);
    else
        local.y = std::min(local.y + braking, 0.0f);

    const float step = ms.mAcceleration * dt;
    if (local.x > ms.mCurSpeed)
        local.x = std::max(local.x - 2.0f * step, ms.mCurSpeed);
    else
        local.x = std::min(local.x + step, ms.mCurSpeed);
    if (mAnimPlaying && !mAnimLoop)
        local.x = std::min(local.x, 0.0f);
    local.z = 0.0f;

    Vector3 steered;
    RotateWithRows(turns.fromGround, local, steered);
    SetVelocity(steered);
}

void Mover::FollowTerrain(float dt) {
    if (!(vs.mPlacement & kOrientToTerrain)) {
        ms.mUpVector = kUp;
        TurnUpTo(ms.mUpVector);
        return;
    }
    const Vector3 previous = ms.mUpVector;
    const WorldGround& ground = GetWorldGround();
    const float water = ground.GetWaterLevel();
    const bool floats = (vs.mPlacement & kFloatOnWater) != 0;
    if (floats && ground.GetHeight(s.mPosition.x, s.mPosition.y) < water) {
        ms.mUpVector = kUp;
    } else {
        ms.mUpVector = FootUpAt(ground, water, floats);
    }
    // Turn the up vector by at most 30 degrees a second.
    float d = ms.mUpVector.Dot(previous);
    if (d < 0.999f) {
        d = std::max(d, -1.0f);
        const float angle = std::acos(d);
        const float limit = dt * kMaxUpTurnPerSecond;
        if (dt > 0.01f && angle > limit) {
            Quat turned;
            Slerp(turned, vs.mOrientation, RotationBetween(kUp, ms.mUpVector) * HeadingTurn(),
                  limit / angle);
            turned.Rotate(kUp, ms.mUpVector);
        }
    }
    TurnUpTo(ms.mUpVector);
}

Vector3 Mover::FootUpAt(const WorldGround& ground, float water, bool floats) {
    const std::uint32_t file = ground.GetFileSerial();
    const float r = std::min(GetCollisionRadius(), kMaxNormalSampleRadius);
    bool unchanged = mFootUp.known, dry = true;
    const Vector3* normals[kFootSamples];
    normals[0] = &FootNormal(ground, file, 0, s.mPosition.x, s.mPosition.y, unchanged);
    // The frame the steering just turned in, when the mover leans with the ground. The sides
    // are found before any normal is looked up, which may call out. Only on water do their
    // heights matter.
    const RotationRows& orientation = TurnsOf(vs.mOrientation).fromGround;
    Vector2 spots[4];
    float heights[4] = {};
    if (floats || !TurnedSidesInPlane(orientation, s.mPosition, r, spots)) {
        const Vector3 offsets[] = {Vector3(0.0f, r, 0.0f), Vector3(0.0f, -r, 0.0f),
                                   Vector3(-r, 0.0f, 0.0f), Vector3(r, 0.0f, 0.0f)};
        for (int i = 0; i < 4; ++i) {
            Vector3 turned;
            RotateWithRows(orientation, offsets[i], turned);
            const Vector3 sample = s.mPosition + turned;
            spots[i] = Vector2(sample.x, sample.y);
            heights[i] = sample.z;
        }
    }
    for (int side = 1; side < kFootSamples; ++side) {
        const Vector2& spot = spots[side - 1];
        if (floats && water > heights[side - 1]) {
            normals[side] = &kUp;
            dry = false;
        } else {
            normals[side] = &FootNormal(ground, file, side, spot.x, spot.y, unchanged);
        }
    }
    if (unchanged && dry)
        return mFootUp.up;
    Vector3 sum = *normals[0];
    for (int i = 1; i < kFootSamples; ++i)
        sum += *normals[i];
    sum *= 0.2f;
    const float length = sum.Length();
    if (length != 0.0f)
        sum = sum / length;
    mFootUp = {dry, sum};
    return sum;
}

void Mover::SnapToGround(const Vector3& offset) {
    if (!(vs.mPlacement & kFollowTerrain))
        return;
    const WorldGround& ground = GetWorldGround();
    float h = ground.GetKeptHeight(s.mPosition.x, s.mPosition.y, mGroundLeaf);
    if ((vs.mPlacement & kFloatOnWater) && h < ground.GetWaterLevel())
        h = ground.GetWaterLevel();
    s.mPosition.z = h + vs.mHeightOffset;
    PlaceCollisionCenter(offset);
}
