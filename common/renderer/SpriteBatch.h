#pragma once
// Camera-facing quads gathered and drawn together. A run of quads that share a material costs
// one material set-up, one world matrix and one draw instead of one of each a quad: each quad's
// corners are placed in the world here, so the device sees them under the identity. Quads are
// drawn in the order they were added, which blending depends on.

#include "common/math/Matrix43.h"
#include "common/renderer/Direct3DLitVertex.h"

#include <cstdint>
#include <vector>

class Material;
struct SpriteQuad;

class SpriteBatch {
public:
    // Quads a draw takes at most (its indices stay within 16 bits).
    static constexpr int kMaxQuads = 1024;

    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // The quad placed by `placement`; a quad of another material first draws those held.
    void Add(Material* material, const SpriteQuad& quad, const Matrix43& placement);
    // Draws the quads held, if any, and puts the world matrix back as it was.
    void Flush();

    int GetQuadCount() const { return static_cast<int>(mVertices.size() / 4); }

private:
    Material* mMaterial = nullptr;
    std::vector<Direct3DLitVertex> mVertices;
    std::vector<std::uint16_t> mIndices;
};
