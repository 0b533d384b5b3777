/*
 * Collects quads in world space and hands them to the renderer in as few draws as their order
 * allows. Add draws what is held when the material changes or the batch is full, but the last run
 * stays pending until the caller calls Flush.
 */
#include "common/renderer/SpriteBatch.h"

#include "common/math/Matrix44.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Renderer.h"

void SpriteBatch::Add(Material* material, const SpriteQuad& quad, const Matrix43& placement) {
    if (material != mMaterial || GetQuadCount() == kMaxQuads) {
        // Flush draws with mMaterial, so it must run before the new material is stored.
        Flush();
        mMaterial = material;
    }
    // Shifts the quad's own indices past the corners already held: with two quads held, its 0 to 3
    // become 8 to 11.
    const auto first = static_cast<std::uint16_t>(mVertices.size());
    for (const Direct3DLitVertex& corner : quad.mVertices) {
        Direct3DLitVertex placed = corner;
        const Vector3 at = Vector3(corner.x, corner.y, corner.z) * placement;
        placed.SetPosition(at.x, at.y, at.z);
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
