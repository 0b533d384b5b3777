/*
 * Steers an actor by its drive and turn orders and keeps its copies on other machines in step. A
 * locally controlled actor sets heading and speed from its order, lets Mover tick, then sends its
 * motion when the others' prediction has drifted too far. A remote one moves by the velocity last
 * reported, with a short correction toward the reported path. Messages drive all of this, and most
 * go on to Mover after the actor's own part. A drive order takes precedence over a turn order.
 */
#include "world/Actor.h"

#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/DeadReckoning.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.283185307178f;
constexpr float kFacingTolerance = 0.001f;
// Distances are compared squared to save the root: 4 means 2 units, 2048 about 45 and 1024 exactly
// 32.
constexpr float kArrivalDistanceSquared = 4.0f;
constexpr float kFullSpeedDistanceSquared = 2048.0f;
constexpr float kHalfSpeedDistanceSquared = 1024.0f;
constexpr float kCreepFraction = 0.05f;
constexpr float kDriveOffSpeedFraction = 0.04f; // (one fifth of the top speed)²
constexpr float kAtRestSquared = 0.001f;

// Quadrant 1..4 of a direction, by the signs of its components.
int Quadrant(float dx, float dy) {
    if (dy >= 0.0f)
        return dx >= 0.0f ? 1 : 2;
    return dx < 0.0f ? 3 : 4;
}

// atan2 gives -π to π; negative angles are moved up a full turn to match headings of 0 to 2π.
// Straight down the y axis, -1.571 becomes 4.712.
float HeadingTo(const Vector3& from, const Vector3& to) {
    const float target = std::atan2(to.y - from.y, to.x - from.x);
    return target < 0.0f ? target + kTwoPi : target;
}

// Hands every field of the record to `field` in record order: the 24 bytes the network
// copies and, for a save, the orders behind them.
template <typename ActorT, typename Field>
void VisitRecord(ActorT& a, bool saved, Field&& field) {
    // Writing and reading both walk this list, so their order cannot drift apart. A field added or
    // removed here also changes the sizes that ReadRecord checks for.
    field(a.mCollisionBox), field(a.mTurnRate), field(a.mSightRange), field(a.mNightFactor);
    if (!saved)
        return;
    field(a.mTurnToActive), field(a.mTurnToPosition), field(a.mTurnToTolerance);
    field(a.mDriveToActive), field(a.mDriveToPosition), field(a.mDriveToExact);
    field(a.mDriveToDirection), field(a.mOrderTime), field(a.mStopToTurn);
}

} // namespace

Actor::Actor() {
    ObjectTypeBits |= type_bits::kActor;
}

// The points and settings are copied, but not mDriveToActive, mTurnToActive, mStopToTurn or
// mOrderTime, so a clone does not take over an order in progress.
Actor::Actor(const Actor& other)
    : Mover(other), mDriveToExact(other.mDriveToExact), mDriveToPosition(other.mDriveToPosition),
      mDriveToDirection(other.mDriveToDirection), mCollisionBox(other.mCollisionBox),
      mTurnRate(other.mTurnRate), mSightRange(other.mSightRange), mNightFactor(other.mNightFactor),
      mTurnToPosition(other.mTurnToPosition), mTurnToTolerance(other.mTurnToTolerance),
      mSentHeading(other.mSentHeading), mRemoteHeading(other.mRemoteHeading) {
    ObjectTypeBits |= type_bits::kActor;
}

Actor::~Actor() = default;

int Actor::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Every contact of a frame sends two of these: they pass straight on, without the set-up
    // of the switch.
    if (id == MsgCollision)
        return AnswerCollision(arg1);
    // Every actor ticks every frame: the tick of one steered here passes on without the set-up
    // of the switch.
    if (id == MsgTick && arg1 && mControlledLocally)
        return TickLocally(*reinterpret_cast<const float*>(arg1));
    return HandleOwnMessage(id, arg1, arg2);
}

int Actor::TickLocally(float dt) {
    // The time is advanced first, so the kNoOrderTime that an arrival sets in this tick is not
    // added to at once. The tick then ends here, because LocalTick has already passed it to Mover.
    mOrderTime += dt;
    LocalTick(dt);
    return 1;
}

