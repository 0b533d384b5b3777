// Projection, view and world matrices, the pick ray, texture and material binding, the indexed
// draw call and the gamma ramp.

#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererError.h"
#include "common/renderer/Texture.h"
#include "common/renderer/Viewport.h"
#include "platform/graphics/Device3D.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// Copies element by element with no transposition, so both matrix types use the same row and
// column layout.
Matrix4 ToDeviceMatrix(const Matrix44& matrix) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = matrix.m[r][c];
    return out;
}

} // namespace

// Like the other setters, this rebuilds the whole projection at once, and SetProjectionMatrix()
// may change the planes. With near at 1, a far plane of 0.5 becomes 2; with far at 100, a near
// plane of 500 moves far to 501.
void Renderer::SetNearPlane(float distance) {
    mNearPlane = distance;
    SetProjectionMatrix();
}

void Renderer::SetFarPlane(float distance) {
    mFarPlane = distance;
    SetProjectionMatrix();
}

void Renderer::SetFieldOfView(float radians) {
    mFieldOfView = radians;
    SetProjectionMatrix();
}

void Renderer::SetAspectRatio(float aspect) {
    mAspect = aspect;
    SetProjectionMatrix();
}

// Corrects the planes first, because BuildPerspectiveMatrix() divides by their difference. Without
// a device the matrix is still built and true returned; CreateDevice() calls this again to send
// it.
bool Renderer::SetProjectionMatrix() {
    try {
        if (mNearPlane <= 0.0f)
            mNearPlane = 1.0f;
        if (mNearPlane >= mFarPlane)
            mFarPlane = mNearPlane + 1.0f;
        BuildPerspectiveMatrix(mProjectionMatrix);
        SetMatrix4(mProjectionMatrix, D3DTRANSFORMSTATE_PROJECTION);
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::SetProjectionMatrix() failed during ");
        return false;
    }
}

// The usual perspective matrix multiplied through by t, the tangent of half the field of view, for
// row vectors. Depth becomes t * f * (z - n) / (f - n) and w becomes t * z. With n = 1 and f =
// 101, a point at z = 1 gets depth 0, and one at z = 101 gets 101t / 101t = 1.
void Renderer::BuildPerspectiveMatrix(Matrix44& out) const {
    const float t = std::tan(mFieldOfView / 2);
    const float n = mNearPlane;
    const float f = mFarPlane;
    out = Matrix44(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 0.0f);
    out.m[0][0] = mAspectFactor;
    // The minus sign turns the vertical axis over: a larger camera y gives a smaller clip-space y.
    out.m[1][1] = -(mAspect * mVerticalFactor);
    // Multiplied by z and then divided by w = t * z, the offset comes out as a shift that does not
    // depend on distance.
    out.m[2][0] = mProjectionOffsetX * t;
    out.m[2][1] = mProjectionOffsetY * t;
    out.m[2][2] = t * f / (f - n);
    out.m[2][3] = t;
    out.m[3][2] = -t * n * f / (f - n);
}

// Without a device this returns quietly, so the callers can still record their matrices. A refusal
// by the device raises RendererError, which the bool methods here catch, log and turn into false.
void Renderer::SetMatrix(const Matrix43& matrix, TransformState state) {
    if (!mDevice)
        return;
    const Matrix4 deviceMatrix = ToDeviceMatrix(Matrix44(matrix));
    ThrowOnFailure(__LINE__, "Renderer::SetMatrix", mDevice->SetTransform(state, &deviceMatrix));
}

void Renderer::SetMatrix4(const Matrix44& matrix, TransformState state) {
    if (!mDevice)
        return;
    const Matrix4 deviceMatrix = ToDeviceMatrix(matrix);
    ThrowOnFailure(__LINE__, "Renderer::SetMatrix4", mDevice->SetTransform(state, &deviceMatrix));
}

bool Renderer::SetViewMatrix(const Matrix43& view) {
    try {
        // Recorded before it is sent, so GetPickRay() follows the latest view even when there is
        // no device.
        mViewMatrix = Matrix44(view);
        SetMatrix(view, D3DTRANSFORMSTATE_VIEW);
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::SetViewMatrix() failed during ");
        return false;
    }
}

bool Renderer::SetWorldMatrix(const Matrix44& world) {
    try {
        mWorldMatrix = world;
        SetMatrix4(world, D3DTRANSFORMSTATE_WORLD);
        return true;
    } catch (const RendererError& error) {
        error.Log("Renderer::SetWorldMatrix() failed during ");
        return false;
    }
}

