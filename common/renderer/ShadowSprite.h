#pragma once
// The blob shadow under a game object: a ground sprite scaled the same along both axes.

#include "common/renderer/GroundSprite.h"

class ShadowSprite : public GroundSprite {
public:
    using GroundSprite::Draw;
    void Draw(const Vector3& position, const Quat& orientation, float scale) {
        GroundSprite::Draw(position, orientation, scale, scale);
    }
};