int Actor::HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgWriteState);
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgReadState))
            return 0;
        break;
    case kMsgNetworkControl:
        // The present motion becomes the first report, so the remote tick has a state to go on
        // from until a message comes in.
        mRemotePosition = s.mPosition;
        mRemoteVelocity = *GetVelocity();
        mRemoteAge = 0.0f;
        mControlledLocally = 0;
        break;
    case MsgTick:
    case MsgClientTick: {
        if (!arg1)
            break;
        float dt = *reinterpret_cast<const float*>(arg1);
        if (mControlledLocally)
            return TickLocally(dt);
        mOrderTime += dt;
        // Unlike a local tick, this one breaks out of the switch, and Mover receives the message
        // after RemoteTick.
        RemoteTick(dt);
        break;
    }
    case kMsgHeading:
        // The signed 32-bit value is a fraction of a full turn: 536870912 is a quarter, about
        // 1.571 radians. The cast to int32_t restores the sign if the argument was widened.
        mRemoteHeading = float(double(int32_t(arg1)) * (1.0 / 2147483648.0) * (2.0 * kPi));
        break;
    case MsgRead:
        // Mover reads its part of the text stream first. In the buffer records the order is the
        // other way round: the actor's part comes before Mover's.
        if (!Mover::HandleMessage(id, arg1, arg2))
            return 0;
        return Read(*reinterpret_cast<std::istream*>(arg1)) ? 1 : 0;
    case MsgDump:
        if (arg1) {
            Debugger& log = *reinterpret_cast<Debugger*>(arg1);
            log << "s.mCollisionBox : " << mCollisionBox << '\n';
            log << "s.mTurnRate : " << mTurnRate << '\n';
            log << "mDriveToActive : " << int(mDriveToActive) << '\n';
            log << "mDriveToPosition : " << mDriveToPosition << '\n';
            log << "mDriveToExact : " << int(mDriveToExact) << '\n';
            log << "mControlledLocally : " << int(mControlledLocally) << '\n' << std::flush;
        }
        break;
    default:
        break;
    }
    return Mover::HandleMessage(id, arg1, arg2);
}

bool Actor::Read(std::istream& file) {
    return ReadRecordVector(file, mCollisionBox) && ReadRecordF32(file, mTurnRate) &&
           ReadRecordF32(file, mSightRange) && ReadRecordF32(file, mNightFactor);
}

bool Actor::WriteRecord(Buffer& buffer, bool saved) const {
    VisitRecord(*this, saved, [&buffer](const auto& value) { WriteField(buffer, value); });
    return !buffer.HasFailed();
}

bool Actor::ReadRecord(Buffer& buffer, bool saved) {
    if (!buffer.GetCursor())
        return true; // a buffer without data skips the record
    if (!CheckRecordRoom(buffer, saved ? kSavedStateSize : kNetworkStateSize, "Actor state", s.mId))
        return false;
    VisitRecord(*this, saved, [&buffer](auto& value) { ReadField(buffer, value); });
    // A record may hold any value in these flags; they are brought back to 0 or 1.
    mDriveToActive = mDriveToActive ? 1 : 0;
    mTurnToActive = mTurnToActive ? 1 : 0;
    return true;
}

void Actor::DriveTo(const Vector3& point, bool stopToTurn) {
    if (mImmobileTime > 0.0f)
        return;
    mOrderTime = 0.0f;
    mDriveToActive = 1;
    mDriveToPosition = point;
    mDriveToExact = 1;
    mDriveToDirection = Vector3::Zero(); // an exact drive given a direction is a step
    mStopToTurn = stopToTurn ? 1 : 0;
    // GetDriveSpeed reads the flags, point and direction, so they must be set before this. An
    // ordinary drive to a point 40 away (1600 squared) starts at half speed.
    SetCurSpeed(GetDriveSpeed());
    mTurnToActive = 0;
}

// Starts a drive that need not stop on the point: it runs at full speed, ends once the actor has
// passed the point along the direction, and keeps its speed on arrival.
void Actor::DriveToFacing(const Vector3& point, const Vector2& direction) {
    if (mImmobileTime > 0.0f)
        return;
    mOrderTime = 0.0f;
    mDriveToActive = 1;
    mDriveToPosition = point;
    mDriveToDirection = Vector3(direction.x, direction.y, 0.0f);
    const float length = mDriveToDirection.Length();
    // A zero direction stays zero rather than being divided by 0. The passing test in LocalTick
    // then cannot hold, and the drive ends by distance instead.
    if (length != 0.0f)
        mDriveToDirection = mDriveToDirection / length;
    mDriveToExact = 0;
    SetCurSpeed(GetDriveSpeed());
    mStopToTurn = 0;
    mTurnToActive = 0;
}

