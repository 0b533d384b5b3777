#pragma once
// The visible object that moves by a velocity: every actor, projectile and thrown object. On
// the ground it steers its velocity toward a target forward speed in a frame lying on the
// terrain, moves, tilts its up vector toward the ground at a limited rate and snaps onto the
// ground (or the water). Run off ground steeper than its slope limit, it falls on a ballistic
// path and the landing hurts it in proportion to the height of the fall. The collision
// response reads its mass and velocity and writes its velocity and position.

#include "terrain/KeptFileNormal.h"
#include "terrain/KeptLeaf.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iosfwd>

class WorldGround;

class Mover : public VObject {
public:
    static constexpr int kScenarioPartSize = 24;
    static constexpr int kStateBlockSize = 88;
    static constexpr float kTopSpeedCap = 600.0f;
    static constexpr float kMinLateralBraking = 90.0f; // units per second²
    static constexpr float kGravity = 9.81f;
    static constexpr float kFallDamagePerUnit = 2.5f;
    static constexpr int32_t kMaxFallDamage = 1000;

    // The state block (the record's order is its own). The velocity and mass lead, side by
    // side: every contact reads both, of both bodies.
    struct State {
        Vector3 mVelocity = Vector3::Zero();
        float mMass = 1.0f;
        float mMaxSpeed = 0.0f; // units per second, at most kTopSpeedCap
        float mCurSpeed = 0.0f; // target forward speed; negative: reverse
        float mAcceleration = 0.0f;
        float mGravityScale = 1.0f;
        float mSlopeLimit = 0.0f; // radians; 0: leaves any ground not exactly level
        float mLateralGrip = 0.0f;
        uint8_t mFalling = 0;
        float mFallTime = 0.0f;
        Vector3 mFallStartPosition = Vector3::Zero();
        Vector3 mFallStartVelocity = Vector3::Zero();
        uint8_t mSavedFollowTerrain = 0; // 0 or 0xFF
        uint8_t mSavedOrientToTerrain = 0;
        Vector3 mUpVector{0.0f, 0.0f, 1.0f};
    };

    Mover();
    Mover(const Mover& other);
    ~Mover() override;

