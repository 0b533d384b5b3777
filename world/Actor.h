#pragma once
// The steerable mover: every creature and the player's viewpoint. It takes three kinds of
// order and carries them out itself each tick by turning at its turn rate and setting its
// forward speed: drive to a point and stop there, drive through a point along a direction, and
// turn on the spot to face a point. In a networked game the machine that controls an actor
// sends its position and velocity when the others' estimate drifts too far, and the others
// steer their copy toward the reported track.

#include "common/math/Vector2.h"
#include "world/Mover.h"

#include <cstdint>
#include <iosfwd>

class Buffer;

class Actor : public Mover {
public:
    static constexpr int kScenarioPartSize = 24;
    static constexpr int kNetworkStateSize = 24;
    static constexpr int kSavedStateSize = 72;
    static constexpr uint8_t kMotionMessageType = 'P';
    static constexpr int kMotionMessageSize = 29;
    static constexpr int kMsgNetworkControl = 19;
    static constexpr int kMsgHeading = 72;
    static constexpr int kMsgArrived = 88;
    static constexpr float kNoOrderTime = 1000.0f;
    static constexpr float kCorrectionSeconds = 2.0f;
    static constexpr float kMaxUpdateAge = 5.0f;

    Actor();
    Actor(const Actor& other);
    ~Actor() override;

    GameThing* Clone() const override { return new Actor(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // Orders. The two drive orders are refused while the actor is held immobile.
    void DriveTo(const Vector3& point, bool stopToTurn);
    void DriveToFacing(const Vector3& point, const Vector2& direction);
    // A short drive without a route, to stop exactly on the point: not at the creep a drive
    // slows to near its end, but as fast as the actor can still turn onto the point and brake
    // on it. A pass near the point ends it. Refused as the drives.
    void StepTo(const Vector3& point);
    // An exact drive given a direction: a step.
    bool IsStepping() const {
        return mDriveToActive && mDriveToExact &&
               (mDriveToDirection.x != 0.0f || mDriveToDirection.y != 0.0f);
    }
    // Turns on the spot until facing the point within the tolerance (radians).
    void DriveThrough(const Vector3& point, float tolerance);
    // Ends a drive order; a drive-through keeps its speed, anything else stops.
    void StopDriving();
    // Ends a turn on the spot, and the actor stands.
    void StopTurning();

    bool IsMoving() const;
    float GetNightFactor() const;
    // The speed a running drive order asks for: full, or less near the point of an exact one.
    float GetDriveSpeed() const;
    bool IsControlledLocally() const { return mControlledLocally != 0; }

    // Applies an 'P' motion message from the machine that controls the actor; false, with a
    // log line and nothing changed, when it is too short.
    bool ApplyNetworkUpdate(Buffer& message);
    void SendNetworkUpdate();

    bool Read(std::istream& file);

    // The record's fields (VisitRecord gives their order), the drive first: a contact between
    // units of one side asks whether each drives and to where, and these two then lie on one
    // line with the mover's last fields, not across the next.
    uint8_t mDriveToActive = 0;
    uint8_t mDriveToExact = 0;
    Vector3 mDriveToPosition = Vector3::Zero();
    Vector3 mDriveToDirection = Vector3::Zero();
    Vector3 mCollisionBox = Vector3::Zero();
    float mTurnRate = 0.0f; // radians per second
    float mSightRange = 0.0f;
    float mNightFactor = 0.0f;
    float mOrderTime = kNoOrderTime;
    uint8_t mTurnToActive = 0;
    Vector3 mTurnToPosition = Vector3::Zero();
    float mTurnToTolerance = 0.0f;
    uint8_t mStopToTurn = 1;
    uint8_t mControlledLocally = 1;
    float mSentHeading = 0.0f;
    float mCorrectionTime = 0.0f;
    Vector3 mRemotePosition = Vector3::Zero();
    Vector3 mRemoteVelocity = Vector3::Zero();
    float mRemoteAge = 0.0f;
    float mRemoteHeading = 0.0f;
    float mTurnSpeed = 0.0f; // radians per second of the last steering step

protected:
    // The order's clock and the tick of an actor steered here; 1, the message's answer.
    int TickLocally(float dt);
    void LocalTick(float dt);
    void RemoteTick(float dt);
    void SteerToward(const Vector3& point, float dt);
    void TurnToward(const Vector3& point, float dt);
    void ArriveAtDriveTo();
    // A step's speed toward its point (dx, dy off; d2 the distance squared): braking in time,
    // and slow enough while it turns that the grip holds it on its way.
    float StepSpeed(float dx, float dy, float d2) const;
    // Asked at every tick of a drive: inline.
    bool StepPassesPoint(float dx, float dy, float d2) const {
        return IsStepping() && mDriveToDirection.x * dx + mDriveToDirection.y * dy < 0.0f &&
               d2 <= kStepPassTolerance * kStepPassTolerance;
    }
    // A step that passes its point this near has arrived: turning back for the last few units
    // would take longer than the walk it was for.
    static constexpr float kStepPassTolerance = 4.0f;
    void SendHeadingIfChanged();

private:
    // The messages the class answers itself, then its bases: apart from HandleMessage, so
    // that what passes straight on does not pay for this switch's set-up.
    [[gnu::noinline]] int HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2);
    // One turn step toward the target heading; the new heading, with mTurnSpeed set.
    // Inside the steering of every tick that turns.
    [[gnu::always_inline]] float TurnStep(float heading, float target, float dt);
    // Whether a walker that stops to turn walks on: the turned step leaves the point in the
    // same quadrant and it already moves at a fifth of its top speed.
    bool KeepsWalkingThroughTurn(const Vector3& point, float turned, float dt) const;
    bool WriteRecord(Buffer& buffer, bool saved) const;
    bool ReadRecord(Buffer& buffer, bool saved);
};