// Gives a turn toward the point, not a drive. An active drive is left alone, and LocalTick takes
// up the turn once that drive has ended.
void Actor::DriveThrough(const Vector3& point, float tolerance) {
    mTurnToActive = 1;
    mTurnToPosition = point;
    mTurnToTolerance = tolerance;
}

void Actor::StopDriving() {
    mOrderTime = kNoOrderTime;
    // A drive that is not exact is dropped without braking, so the actor keeps its speed; every
    // other case stops it.
    if (mDriveToActive && !mDriveToExact) {
        mDriveToActive = 0;
        return;
    }
    SetCurSpeed(0.0f);
    mDriveToActive = 0;
}

void Actor::StopTurning() {
    mTurnToActive = 0;
    SetCurSpeed(0.0f);
}

// The server goes by the drive order, so an actor standing to turn still counts as moving.
// Elsewhere the velocity decides, from about 0.03 units a second.
bool Actor::IsMoving() const {
    if (GetServerFront().IsServer())
        return mDriveToActive != 0;
    return GetVelocity()->LengthSquared() >= kAtRestSquared;
}

float Actor::GetNightFactor() const {
    return GetWorldGround().IsNight() ? mNightFactor : 1.0f;
}

// An exact drive slows in stages: full speed beyond about 45 units, half down to 32, a quarter
// from there. SteerToward asks again each tick, so the stages take effect on the way.
float Actor::GetDriveSpeed() const {
    if (!mDriveToActive)
        return 0.0f;
    if (!mDriveToExact)
        return GetMaxSpeed();
    const float dx = mDriveToPosition.x - s.mPosition.x, dy = mDriveToPosition.y - s.mPosition.y;
    const float d2 = dx * dx + dy * dy;
    if (IsStepping())
        return StepSpeed(dx, dy, d2);
    if (d2 > kFullSpeedDistanceSquared)
        return GetMaxSpeed();
    if (d2 > kHalfSpeedDistanceSquared)
        return GetMaxSpeed() * 0.5f;
    return GetMaxSpeed() * 0.25f;
}

void Actor::LocalTick(float dt) {
    // Cleared every tick, as TurnStep sets it only while the actor really turns.
    mTurnSpeed = 0.0f;
    if (!IsFalling()) {
        if (mDriveToActive) {
            const float dx = mDriveToPosition.x - s.mPosition.x;
            const float dy = mDriveToPosition.y - s.mPosition.y;
            const float d2 = dx * dx + dy * dy;
            // At speed 30 and a tick of 0.1 the step is 3. With 2.8 left to go, 9 exceeds 7.84, so
            // the actor is put on the point instead of running past it.
            const float step = ms.mCurSpeed * dt;
            if (d2 < kArrivalDistanceSquared ||
                (!mDriveToExact && mDriveToDirection.x * dx + mDriveToDirection.y * dy < 0.0f)) {
                ArriveAtDriveTo();
            } else if (StepPassesPoint(dx, dy, d2)) {
                SetPosition(mDriveToPosition);
                ArriveAtDriveTo();
            } else if (step * step <= d2) {
                SteerToward(mDriveToPosition, dt);
            } else {
                SetPosition(mDriveToPosition); // the step would overshoot
                ArriveAtDriveTo();
            }
        } else if (mTurnToActive) {
            if (IsFacing(mTurnToPosition, mTurnToTolerance)) {
                mTurnToActive = 0;
                SetCurSpeed(0.0f);
            } else {
                TurnToward(mTurnToPosition, dt);
            }
        }
    }
    // Mover ticks after the steering has chosen heading and speed, and also while falling, when
    // orders are left waiting.
    Mover::HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);

    // Alone, neither the motion nor the heading goes out.
    WorldServerFront& server = GetServerFront();
    if (!server.IsNetworked())
        return;
    mRemoteAge += dt;
    // Repeats the estimate the other machines make from the last report: at velocity 10 and age
    // 0.5 they expect the actor 5 units on. A new report goes out when the real position is too
    // far from that or the report is too old.
    const Vector3 predicted = mRemotePosition + mRemoteVelocity * mRemoteAge;
    const float threshold = gDeadReckonDistance[GetDeadReckonLevel()];
    if (mRemoteAge > kMaxUpdateAge ||
        DistanceSquared(predicted, s.mPosition) > threshold * threshold)
        SendNetworkUpdate();
    SendHeadingIfChanged();
}

