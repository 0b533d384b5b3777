// The camera key actions and their stops: rates for the free camera, an orbit and zoom while
// following an object.

#include "ui/Spectre.h"

#include "ui/SpectreGeometry.h"

using namespace spectre;

// While following, the forward key orbits instead of moving. A negative pitch rate raises the
// follow direction, and since the eye sits behind the object along it, the camera sinks towards
// the object's level.
void Spectre::CameraForward() {
    if (mFollowing)
        mPitchRate = -mPitchSpeed;
    else
        mForwardSpeed = kForwardSpeed;
}

void Spectre::CameraBackward() {
    if (mFollowing)
        mPitchRate = mPitchSpeed;
    else
        mForwardSpeed = -kForwardSpeed;
}

// While following, Update takes the forward speed off the view distance, so "up" zooms in and
// "down" zooms out.
void Spectre::CameraUp() {
    if (mFollowing)
        mForwardSpeed = kForwardSpeed;
    else
        mVerticalSpeed = kVerticalSpeed;
}

void Spectre::CameraDown() {
    if (mFollowing)
        mForwardSpeed = -kForwardSpeed;
    else
        mVerticalSpeed = -kVerticalSpeed;
}

// The swing is the opposite one because the eye sits behind the object: turning the follow
// direction right carries the eye round to the left.
void Spectre::CameraStrafeLeft() {
    if (mFollowing)
        CameraSwingRight();
    else
        mStrafeSpeed = kStrafeSpeed;
}

void Spectre::CameraStrafeRight() {
    if (mFollowing)
        CameraSwingLeft();
    else
        mStrafeSpeed = -kStrafeSpeed;
}

void Spectre::CameraPitchUp() {
    if (mFollowing)
        mForwardSpeed = -kForwardSpeed;
    else
        mPitchRate = -mPitchSpeed;
}

void Spectre::CameraPitchDown() {
    if (mFollowing)
        mForwardSpeed = kForwardSpeed;
    else
        mPitchRate = mPitchSpeed;
}

// The stops choose the rate by the same test as the starts. StopPitch and StopVertical both clear
// the zoom while following.
void Spectre::StopPitch() {
    (mFollowing ? mForwardSpeed : mPitchRate) = 0.0f;
}

void Spectre::StopForward() {
    (mFollowing ? mPitchRate : mForwardSpeed) = 0.0f;
}

void Spectre::StopStrafe() {
    (mFollowing ? mSwingRate : mStrafeSpeed) = 0.0f;
}

void Spectre::StopVertical() {
    (mFollowing ? mForwardSpeed : mVerticalSpeed) = 0.0f;
}
