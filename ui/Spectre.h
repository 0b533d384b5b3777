#pragma once
// The player's viewpoint as a world object: its position and orientation are the local
// player's 3-D view. It reads a scenario record, saves a small state, holds the anima store a
// player has before any building, keeps inside its bounds and height band and limits its pitch,
// and turns the camera key actions into rates (the per-frame step that moves it comes later).

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "server/ServerUnit.h"
#include "world/GameThing.h"

#include <cstdint>
#include <iosfwd>

class Buffer;
class ServerEnvironment;

class Spectre : public GameThing, public ServerViewpoint {
public:
    static constexpr float kAnimaCapacity = 1000.0f;
    static constexpr int kStateSize = 45;

    Spectre();
    Spectre(const Spectre& other);
    GameThing* Clone() const override { return new Spectre(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // The terrain heights and camera mode every viewpoint uses; null: flat ground at 0.
    static void SetEnvironment(const ServerEnvironment* environment);
    static void SetCameraMode(int32_t mode);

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

    bool ClampToBounds(Vector3& point) const;
    bool ClampHeight(Vector3& point) const;
    bool LimitPitch(Quat& orientation) const;
    // The forward axis turned by the orientation.
    Vector3 GetViewDirection() const;
    void ResetOrientation();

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
    // What the actor base will hold.
    float mTurnRate = 1.0f;
    float mHeading = 0.0f;

private:
    void WriteState(Buffer& buffer) const;
    bool ReadState(Buffer& buffer);
    bool ReadScenario(std::istream& file);
};
