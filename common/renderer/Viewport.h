#pragma once
// One viewport of the renderer's device: a screen rectangle with its clip window and depth
// range, a clip rectangle in pixels, and the four side planes of its view volume.

#include "common/math/Plane.h"
#include "platform/graphics/D3DTypes.h"

#include <cstdint>

namespace platform {
class Viewport3D;
}

class Material;

// An integer rectangle with inclusive corners. Empty: the minimum above the maximum, so that
// the first point added makes it a one-point rectangle.
struct IntRect {
    int32_t mMinX = 0x7fffffff;
    int32_t mMinY = 0x7fffffff;
    int32_t mMaxX = -0x7fffffff;
    int32_t mMaxY = -0x7fffffff;

    bool IsEmpty() const { return mMinX > mMaxX || mMinY > mMaxY; }
    void Extend(int32_t x, int32_t y);
};

class Viewport {
public:
    Viewport();
    ~Viewport();
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    // Creates the device viewport, adds it to the device and applies the description.
    bool Initialize();
    // Applies the description and recomputes the side planes.
    bool Update();
    bool SetBackgroundMaterial(Material* material);
    bool SetBackground(platform::MaterialHandle handle);
    // Keeps the clip rectangle inside the screen rectangle.
    void ClampClipRect();
    // Moves the viewport to another screen rectangle; false when the device refuses it.
    bool SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void Release();
    // The four side planes (left, right, top, bottom) through the eye, normals pointing into
    // the view volume: a point inside has a positive distance to each.
    void ComputeSidePlanes();

    int32_t X() const { return int32_t(mDesc.x); }
    int32_t Y() const { return int32_t(mDesc.y); }
    int32_t Width() const { return int32_t(mDesc.width); }
    int32_t Height() const { return int32_t(mDesc.height); }

    platform::Viewport3D* mViewport = nullptr; // owned
    platform::ViewportDesc mDesc;
    IntRect mClipRect;
    IntRect mSecondRect;
    Plane mPlanes[4];
};
