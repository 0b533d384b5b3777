/*
 * Creates and configures a device viewport and derives its side planes from the renderer's
 * projection values. Initialize must come first: it creates the viewport, adds it to the device
 * and takes the clip rectangle from the back buffer. Later changes go into mDesc, and Update hands
 * them to the device before recomputing the planes. A description the device refuses releases the
 * viewport, after which Update and SetBackground return false until Initialize succeeds again.
 */
#include "common/renderer/Viewport.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/Direct3D.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// Trace texts of failed viewport calls go nowhere, as the renderer's other traces.
void Trace(const char*, HResult) {}

// Parallel or zero vectors give a zero normal, which is returned as it is because it has no length
// to divide by.
Vector3 InwardNormal(const Vector3& a, const Vector3& b) {
    Vector3 normal = CrossProduct(a, b);
    if (normal.LengthSquared() > 0.0f)
        normal.Normalize();
    return normal;
}

} // namespace

void IntRect::Extend(int32_t x, int32_t y) {
    mMinX = std::min(mMinX, x);
    mMinY = std::min(mMinY, y);
    mMaxX = std::max(mMaxX, x);
    mMaxY = std::max(mMaxY, y);
}

Viewport::Viewport() {
    // Placeholder planes until the first successful Update computes the real ones.
    for (Plane& plane : mPlanes)
        plane = Plane(Vector3(0.0f, 0.0f, 1.0f), 0.0f);
}

Viewport::~Viewport() {
    Release();
}

bool Viewport::Initialize() {
    Renderer& renderer = gRenderer;
    if (!renderer.mDirect3D || !renderer.mDevice) {
        Trace("Viewport::Initialize:CreateViewport", DDERR_GENERIC);
        return false;
    }
    HResult result = renderer.mDirect3D->CreateViewport(&mViewport);
    if (Failed(result)) {
        Trace("Viewport::Initialize:CreateViewport", result);
        Release();
        return false;
    }
    result = renderer.mDevice->AddViewport(mViewport);
    if (Failed(result)) {
        Trace("Viewport::Initialize:AddViewport", result);
        Release();
        return false;
    }
    mClipRect.mMinX = 0;
    mClipRect.mMinY = 0;
    // The corners are inclusive, hence the minus one: a back buffer 640 wide gives 0 to 639.
    mClipRect.mMaxX = renderer.mBackBuffer->Width() - 1;
    mClipRect.mMaxY = renderer.mBackBuffer->Height() - 1;
    return Update();
}

bool Viewport::Update() {
    if (!mViewport)
        return false;
    const HResult result = mViewport->SetViewport2(&mDesc);
    if (Failed(result)) {
        Trace("Viewport::Update::SetViewport2()", result);
        Release();
        return false;
    }
    ComputeSidePlanes();
    return true;
}

void Viewport::ComputeSidePlanes() {
    const Renderer& renderer = gRenderer;
    // Scales the clip window to the near plane. With a 90-degree field of view, a near plane at 1,
    // a equal to 1 and no offset, clipX -1 and clipWidth 2 give left -1 and right 1.
    const float t = std::tan(renderer.mFieldOfView / 2) * renderer.mNearPlane;
    const float a = renderer.mAspectFactor / renderer.mAspect;
    const float f = renderer.mVerticalFactor;
    const float left = (mDesc.clipX - renderer.mProjectionOffsetX) * t / a;
    const float right = (mDesc.clipX + mDesc.clipWidth - renderer.mProjectionOffsetX) * t / a;
    const float top = -((mDesc.clipY - renderer.mProjectionOffsetY) * t / f);
    const float bottom = -((mDesc.clipY - mDesc.clipHeight - renderer.mProjectionOffsetY) * t / f);
    const float n = renderer.mNearPlane;
    const Vector3 topLeft(left, top, n), topRight(right, top, n);
    const Vector3 bottomLeft(left, bottom, n), bottomRight(right, bottom, n);
    // The corners are vectors from the eye at the origin, so each pair spans a plane through it
    // and the distance is 0. The order within a pair decides which way the normal points; swapping
    // the two would turn that plane round.
    mPlanes[0] = Plane(InwardNormal(topLeft, bottomLeft), 0.0f);
    mPlanes[1] = Plane(InwardNormal(bottomRight, topRight), 0.0f);
    mPlanes[2] = Plane(InwardNormal(topRight, topLeft), 0.0f);
    mPlanes[3] = Plane(InwardNormal(bottomLeft, bottomRight), 0.0f);
}

bool Viewport::SetBackground(MaterialHandle handle) {
    if (!mViewport)
        return false;
    // A refusal here leaves the viewport in place, unlike one in Update.
    const HResult result = mViewport->SetBackground(handle);
    if (Failed(result)) {
        Trace("Viewport::SetBackgroundMaterial()", result);
        return false;
    }
    return true;
}

void Viewport::ClampClipRect() {
    // For X 10 and width 100 the limits are 10 and 109, so a corner at 200 moves to 109.
    const int32_t minX = X(), maxX = X() + Width() - 1;
    const int32_t minY = Y(), maxY = Y() + Height() - 1;
    mClipRect.mMinX = std::min(std::max(mClipRect.mMinX, minX), maxX);
    mClipRect.mMaxX = std::min(std::max(mClipRect.mMaxX, minX), maxX);
    mClipRect.mMinY = std::min(std::max(mClipRect.mMinY, minY), maxY);
    mClipRect.mMaxY = std::min(std::max(mClipRect.mMaxY, minY), maxY);
}

bool Viewport::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Negative values become 0 before the unsigned conversion, which would make them huge. The
    // size is not reduced to match: x -20 with width 100 covers 0 to 99.
    mDesc.x = uint32_t(std::max(x, 0));
    mDesc.y = uint32_t(std::max(y, 0));
    mDesc.width = uint32_t(std::max(width, 0));
    mDesc.height = uint32_t(std::max(height, 0));
    mClipRect.mMinX = X();
    mClipRect.mMinY = Y();
    mClipRect.mMaxX = X() + Width() - 1;
    mClipRect.mMaxY = Y() + Height() - 1;
    ClampClipRect();
    return Update();
}

void Viewport::Release() {
    // Clearing the pointer lets the destructor call this again after a failed Initialize or Update
    // has already released the viewport.
    if (mViewport) {
        mViewport->Release();
        mViewport = nullptr;
    }
}
