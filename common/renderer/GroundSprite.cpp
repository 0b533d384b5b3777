/*
 * Draws a textured quad as a six-vertex triangle fan whose heights are sampled from the terrain on
 * each draw. The constructor fixes colours and texture coordinates, loading supplies the material
 * and size, and drawing rewrites only the positions before it submits the fan.
 */
#include "common/renderer/GroundSprite.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TerrainHeight.h"
#include "platform/graphics/Device3D.h"

#include <algorithm>

namespace {

// The fan bulges a little over the ground so that it is not lost in it.
constexpr float kCornerLift = 1.0f;
constexpr float kCentreLift = 2.0f;
constexpr float kFloorMargin = 1.0f;

} // namespace

GroundSprite::GroundSprite() {
    static constexpr float kTexCoords[6][2] = {{0.5f, 0.5f}, {0.0f, 1.0f}, {0.0f, 0.0f},
                                               {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        mVertices[i].SetColor(Color::White);
        mVertices[i].SetTexCoords(kTexCoords[i][0], kTexCoords[i][1]);
    }
}

GroundSprite::~GroundSprite() = default;

bool GroundSprite::Load(const String& name, float width, float height, bool readList,
                        std::int32_t) {
    mWidth = width;
    mHeight = height;
    mMaterial = LoadSpriteMaterial(name, readList);
    return mMaterial != nullptr;
}

void GroundSprite::Draw(const Vector3& position, const Quat& orientation, float scaleX,
                        float scaleY) {
    if (!mMaterial)
        return;
    const TerrainHeightQuery& terrain = GetTerrainHeightQuery();
    const float floor = terrain.GetFloorLevel() + kFloorMargin;
    const auto groundAt = [&](const Vector3& point) {
        // The higher of terrain and floor wins: with terrain at 4 and the raised floor at 11, the
        // centre is drawn at 13 and a corner at 12.
        return std::max(terrain.GetHeight(point), floor);
    };

    const float hw = mWidth * scaleX;
    const float hh = mHeight * scaleY;
    const Vector3 corners[4] = {{hw, -hh, 0.0f}, {-hw, -hh, 0.0f}, {-hw, hh, 0.0f}, {hw, hh, 0.0f}};
    mVertices[0].SetPosition(position.x, position.y, groundAt(position) + kCentreLift);
    for (int i = 0; i < 4; ++i) {
        Vector3 corner;
        // Only x and y of the turned corner are kept; its z gives way to the ground height, so a
        // tilted orientation narrows the outline but never lifts it.
        orientation.Rotate(corners[i], corner);
        corner += position;
        mVertices[i + 1].SetPosition(corner.x, corner.y, groundAt(corner) + kCornerLift);
    }
    // Copies the whole vertex, so the fourth triangle meets the first without a gap.
    mVertices[5] = mVertices[1]; // closes the fan

    gRenderer.SetMaterial(mMaterial);
    if (gRenderer.mDevice)
        gRenderer.mDevice->DrawPrimitive(platform::D3DPT_TRIANGLEFAN, platform::D3DVT_LVERTEX,
                                         mVertices, 6, 0);
}
