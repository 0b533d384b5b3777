#pragma once
// Stand-in for the local viewpoint object until the in-game interface lands: the viewpoint of
// one army that stays where it is, looking down on the origin.

#include "common/math/Matrix43.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <algorithm>
#include <cstdint>

class Spectre {
public:
    explicit Spectre(int32_t army = 1) : mArmy(army) {}
    virtual ~Spectre() = default;

    int32_t GetArmy() const { return mArmy; }
    void Update() { ++mUpdates; }
    // The inverse of the placement, its z axis pointing back from the view as the shell expects.
    void GetViewMatrix(Matrix43& view) const {
        Matrix43 placement(mOrientation);
        placement.m[3][0] = mPosition.x;
        placement.m[3][1] = mPosition.y;
        placement.m[3][2] = mPosition.z;
        view = Inverse(placement);
    }
    Vector3 GetPosition() const { return mPosition; }
    Quat GetOrientation() const { return mOrientation; }
    Vector3 GetVelocity() const { return Vector3(0.0f, 0.0f, 0.0f); }

    // Placement and the tuning the console writes.
    virtual float GetMaxSpeed() const { return mMaxSpeed; }
    void LookAtPoint(const Vector3& point) {
        StopFollowing();
        mPosition = Vector3(point.x, point.y, mPosition.z);
    }
    void FollowObject(int32_t id) {
        mFollowing = 1;
        mFollowedId = id;
    }
    void StopFollowing() { mFollowing = 0; }
    // Holds the automatic camera still for a while, then follows an army's creatures.
    void DelayAutoStep(uint32_t milliseconds) { mAutoStepDelay = milliseconds; }
    void FollowArmy(int32_t army, float rate) {
        mFollowedArmy = army;
        mFollowRate = rate;
    }
    // The ground rectangle the viewpoint keeps in; a viewpoint outside moves to its nearest point.
    void SetGroundBounds(float minX, float minY, float maxX, float maxY) {
        mBoundsMin = Vector3(minX, minY, mBoundsMin.z);
        mBoundsMax = Vector3(maxX, maxY, mBoundsMax.z);
        mPosition.x = std::clamp(mPosition.x, minX, std::max(minX, maxX));
        mPosition.y = std::clamp(mPosition.y, minY, std::max(minY, maxY));
    }
    void SetPlacement(const Vector3& position, const Quat& orientation) {
        mPosition = position;
        mOrientation = orientation;
    }

    Vector3 mPosition{0.0f, 0.0f, 700.0f};
    Quat mOrientation;
    float mMaxSpeed = 200.0f;
    float mSwingSpeed = 1.0f; // radians per second
    float mPitchSpeed = 1.0f;
    float mRiseFactor = 1.0f; // multiples of the maximum speed
    float mStrafeFactor = 1.0f;
    Vector3 mBoundsMin{0.0f, 0.0f, 15.0f};  // z: the minimum height
    Vector3 mBoundsMax{0.0f, 0.0f, 700.0f}; // z: the maximum height
    float mViewDistance = 400.0f;
    float mFollowRate = 1000.0f; // milliseconds
    uint8_t mFollowing = 0;
    int32_t mFollowedId = 0;
    uint32_t mAutoStepDelay = 0;
    int32_t mFollowedArmy = 0;

    int32_t mUpdates = 0;
    uint8_t mFlagByte = 1; // cleared when a fresh game attaches the viewpoint

private:
    int32_t mArmy;
};
