/*
 * Loads a sprite's material and sizes its quad, then draws it facing the viewer with colour keying
 * switched on for that draw alone.
 */
#include "common/renderer/WorldSprite.h"

#include "common/renderer/Renderer.h"

bool WorldSprite::Load(const String& name, float width, float height, bool readList, std::int32_t,
                       std::uint8_t tilt) {
    // Assigned before the test, so a failed reload also drops the earlier material and Draw does
    // nothing.
    mMaterial = LoadSpriteMaterial(name, readList);
    if (!mMaterial)
        return false;
    const float halfWidth = 0.5f * width;
    // Centred across with the bottom edge at 0: width 2 and height 3 span -1 to 1 and 0 to 3.
    mQuad.SetCorners(-halfWidth, halfWidth, 0.0f, height);
    mTilt = tilt;
    return true;
}

bool WorldSprite::Load(const String& name, const Vector3& size, bool readList, std::int32_t unused,
                       std::uint8_t tilt) {
    return Load(name, size.x, size.y, readList, unused, tilt);
}

void WorldSprite::Draw(const Vector3& viewDirection, const Vector3& position) {
    if (!mMaterial)
        return;
    RenderStates& states = gRenderer.mRenderStates;
    const RenderStateColorKey previousColorKey = states.mColorKey;
    states.SetColorKey(ColorKeyOn);
    mQuad.DrawFacing(mMaterial, viewDirection, position, mTilt != 0);
    states.SetColorKey(previousColorKey);
}
