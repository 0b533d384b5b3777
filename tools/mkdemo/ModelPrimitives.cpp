/*
 * Turns simple solids into the position, attribute and face arrays of one ModelData. A primitive
 * appends transformed positions and colour records, then faces that refer to them by index, using
 * the transform, colour, material and group set before the call. Normals and lighting wait for
 * Finish, since a smooth corner's normal depends on all the faces that use it. Until then an
 * attribute's stamp tells the two kinds apart: 1 sums its faces, 0 copies one face. Finish
 * therefore comes last, and once per model.
 */
#include "tools/mkdemo/ModelPrimitives.h"

#include "models/ModelData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace mkdemo {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The light baked into the colours: from above, a little to the side.
const Vector3 kLightDirection = Normalized(Vector3(-0.4f, -0.3f, -0.85f));

Color Shade(Color base, const Vector3& normal) {
    // The light vector points away from the light, so it is negated to make surfaces facing the
    // light positive.
    const float direct = std::max(0.0f, -kLightDirection.Dot(normal));
    // With a unit normal the factor runs from 0.42 in shadow to 1.0 facing the light, so no
    // channel can exceed its base value. A grey of 160 on a downward face becomes int(67.2) = 67.
    const float factor = 0.42f + 0.58f * direct;
    return Color(int(base.GetRed() * factor), int(base.GetGreen() * factor),
                 int(base.GetBlue() * factor), base.GetAlpha());
}

} // namespace

// Keeps a reference, so the model must outlive the builder.
MeshBuilder::MeshBuilder(ModelData& model) : mModel(model) {
    // Appends one at a time: grow in large steps.
    mModel.mPositions.SetGrowthStep(512);
    mModel.mAttributes.SetGrowthStep(512);
    mModel.mFaces.SetGrowthStep(512);
}

void MeshBuilder::BeginGroup(const std::string& name) {
    // The new group's index is the count before it is added; indexing at that count is relied on
    // to extend the array.
    mGroup = mModel.mGroups.GetCount();
    Group& group = mModel.mGroups[mGroup];
    group.Init(name.c_str(), 0);
    group.owner = &mModel;
}

// The transform is applied here, once per point, so changing it later does not move positions
// already added.
int MeshBuilder::AddPosition(const Vector3& position) {
    Vector3 placed;
    mTransform.TransformPoint(position, placed);
    return mModel.AppendVertex(placed);
}

int MeshBuilder::AddSmoothAttribute() {
    const int index = mModel.mAttributes.GetCount();
    VertexAttributes& record = mModel.mAttributes[index];
    record.color = mColor;
    record.normal = Vector3(0, 0, 0); // summed from the faces in Finish
    record.stamp = 1;                 // marks a smooth record until Finish
    return index;
}

void MeshBuilder::AddFace(int p0, int p1, int p2, int a0, int a1, int a2) {
    const int index = mModel.mFaces.GetCount();
    Face& face = mModel.mFaces[index];
    // Clears the whole record first, so that no field depends on what the slot held.
    face = Face{};
    face.owner = &mModel;
    face.SetVertexIndices(p0, p1, p2);
    face.SetAttributeIndices(a0, a1, a2);
    face.material = mMaterial;
    face.group = mGroup;
    // Faces added before the first BeginGroup have group -1 and go into no group's list. The lists
    // hold 16-bit face numbers.
    if (mGroup >= 0)
        mModel.mGroups[mGroup].faces.Append(uint16_t(index));
}

void MeshBuilder::AddFlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Only the first index is kept: p + 1 and p + 2 rely on the three positions being appended one
    // after another.
    const int p = AddPosition(a);
    AddPosition(b);
    AddPosition(c);
    const int t = mModel.mAttributes.GetCount();
    for (int k = 0; k < 3; ++k) {
        VertexAttributes& record = mModel.mAttributes[t + k];
        record.color = mColor;
        // With stamp 0, Finish assigns the normal from the face, so none is set here.
        record.stamp = 0;
    }
    AddFace(p, p + 1, p + 2, t, t + 1, t + 2);
}