void Actor::RemoteTick(float dt) {
    bool changed = false;
    if (GetVelocity()->LengthSquared() >= kAtRestSquared) {
        SetPosition(s.mPosition + *GetVelocity() * dt);
        changed = true;
    }
    if (std::fabs(vs.mHeading - mRemoteHeading) >= kFacingTolerance) {
        SetHeading(mRemoteHeading);
        mTurnSpeed = 0.0f;
        changed = true;
    }
    if (changed) {
        // The orientation is worked out again only after a move or a turn, so a resting actor
        // skips it.
        if (vs.mPlacement & kOrientToTerrain)
            OrientToTerrain();
        else
            OrientToUp(Vector3(0.0f, 0.0f, 1.0f));
    }
    if (mCorrectionTime != 0.0f) {
        // The correction velocity lasts until the countdown has run out, and the next tick swaps
        // in the reported one. With 0.05 left and a tick of 0.1 it becomes -0.05, and the swap
        // follows a tick later. A value of 0 means no correction is under way.
        if (mCorrectionTime < 0.001f) {
            SetVelocity(mRemoteVelocity);
            mCorrectionTime = 0.0f;
        } else {
            mCorrectionTime -= dt;
            // A countdown that lands on 0 exactly still owes the reported velocity.
            if (mCorrectionTime == 0.0f)
                mCorrectionTime = -1.0f;
        }
    }
}

// Returns the heading after one tick's turn the short way round and records the turning rate. From
// 6.2 toward 0.1 the difference is -6.1, more than π, so the heading grows: a step of 0.1 gives
// 6.3, which wraps to about 0.017. The raw change of -6.183 is brought back to 0.1 before it is
// divided by dt.
inline float Actor::TurnStep(float heading, float target, float dt) {
    const float diff = target - heading;
    const bool grows = (target > heading && diff < kPi) || (target <= heading && -diff > kPi);
    const float turn = std::min(std::fabs(diff), mTurnRate * dt);
    float turned = grows ? heading + turn : heading - turn;
    if (turned < 0.0f)
        turned += kTwoPi;
    else if (turned > kTwoPi)
        turned -= kTwoPi;
    // The rate of the short way round: a step across 0 / 2π is a small turn, not a whole one.
    float delta = turned - heading;
    if (delta > kPi)
        delta -= kTwoPi;
    else if (delta < -kPi)
        delta += kTwoPi;
    mTurnSpeed = dt > 0.0f ? delta / dt : 0.0f;
    return turned;
}

void Actor::SteerToward(const Vector3& point, float dt) {
    const float target = HeadingTo(s.mPosition, point);
    // A heading on the circle already is what the wrap would leave it.
    if (!(vs.mHeading >= 0.0f && vs.mHeading <= kTwoPi))
        SetHeading(vs.mHeading);
    const float heading = vs.mHeading;
    // Already on course: the heading stays, but the speed is set anew, since it depends on the
    // distance left.
    if (std::fabs(target - heading) < kFacingTolerance) {
        SetCurSpeed(GetDriveSpeed());
        return;
    }
    const float turned = TurnStep(heading, target, dt);
    // Only a walker that stops to turn looks where the turned step would take it: most steer
    // every tick and never stop.
    if (!mStopToTurn || KeepsWalkingThroughTurn(point, turned, dt))
        SetCurSpeed(GetDriveSpeed());
    else
        SetCurSpeed(0.0f); // stands and turns
    SetHeading(turned);
}

bool Actor::KeepsWalkingThroughTurn(const Vector3& point, float turned, float dt) const {
    // The point must lie in the same quadrant before and after the step. If it is 3 ahead in x and
    // 1 in y, a step of 4 along x puts it in quadrant 2, so the actor stops to turn.
    const int before = Quadrant(point.x - s.mPosition.x, point.y - s.mPosition.y);
    const Vector3 forward(std::cos(turned), std::sin(turned), 0.0f);
    const Vector3 predicted = s.mPosition + forward * (ms.mCurSpeed * dt);
    const int after = Quadrant(point.x - predicted.x, point.y - predicted.y);
    const float top = GetMaxSpeed();
    // The actor must also be doing a fifth of its top speed: at 50, the squared limit is 100, or
    // 10 units a second. One that stands still therefore turns on the spot until it faces the
    // point.
    return before == after && GetVelocity()->LengthSquared() >= top * top * kDriveOffSpeedFraction;
}

