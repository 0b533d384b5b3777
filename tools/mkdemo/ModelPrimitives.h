#pragma once
// Builds demo models out of primitives (box, cylinder, cone, sphere, flat quads) into a
// ModelData: positions shared within each smooth primitive, flat faces with their own
// attribute records, normals from the geometry, and colours with a fixed light baked in so that
// static models, which draw vertex colours, look lit.

#include "common/math/Matrix43.h"
#include "common/math/Vector3.h"
#include "foundation/Color.h"

#include <functional>
#include <string>

class ModelData;

namespace mkdemo {

class MeshBuilder {
public:
    explicit MeshBuilder(ModelData& model);

    // What the next primitives use: a material record index and a colour.
    void SetMaterial(int material) { mMaterial = material; }
    void SetColor(Color color) { mColor = color; }
    // Places the next primitives (row vectors: p' = p * transform); identity by default.
    void SetTransform(const Matrix43& transform) { mTransform = transform; }
    void ResetTransform() { mTransform = Matrix43(); }
    // Starts a named face group for the next primitives.
    void BeginGroup(const std::string& name);

    // Corners: a point, then the size along x, y and z.
    void AddBox(const Vector3& centre, const Vector3& size);
    // Along z from the base centre; a top radius of 0 makes a cone. Sides are smooth, caps flat.
    void AddFrustum(const Vector3& base, float bottomRadius, float topRadius, float height,
                    int sides, bool caps = true);
    void AddCylinder(const Vector3& base, float radius, float height, int sides) {
        AddFrustum(base, radius, radius, height, sides);
    }
    void AddCone(const Vector3& base, float radius, float height, int sides) {
        AddFrustum(base, radius, 0.0f, height, sides);
    }
    // A smooth ellipsoid; the optional bump scales each point's distance from the centre.
    void AddSphere(const Vector3& centre, const Vector3& radii, int rings, int segments,
                   const std::function<float(const Vector3& unit)>& bump = nullptr);
    // A flat quad a, b, c, d (counter-clockwise seen from its front).
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);

    // Face normals, smooth vertex normals, bounds and the baked light.
    void Finish();

private:
    int AddPosition(const Vector3& position);
    // A smooth corner: its attribute is shared by every face of the primitive on that position.
    int AddSmoothAttribute();
    void AddFace(int p0, int p1, int p2, int a0, int a1, int a2);
    void AddFlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c);

    ModelData& mModel;
    int mMaterial = 0;
    Color mColor{160, 160, 160, 255};
    int mGroup = -1;
    Matrix43 mTransform;
};

} // namespace mkdemo
