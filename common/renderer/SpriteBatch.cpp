#include "common/renderer/SpriteBatch.h"

#include "common/math/Matrix44.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Renderer.h"

void SpriteBatch::Add(Material* material, const SpriteQuad& quad, const Matrix43& placement) {
    if (material != mMaterial || GetQuadCount() == kMaxQuads) {
        Flush();
        mMaterial = material;
    }
    const auto first = static_cast<std::uint16_t>(mVertices.size());
    const auto& m = placement.m;
    for (const Direct3DLitVertex& corner : quad.mVertices) {
        Direct3DLitVertex placed = corner;
        placed.SetPosition(corner.x * m[0][0] + corner.y * m[1][0] + corner.z * m[2][0] + m[3][0],
                           corner.x * m[0][1] + corner.y * m[1][1] + corner.z * m[2][1] + m[3][1],
                           corner.x * m[0][2] + corner.y * m[1][2] + corner.z * m[2][2] + m[3][2]);
        mVertices.push_back(placed);
    }
    for (std::uint16_t index : quad.mIndices)
        mIndices.push_back(static_cast<std::uint16_t>(first + index));
}

void SpriteBatch::Flush() {
    if (mVertices.empty())
        return;
    const Matrix44 previousWorld = gRenderer.mWorldMatrix;
    gRenderer.SetWorldMatrix(Matrix44());
    gRenderer.SetMaterial(mMaterial);
    // A failed draw is not reported: the frame goes on (the renderer still counts it).
    gRenderer.DrawIndexedTriangles(mVertices.data(), static_cast<std::uint32_t>(mVertices.size()),
                                   mIndices.data(), static_cast<std::uint32_t>(mIndices.size()), 0);
    gRenderer.SetWorldMatrix(previousWorld);
    mVertices.clear();
    mIndices.clear();
}