bool Renderer::SetWorldMatrix43(const Matrix43& world) {
    return SetWorldMatrix(Matrix44(world));
}

bool Renderer::SetViewFromOrientation(const Vector3& position, const Quat& orientation) {
    // The placement maps camera space to world space, with the position in row 3. The device wants
    // the opposite mapping, hence the inverse.
    Matrix43 placement(orientation);
    placement.m[3][0] = position.x;
    placement.m[3][1] = position.y;
    placement.m[3][2] = position.z;
    mViewTransform = Inverse(placement); // all zero when singular
    return SetViewMatrix(mViewTransform);
}

bool Renderer::SetViewFromDirection(const Vector3& position, const Vector3& direction,
                                    const Vector3& up) {
    Matrix43 view;
    // LookAt() takes a point to look at, so the direction is added to the position.
    view.LookAt(position, position + direction, up);
    return SetViewMatrix(view);
}

void Renderer::GetPickRay(Vector3& direction, const Viewport& viewport, int32_t x,
                          int32_t y) const {
    const float t = std::tan(mFieldOfView / 2);
    // Half a pixel is added to aim through the pixel's centre. In a viewport 640 wide at X 0,
    // pixels 319 and 320 give -0.0015625 and +0.0015625, evenly placed about the middle.
    const float sx = float(x - viewport.X()) + 0.5f;
    const float sy = float(y - viewport.Y()) + 0.5f;
    const float width = float(viewport.Width());
    const float height = float(viewport.Height());
    // An empty viewport would divide by zero. The caller gets a zero vector, which is not a usable
    // direction.
    if (width <= 0.0f || height <= 0.0f) {
        direction = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    // Undoes the horizontal part of the projection for a point at depth 1: the offset is taken
    // off, then the scale mAspectFactor / t is divided out.
    const float cx = ((2.0f * sx / width - 1.0f) - mProjectionOffsetX) * t / mAspectFactor;
    const float cy =
        ((2.0f * sy / height - 1.0f) - mProjectionOffsetY) * t / (mAspect * mVerticalFactor);
    // Camera to world: the transpose of the view's rotation.
    const auto& v = mViewMatrix.m;
    // The camera-space ray is (cx, cy, 1), so the third column is added unscaled. The view's
    // translation plays no part, since this is a direction and not a point.
    Vector3 world(cx * v[0][0] + cy * v[0][1] + v[0][2], cx * v[1][0] + cy * v[1][1] + v[1][2],
                  cx * v[2][0] + cy * v[2][1] + v[2][2]);
    if (world.LengthSquared() > 0.0f)
        world.Normalize();
    direction = world;
}

// A null texture sets handle 0, which unbinds the current one.
bool Renderer::SetTexture(Texture* texture) {
    if (!mDevice)
        return false;
    const TextureHandle handle = texture ? texture->mHandle : 0;
    return Succeeded(mDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, handle));
}

// Unlike SetTexture(), this refuses null. When texture binding is on, a material without a texture
// also unbinds the previous one. If binding the texture fails, the material has already been set.
bool Renderer::SetMaterial(Material* material) {
    if (!mDevice || !material)
        return false;
    if (Failed(mDevice->SetLightState(D3DLIGHTSTATE_MATERIAL, material->GetHandle())))
        return false;
    if (mBindTextureWithMaterial && !SetTexture(material->mTexture))
        return false;
    return true;
}

HResult Renderer::DrawIndexedTriangles(const LVertex* vertices, uint32_t vertexCount,
                                       const uint16_t* indices, uint32_t indexCount,
                                       uint32_t flags) {
    // Counted before the device is checked, so the figures show what was asked for, not what was
    // drawn. 36 indices count as 12 triangles.
    mTrianglesDrawn += indexCount / 3;
    mVerticesDrawn += vertexCount;
    if (!mDevice)
        return DDERR_GENERIC;
    return mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, vertices, vertexCount,
                                         indices, indexCount, flags);
}

void Renderer::SetGamma(float gamma) {
    mGamma = gamma;
    // Single precision, so that gamma 1 maps every entry onto itself.
    const float exponent = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        // Gamma above 1 brightens: with gamma 2, entry 64 becomes 255 * sqrt(64 / 255) = 127.7,
        // stored as 127. A negative gamma makes entry 0 infinite; it is stored as 0, because
        // converting infinity to a byte is undefined.
        const float value = 255.0f * std::pow(float(i) * (1.0f / 255.0f), exponent);
        mGammaRamp[i] = uint8_t(std::isfinite(value) ? std::clamp(value, 0.0f, 255.0f) : 0.0f);
    }
}