void MeshBuilder::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    // The split runs along the diagonal a-c and both halves keep the quad's winding. They share no
    // positions or attributes, so a bent quad shows two separately lit triangles.
    AddFlatTriangle(a, b, c);
    AddFlatTriangle(a, c, d);
}

void MeshBuilder::AddBox(const Vector3& centre, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    auto corner = [&](int k) {
        // The bits of k choose the side on each axis: corner 5 (binary 101) is +x, -y, +z.
        return centre + Vector3((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
    };
    // Each row lists a side's corners counter-clockwise seen from outside. Row 0 goes along +y,
    // then +x, which gives the -z normal of the bottom.
    static const int kSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& side : kSides)
        AddQuad(corner(side[0]), corner(side[1]), corner(side[2]), corner(side[3]));
}

void MeshBuilder::AddFrustum(const Vector3& base, float bottomRadius, float topRadius, float height,
                             int sides, bool caps) {
    sides = std::max(3, sides);
    std::vector<int> bottom, top, bottomAttr, topAttr;
    for (int s = 0; s <= sides; ++s) {
        const float angle = kTwoPi * float(s % sides) / float(sides);
        const Vector3 dir(std::cos(angle), std::sin(angle), 0.0f);
        if (s < sides) {
            bottom.push_back(AddPosition(base + dir * bottomRadius));
            top.push_back(AddPosition(base + dir * topRadius + Vector3(0, 0, height)));
            bottomAttr.push_back(AddSmoothAttribute());
            // A cone has no shared top records; the -1 only keeps the indices aligned and is not
            // read, because the loop below tests the same radius.
            topAttr.push_back(topRadius > 0.0f ? AddSmoothAttribute() : -1);
        }
    }
    for (int s = 0; s < sides; ++s) {
        const int n = (s + 1) % sides;
        if (topRadius > 0.0f) {
            AddFace(bottom[s], bottom[n], top[n], bottomAttr[s], bottomAttr[n], topAttr[n]);
            AddFace(bottom[s], top[n], top[s], bottomAttr[s], topAttr[n], topAttr[s]);
        } else {
            // The apex gets a record per side so that each side keeps its own slope.
            const int apexAttr = AddSmoothAttribute();
            // Stamp 0 makes Finish copy this side's face normal instead of summing.
            mModel.mAttributes[apexAttr].stamp = 0;
            AddFace(bottom[s], bottom[n], top[s], bottomAttr[s], bottomAttr[n], apexAttr);
        }
    }
    if (!caps)
        return;
    const Vector3 up(0, 0, height);
    // Each cap is a fan from corner 0, giving sides - 2 triangles: 4 sides take s = 1 and 2. The
    // caps add their own positions and flat records, so the rim stays a hard edge. The bottom fan
    // swaps its last two corners to face down.
    for (int s = 1; s + 1 < sides; ++s) {
        const auto at = [&](int k, float r) {
            const float angle = kTwoPi * float(k) / float(sides);
            return base + Vector3(std::cos(angle), std::sin(angle), 0.0f) * r;
        };
        AddFlatTriangle(at(0, bottomRadius), at(s + 1, bottomRadius), at(s, bottomRadius));
        if (topRadius > 0.0f)
            AddFlatTriangle(at(0, topRadius) + up, at(s, topRadius) + up,
                            at(s + 1, topRadius) + up);
    }
}

void MeshBuilder::AddSphere(const Vector3& centre, const Vector3& radii, int rings, int segments,
                            const std::function<float(const Vector3&)>& bump) {
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    auto point = [&](const Vector3& unit) {
        const float scale = bump ? bump(unit) : 1.0f;
        return centre + Vector3(unit.x * radii.x, unit.y * radii.y, unit.z * radii.z) * scale;
    };
    const int south = AddPosition(point(Vector3(0, 0, -1)));
    const int southAttr = AddSmoothAttribute();
    // There are rings - 1 circles between the poles: 12 rings and 24 segments give 11 * 24 + 2 =
    // 266 positions.
    std::vector<int> ring(size_t(rings - 1) * size_t(segments));
    std::vector<int> ringAttr(ring.size());
    for (int r = 1; r < rings; ++r) {
        const float polar = std::numbers::pi_v<float> * float(r) / float(rings);
        for (int s = 0; s < segments; ++s) {
            const float azimuth = kTwoPi * float(s) / float(segments);
            // The minus on z starts the circles at the south pole, so a higher r is a higher
            // circle.
            const Vector3 unit(std::sin(polar) * std::cos(azimuth),
                               std::sin(polar) * std::sin(azimuth), -std::cos(polar));
            const size_t k = size_t(r - 1) * size_t(segments) + size_t(s);
            ring[k] = AddPosition(point(unit));
            ringAttr[k] = AddSmoothAttribute();
        }
    }
    const int north = AddPosition(point(Vector3(0, 0, 1)));
    const int northAttr = AddSmoothAttribute();
    // Wrapping s joins the last segment to the first without duplicate positions, so no seam shows
    // in the shading.
    auto at = [&](int r, int s) { return size_t(r) * size_t(segments) + size_t(s % segments); };
    for (int s = 0; s < segments; ++s) {
        AddFace(south, ring[at(0, s + 1)], ring[at(0, s)], southAttr, ringAttr[at(0, s + 1)],
                ringAttr[at(0, s)]);
        // Index of the topmost circle. With 2 rings it is 0, so the band loop below does not run
        // and both pole fans share one circle.
        const int last = rings - 2;
        AddFace(north, ring[at(last, s)], ring[at(last, s + 1)], northAttr, ringAttr[at(last, s)],
                ringAttr[at(last, s + 1)]);
        for (int r = 0; r < last; ++r) {
            AddFace(ring[at(r, s)], ring[at(r, s + 1)], ring[at(r + 1, s + 1)], ringAttr[at(r, s)],
                    ringAttr[at(r, s + 1)], ringAttr[at(r + 1, s + 1)]);
            AddFace(ring[at(r, s)], ring[at(r + 1, s + 1)], ring[at(r + 1, s)], ringAttr[at(r, s)],
                    ringAttr[at(r + 1, s + 1)], ringAttr[at(r + 1, s)]);
        }
    }
}

void MeshBuilder::Finish() {
    mModel.PointOwnersHere();
    mModel.ComputeBounds();
    // Must precede the loop below, which copies face.normal into the flat records.
    mModel.CalculateFaceNormals();
    VertexAttributes* attributes = mModel.mAttributes.GetData();
    // Smooth records sum the (area-weighted) normals of their faces; flat ones take their face's.
    for (int f = 0; f < mModel.mFaces.GetCount(); ++f) {
        Face& face = mModel.mFaces.GetData()[f];
        const Vector3 p0 = face.GetCornerPosition(0);
        // The cross product's length is twice the triangle's area, which is where the weighting
        // comes from.
        const Vector3 weighted =
            CrossProduct(face.GetCornerPosition(1) - p0, face.GetCornerPosition(2) - p0);
        for (int c = 0; c < 3; ++c) {
            VertexAttributes& record = attributes[face.attribute[c]];
            if (record.stamp)
                record.normal += weighted;
            else
                record.normal = face.normal;
        }
    }
    for (int a = 0; a < mModel.mAttributes.GetCount(); ++a) {
        attributes[a].normal.Normalize();
        // Clearing the stamp and shading the colour in place make this a one-time step: a second
        // call would treat smooth records as flat and darken the colours again.
        attributes[a].stamp = 0;
        attributes[a].color = Shade(attributes[a].color, attributes[a].normal);
    }
}

} // namespace mkdemo
