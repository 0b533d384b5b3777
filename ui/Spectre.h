#pragma once
// The player's viewpoint as a world object: its position and orientation are the local
// player's 3-D view. It reads a scenario record, saves a small state, holds the anima store a
// player has before any building, keeps inside its bounds and height band and limits its pitch,
// turns the camera key actions into rates and, once a frame, the rates into motion: free, or
// orbiting a followed object, or picked by the automatic camera.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "server/ServerUnit.h"
#include "world/GameThing.h"

#include <cstdint>
#include <iosfwd>
#include <numbers>

class Buffer;
class ServerEnvironment;

class Spectre : public GameThing, public ServerViewpoint {
public:
    static constexpr float kAnimaCapacity = 1000.0f;
    // The state record after the object's own part: heading, pitch and height above the ground,
    // the ten words from pitch speed on, auto mode, the time left of the auto deadline, the store.
    static constexpr int kStateSize = 69;
    // Where a freshly read viewpoint looks: 35 degrees below the horizon.
    static constexpr float kReadPitch = -std::numbers::pi_v<float> * 0.19444f;

    Spectre();
    Spectre(const Spectre& other);
    GameThing* Clone() const override { return new Spectre(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // Makes the object factory build this class for "Spectre" (scenarios, saves, spawns).
    static void RegisterClass();

    // The terrain heights and camera mode every viewpoint uses; null: flat ground at 0.
    static void SetEnvironment(const ServerEnvironment* environment);
    // Where the camera clock reads its ticks; null: the environment's tick count. A camera
    // takes its next step from the new source's tick, whatever the old one had reached.
    using TickSource = uint32_t (*)();
    static void SetTickSource(TickSource source);
    static void SetCameraMode(int32_t mode);
    static void SetInvertMouse(bool invert);

    // ServerViewpoint.
    AnimaStore* GetAnimaStore() override { return &mStore; }
    void SetStartView(const float bounds[4]) override;
    void SetPlacement(const Vector3& position, const Quat& orientation) override;
    void LookAtObject(GameThing& object) override;

    // Camera key actions and their stops.
    void CameraSwingLeft() { mSwingRate = mTurnRate; }
    void CameraSwingRight() { mSwingRate = -mTurnRate; }
    void CameraForward();
    void CameraBackward();
    void CameraUp();
    void CameraDown();
    void CameraStrafeLeft();
    void CameraStrafeRight();
    void CameraPitchUp();
    void CameraPitchDown();
    void StopPitch();
    void StopForward();
    void StopStrafe();
    void StopVertical();
    void StopSwing() { mSwingRate = 0.0f; }
    void StopFollowing();
    void FollowObject(int32_t id);
    bool IsFollowing() const { return mFollowing != 0; }
    // The followed object while it exists and the local player sees it; otherwise following
    // stops and the result is null.
    GameThing* GetFollowTarget();
    void LookAtPoint(const Vector3& point);
    bool MouseLook(int32_t dx, int32_t dy);
    void CameraLevel();
    void DelayAutoStep(uint32_t milliseconds);
    // One unit ahead of the eye along the view.
    Vector3 GetEyeTarget() const;
    // How far the viewpoint sees: its sight range, times its night factor while it is night.
    float GetSightRadius() const;

    // The per-frame step, one decision of the automatic camera, and the renderer's view: 12
    // floats (right, up, back as columns, then the translation) and the look-at point.
    void Update();
    void AutoStep();
    void GetViewMatrix(float matrix[12], Vector3& lookAt) const;
    const Vector3* GetVelocity() const override { return &mVelocity; }
    void SetVelocity(const Vector3& velocity) override { mVelocity = velocity; }
    virtual float GetMaxSpeed() const { return mMaxSpeed; }

    bool ClampToBounds(Vector3& point) const;
    bool ClampHeight(Vector3& point) const;
    // Both, bounds first; whether either changed the point.
    bool ClampInside(Vector3& point) const;
    // Lifts a point inside any model's bounding sphere (with a margin) to the sphere's top, so
    // a following camera never looks out from inside a wall; whether it moved the point.
    bool RaiseAboveModels(Vector3& point) const;
    bool LimitPitch(Quat& orientation) const;
    // The forward axis turned by the orientation.
    Vector3 GetViewDirection() const;
    // Looks along the heading, `pitch` radians above the horizon (by default down by the
    // follow tilt), within the pitch limit.
    void ResetOrientation(float pitch = kReadPitch);
    // Where the camera looks at an object: its position, raised to the middle of its box.
    static Vector3 LookPointOf(const GameThing& object);

    // Fields in record order.
    float mPitchSpeed = 0.0f; // radians per second
    float mViewDistance = 0.0f;
    int32_t mFollowing = 0;
    int32_t mFollowedId = 0;
    Vector3 mRecordA = Vector3::Zero();
    Vector3 mRecordB = Vector3::Zero();
    float mClock = 0.0f;
    Vector3 mForwardAxis{1.0f, 0.0f, 0.0f};
    Vector3 mSideAxis{0.0f, 1.0f, 0.0f};
    Vector3 mUpAxis{0.0f, 0.0f, 1.0f};
    float mSwingRate = 0.0f;
    float mForwardSpeed = 0.0f;
    float mStrafeSpeed = 0.0f;
    float mPitchRate = 0.0f;
    float mVerticalSpeed = 0.0f;
    float mRiseRatio = 0.5f;
    float mStrafeDivisor = 0.3333f;
    uint8_t mAutoMode = 1;
    uint32_t mAutoDeadline = 0; // tick count; 0 none
    int32_t mAutoInterval = 2000;
    int32_t mAutoPlayer = -1;
    float mBounds[6] = {0.0f, 0.0f, 15.0f, 6144.0f, 6144.0f, 700.0f};
    Vector3 mFollowDirection;
    Quat mOrientation;
    AnimaStore mStore;
    uint8_t mIsLocal = 0; // the local player's own viewpoint (set by message 19)
    // What the actor and visible-object bases will hold.
    float mTurnRate = 1.0f;
    float mMaxSpeed = 200.0f; // written by the console; the rise and strafe ratios scale by it
    float mHeading = 0.0f;
    Vector3 mVelocity = Vector3::Zero();
    float mHeightAboveGround = 0.0f;
    // From the actor part of the scenario record.
    float mSightRange = 0.0f;
    float mNightFactor = 1.0f;
    uint32_t mLastTick = 0;        // the tick count the camera clock was last brought up to
    uint32_t mTickSourceCount = 0; // the tick source mLastTick was read from

private:
    static const ServerEnvironment* sEnvironment;
    static TickSource sTickSource;
    static uint32_t sTickSourceCount; // how many times the tick source was set
    static int32_t sCameraMode;
    static bool sInvertMouse;

    // Turns by the yaw about the world's up axis and the pitch about the camera's own side
    // axis, orbiting a followed object; then the pitch limit and the heading.
    void Rotate(float yaw, float pitch);
    // Orbit or free rotation of one step, before the pitch limit.
    Quat TurnedOrientation(float yaw, float pitch) const;
    Vector3 TurnedFollowDirection(float yaw, float pitch) const;
    void SetFollowDirectionFrom(const GameThing& object);
    void StoreOrientation(const Quat& orientation);
    void StopAllRates();
    float GroundAt(float x, float y) const;
    uint32_t Now() const;
    // Brings mLastTick over to a tick source set since the last step.
    void FollowTickSource(uint32_t now);
    bool AutoGate(uint32_t now);
    void RampSpeeds(float dt);
    Vector3 FreeMove(float dt);
    float RumbleAt(const Vector3& point) const;
    void WriteState(Buffer& buffer) const;
    // `pitch` receives the saved view's pitch; it stays as it was when none is saved.
    bool ReadState(Buffer& buffer, float& pitch);
    bool ReadScenario(std::istream& file);
};
