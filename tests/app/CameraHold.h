#pragma once
// Holds the player's camera still, up and behind a point and looking at it, so that a test of
// the real program sees what happens there.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "ui/Spectre.h"

inline void LookFromAbove(Spectre& eye, const Vector3& at,
                          const Vector3& back = Vector3(-120.0f, -60.0f, 110.0f)) {
    eye.DelayAutoStep(1000000);
    eye.StopFollowing();
    eye.StopForward();
    eye.StopStrafe();
    eye.StopVertical();
    eye.StopSwing();
    eye.SetPlacement(at + back,
                     RotationBetween(Vector3(1.0f, 0.0f, 0.0f), Normalized(back * -1.0f)));
}
