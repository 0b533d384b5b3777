#include "models/ModelData.h"

namespace {

// Corner numbers of each side, counter-clockwise seen from outside, and its outward normal.
struct BoxSide {
    int corners[4];
    Vector3 normal;
};

constexpr BoxSide kSides[6] = {
    {{0, 2, 3, 1}, {0.0f, 0.0f, -1.0f}}, // bottom
    {{4, 5, 7, 6}, {0.0f, 0.0f, 1.0f}},  // top
    {{0, 1, 5, 4}, {0.0f, -1.0f, 0.0f}}, // front (-y)
    {{2, 6, 7, 3}, {0.0f, 1.0f, 0.0f}},  // back (+y)
    {{0, 4, 6, 2}, {-1.0f, 0.0f, 0.0f}}, // left (-x)
    {{1, 3, 7, 5}, {1.0f, 0.0f, 0.0f}},  // right (+x)
};

} // namespace

void CreateBoxModelData(float width, float height, float depth, ModelData* model) {
    if (!model)
        return;
    const float hx = width * 0.5f, hy = depth * 0.5f, hz = height * 0.5f;
    // Corner k has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    for (int k = 0; k < 8; ++k)
        model->SetVertexXYZ(k, (k & 1) ? hx : -hx, (k & 2) ? hy : -hy, (k & 4) ? hz : -hz);
    for (int side = 0; side < 6; ++side) {
        VertexAttributes* attributes = model->GetVertexAttributes(side);
        attributes->normal = kSides[side].normal;
        attributes->color = Color(100, 100, 100, 255);
        const int* c = kSides[side].corners;
        Face* first = model->GetFace(side * 2);
        first->SetVertexIndices(c[0], c[1], c[2]);
        first->SetAttributeIndices(side, side, side);
        Face* second = model->GetFace(side * 2 + 1);
        second->SetVertexIndices(c[0], c[2], c[3]);
        second->SetAttributeIndices(side, side, side);
    }
    model->PointOwnersHere();
    model->CalculateFaceNormals();
    model->ComputeBounds();
}
