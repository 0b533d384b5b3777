#pragma once
// A named view: a position with an orientation (quaternion, or direction and up), the viewport
// it draws into and the callback that draws the scene through it.

#include "common/math/Plane.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "foundation/String.h"

#include <cstdint>

class Viewport;
class Camera;

using CameraDrawCallback = void (*)(Camera* camera);

class Camera {
public:
    Camera();
    // Gives the viewport back to the renderer.
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Called before each activation; nothing to do for a plain camera.
    virtual void BeforeActivate() {}
    // Takes the viewport (owned from now on) and the name.
    virtual void Set(Viewport* viewport, const char* name);
    // Makes the viewport current, sets the view and draws the scene through this camera.
    virtual void Activate();

    Plane mPlanes[6];
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Quat mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t mActive = 1; // cleared: the next frame deletes the camera
    String mName;
    Viewport* mViewport = nullptr;
    CameraDrawCallback mDrawCallback = nullptr;
    uint8_t mUseOrientation = 1; // 0: view from direction and up
    Vector3 mDirection{1.0f, 0.0f, 0.0f};
    Vector3 mUp{0.0f, 0.0f, 1.0f};
    float mFieldOfView = 3.14159265f * 0.49751243f;
    float mAspect = 1.0f;
    float mAspectFactor = 1.0f;
    float mFarDistance = 5000.0f;
};