    GameThing* Clone() const override { return new Mover(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void OrientToUp(const Vector3& up) override;

    // What the collision response and the drivers read and write. Final: the response reads a
    // mover's own without a call.
    const Vector3* GetVelocity() const final { return &ms.mVelocity; }
    void SetVelocity(const Vector3& velocity) final { ms.mVelocity = velocity; }
    float GetMass() const final { return ms.mMass; }
    virtual Vector3* GetUpVector() { return &ms.mUpVector; }
    virtual float GetMaxSpeed() const { return ms.mMaxSpeed; }
    virtual float GetSlopeLimit() const { return ms.mSlopeLimit; }
    float GetCurSpeed() const { return ms.mCurSpeed; }
    // The target forward speed, clamped to ± the top speed.
    void SetCurSpeed(float speed) {
        ms.mCurSpeed = std::clamp(speed, -std::fabs(ms.mMaxSpeed), std::fabs(ms.mMaxSpeed));
    }
    bool IsFalling() const { return ms.mFalling != 0; }

    // Starts a free fall from the current position and velocity. A second start while falling
    // starts the ballistic path anew from where the mover is, and keeps the placement it had
    // before the first, so the landing gives back what the mover stood on.
    void BeginFreeFall();

    // The scenario record's part of a mover; false on a short read or a mass that is not
    // positive (the collision response divides by it).
    bool Read(std::istream& file);
    void WriteMoverBlock(Buffer& buffer) const;
    // False, with nothing changed and a log line, when the buffer is short or the block holds
    // a mass that is not positive.
    bool ReadMoverBlock(Buffer& buffer);

    State ms; // the mover's state, beside GameThing's s and VObject's vs

protected:
    // The steps of a tick on the ground, and the fall.
    // Checked every tick and nearly always false at once: the look at the ground ahead is
    // apart.
    [[gnu::always_inline]] bool ShouldStartFalling(float dt) const;
    [[gnu::noinline]] bool IsTooSteepAhead(const Vector3& velocity, float dt) const;
    void Steer(float dt);
    // Turns the mover toward the ground's up direction; its collision centre follows in
    // SnapToGround, which comes next, by the offset of the orientation it leaves.
    void FollowTerrain(float dt);
    void SnapToGround(const Vector3& offset);
    void FallStep(float dt);
    void MoveTick(float dt);

private:
    // The messages the class answers itself, then its bases: apart from HandleMessage, so
    // that what passes straight on does not pay for this switch's set-up.
    [[gnu::noinline]] int HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2);
    // The orientation of the heading tilted onto the up direction, the collision centre left
    // where it was (a tick moves it once, when the mover stands on the ground again).
    void TurnUpTo(const Vector3& up);
    // The turn about the vertical by the heading: a sine and cosine, worked out again only
    // when the heading has changed since the last time.
    const Quat& HeadingTurn();
    // The rotation of the vertical onto the file's normal at the point, worked out again only
    // when the point lies in another triangle of the file than the last time.
    const Quat& GroundTiltAt(float x, float y);
    // The rotation of the vertical onto the up direction, worked out again only when the up
    // direction has changed since the last time: it stays put on the flat and on one facet.
    const Quat& TiltOnto(const Vector3& up);
    // The file normal at a point a step or two from the mover: one of those it keeps when the
    // point lies in that one's triangle, else the ground's.
    Vector3 FileNormalNear(float x, float y) const;

    struct HeadingMemo {
        float heading = 0.0f;
        Quat turn = Quat::AboutZ(0.0f);
    };
    // A frame with its turns into it and out of it.
    struct FrameTurns {
        explicit FrameTurns(const Quat& q) { TurnTo(q); }
        // In place: a copy of the whole would go through the stack. By value: the frame is
        // read once, not again after each row is written.
        [[gnu::always_inline]] void TurnTo(const Quat q) {
            const RotationRows rows = ComputeRotationRowsOrIdentity(q);
            frame = q;
            fromGround = rows;
            toGround = ComputeInverseRotationRows(q, rows);
            ofGroundAndHeading = false;
        }
        Quat frame;
        RotationRows fromGround; // first: the turns into the frame are worked out from it
        RotationRows toGround;
        // The frame is the kept ground tilt times the kept heading turn: cleared when either
        // is worked out again, so a mover that does not lean skips the product.
        bool ofGroundAndHeading = false;
    };
    // The turns of the frame the tick steers in, worked out again only when the frame has
    // changed since the last time: a mover that leans with the ground then turns its feet by
    // the same frame.
    const FrameTurns& TurnsOf(const Quat& frame);
    // The turns of the ground's tilt under the point times the heading's turn, the frame a
    // mover that does not lean steers in.
    const FrameTurns& GroundFrameTurns(float x, float y);
    // The rows of the orientation (those ComputeRotationRowsOrIdentity gives) where the frame
    // turns keep them or are to keep them, for the collision offset when it has turned; null
    // where they are not.
    const RotationRows* KeptOrientationRows();
    struct TiltMemo {
        KeptFileNormal normal;
        Quat tilt;
    };
    struct UpMemo {
        bool known = false;
        Vector3 up = Vector3::Zero();
        Quat tilt;
        // The tilt times the kept heading turn, once worked out; cleared with the heading.
        bool turnedKnown = false;
        Quat turned;
    };
    // The up direction the five kept foot normals give, while none of them is worked out
    // again and none stands in the water.
    struct FootUp {
        bool known = false;
        Vector3 up;
    };
    // The file normals under the middle and the four sides: a sample that stays in its
    // triangle keeps its normal.
    static constexpr int kFootSamples = 5;
    // Inside the tick's loop over the samples: nearly every one is kept already.
    // Clears `unchanged` when the sample's normal is worked out again.
    [[gnu::always_inline]] const Vector3& FootNormal(const WorldGround& ground, std::uint32_t file,
                                                     int sample, float x, float y, bool& unchanged);
    // The mean of the five foot normals, normalised: kept while the normals are.
    Vector3 FootUpAt(const WorldGround& ground, float water, bool floats);
    // Not copied: worked out again by the copy.
    HeadingMemo mHeadingMemo;
    FrameTurns mFrameTurns{Quat()};
    TiltMemo mTiltMemo;
    UpMemo mUpMemo;
    KeptFileNormal mFootNormals[kFootSamples];
    FootUp mFootUp;
    KeptLeaf mGroundLeaf; // the drawn ground it stood on
};
