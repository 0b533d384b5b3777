/*
 * Sets up four lit vertices once, then recolours and draws them at a given point through the
 * global renderer. The material is fetched in the constructor, so the renderer must be able to
 * supply it by then; with a null one, Draw returns before it changes any render state or colour.
 */
#include "ui/Pyramid.h"

#include "common/math/Matrix43.h"
#include "common/math/Vector3.h"
#include "common/renderer/Renderer.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kHalfSide = 3.3333333f;
constexpr float kBaseHeight = 10.0f;
// tan 60° times 1.1111 is about 1.9245, the inradius of a triangle with side 6.6667. The third
// corner lies twice that from the centre, so the tip sits under the base's centroid.
const float kInradius = std::tan(std::numbers::pi_v<float> / 3.0f) * 1.1111111f;

constexpr Color kColours[Pyramid::kColourCount] = {
    {0, 0, 0, 255},     {255, 210, 0, 255}, {0, 100, 255, 255},
    {255, 100, 0, 255}, {255, 0, 255, 255}, {126, 126, 126, 255},
    {255, 210, 0, 255}, {255, 0, 0, 255},   {255, 255, 255, 255}};

// Four faces, wound outward.
constexpr std::array<uint16_t, Pyramid::kIndexCount> kIndices = {0, 2, 1, 0, 1, 3,
                                                                 0, 3, 2, 1, 2, 3};

} // namespace

Pyramid::Pyramid() {
    mVertices[0].Set(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    mVertices[1].Set(kHalfSide, -kInradius, kBaseHeight, 1.0f, 0.0f);
    mVertices[2].Set(-kHalfSide, -kInradius, kBaseHeight, 0.0f, 0.0f);
    mVertices[3].Set(0.0f, 2.0f * kInradius, kBaseHeight, 0.0f, 1.0f);
    mMaterial = gRenderer.GetColorMaterial(255, 255, 255);
}

const std::array<uint16_t, Pyramid::kIndexCount>& Pyramid::GetIndices() {
    return kIndices;
}

void Pyramid::SetColor(int index) {
    if (index < 0 || index >= kColourCount)
        return;
    for (Direct3DLitVertex& vertex : mVertices) {
        vertex.SetColor(kColours[index]);
        vertex.SetSpecular(kColours[index]);
    }
    mColorIndex = index;
}

bool Pyramid::Draw(const Vector3& position, int index) {
    if (!mMaterial)
        return false;
    gRenderer.SetWorldMatrix43(Matrix43(position));
    gRenderer.SetMaterial(mMaterial);
    // An index out of range keeps the previous vertex colours, and the pyramid is still drawn with
    // them.
    SetColor(index);
    // A failed draw leaves no trace: the marker is only a hint. The draw counts its triangles.
    gRenderer.DrawIndexedTriangles(mVertices.data(), kVertexCount, kIndices.data(), kIndexCount, 0);
    return true;
}