void Actor::TurnToward(const Vector3& point, float dt) {
    const float target = HeadingTo(s.mPosition, point);
    const float heading = vs.mHeading;
    if (std::fabs(target - heading) < kFacingTolerance) {
        mTurnToActive = 0;
        SetCurSpeed(0.0f);
        return;
    }
    const float turned = TurnStep(heading, target, dt);
    // The actor creeps forward at a twentieth of its top speed while it turns.
    SetCurSpeed(GetMaxSpeed() * kCreepFraction);
    SetHeading(turned);
}

void Actor::ArriveAtDriveTo() {
    mOrderTime = kNoOrderTime;
    if (!mDriveToActive)
        return;
    // The order is closed and the speed set before the message goes out, so a handler that gives a
    // new drive at once does not have it undone here.
    mDriveToActive = 0;
    if (mDriveToExact)
        SetCurSpeed(0.0f);
    HandleMessage(kMsgArrived, 0, 0);
}

void Actor::SendNetworkUpdate() {
    // What is sent is also kept, since LocalTick predicts from the same position and velocity as
    // the receivers.
    mRemoteAge = 0.0f;
    mRemoteVelocity = *GetVelocity();
    mRemotePosition = s.mPosition;
    auto message = std::make_unique<Buffer>(32);
    // One byte of type, four of id and two vectors of 12 make 29 bytes, which fit the 32 reserved.
    // ApplyNetworkUpdate reads them in this order.
    message->WriteU8(kMotionMessageType);
    message->WriteU32(uint32_t(s.mId));
    WriteField(*message, mRemotePosition);
    WriteField(*message, mRemoteVelocity);
    GetServerFront().Broadcast(std::move(message));
}

bool Actor::ApplyNetworkUpdate(Buffer& message) {
    if (!message.GetCursor() ||
        !CheckRecordRoom(message, kMotionMessageSize, "Actor motion message", s.mId))
        return false;
    uint8_t type = 0;
    uint32_t id = 0;
    Vector3 position, velocity;
    // Type and id are read just to move the cursor on to the vectors; neither is compared with
    // this actor.
    message.ReadU8(type);
    message.ReadU32(id);
    ReadField(message, position);
    ReadField(message, velocity);
    mRemotePosition = position;
    mRemoteVelocity = velocity;
    // Aims at where the sender will be when the correction ends. If that time were 0.5, an actor
    // at 0 with a report of position 10 and velocity 4 would move at (10 + 2) / 0.5 = 24. An actor
    // already in place takes the reported velocity as it is.
    Vector3 correction = mRemoteVelocity;
    if (Distance(s.mPosition, mRemotePosition) >= 0.001f)
        correction = (mRemotePosition + mRemoteVelocity * kCorrectionSeconds - s.mPosition) /
                     kCorrectionSeconds;
    mCorrectionTime = kCorrectionSeconds;
    SetVelocity(correction);
    // If the sender is at rest and within four collision radii, the actor stops where it stands
    // rather than sliding over; the small offset remains. With radius 5 this covers 20 units.
    const float nearby = 4.0f * GetCollisionRadius();
    if (mRemoteVelocity.LengthSquared() < kAtRestSquared &&
        DistanceSquared(s.mPosition, mRemotePosition) < nearby * nearby) {
        SetVelocity(Vector3::Zero());
        mCorrectionTime = 0.0f;
    }
    return true;
}

void Actor::SendHeadingIfChanged() {
    WorldServerFront& server = GetServerFront();
    if (server.GetNumPlayers() <= 1 || !server.IsNetworked())
        return;
    if (!(std::fabs(mSentHeading - vs.mHeading) > gDeadReckonTurn[GetDeadReckonLevel()]))
        return;
    // A heading read from a record may be anything: only a turn of the circle is sent.
    const double turn = std::isfinite(vs.mHeading) ? vs.mHeading / (2.0 * kPi) : 0.0;
    // The clamp keeps the product within 32 bits. A heading of π/2 is 0.25 of a turn and goes out
    // as 536870911, which the kMsgHeading case turns back into radians.
    const int32_t packed = int32_t(std::clamp(turn, -1.0, 1.0) * 2147483647.0);
    server.ReplicateObjectMessage(this, kMsgHeading, packed, 0);
    // Later changes are measured from the heading last sent, so slow turns add up until they pass
    // the threshold.
    mSentHeading = vs.mHeading;
}
