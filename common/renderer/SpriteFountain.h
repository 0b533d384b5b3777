#pragma once
// The sprite variants of the particle fountains: each live particle is drawn as an animated
// sprite turned toward the viewer, showing the frame its age has reached (frame count x age in
// seconds). Every particle of a fountain shares the one sprite its owner set before Setup; the
// fountain never deletes it.

#include "common/renderer/ConicalParticleFountain.h"
#include "common/renderer/CylindricalParticleFountain.h"
#include "common/renderer/ParticleSphereFountain.h"
#include "common/renderer/ParticleStreamFountain.h"
#include "common/renderer/SphericalParticleFountain.h"

class AnimatedSprite;

class SpriteParticle : public Particle {
public:
    explicit SpriteParticle(AnimatedSprite* sprite) : mSprite(sprite) {}

    AnimatedSprite* mSprite; // not owned
};

// Draws every live particle of an active fountain with its sprite, facing `viewer`.
void DrawSpriteParticles(const ParticleFountain& fountain, const Vector3& viewer);
// The frame a particle of that age shows on a sprite of frameCount frames.
std::int32_t SpriteParticleFrame(std::int32_t frameCount, float ageSeconds);

// A shape whose particles carry the sprite.
template <typename Shape>
class SpriteVariant : public Shape {
public:
    Particle* CreateParticle() override { return new SpriteParticle(mSprite); }

    AnimatedSprite* mSprite = nullptr; // not owned; set before Setup
};

// A shape drawn toward a viewer position that the owner keeps at the camera.
template <typename Shape>
class ViewedSpriteVariant : public SpriteVariant<Shape> {
public:
    void Draw() override { DrawSpriteParticles(*this, mViewerPosition); }

    Vector3 mViewerPosition{0.0f, 0.0f, 0.0f};
};

class SpriteFountain : public ViewedSpriteVariant<SphericalParticleFountain> {};
class RadialSpriteFountain : public ViewedSpriteVariant<RadialParticleFountain> {};
class ConicalSpriteFountain : public ViewedSpriteVariant<ConicalParticleFountain> {};
class CylindricalSpriteFountain : public ViewedSpriteVariant<CylindricalParticleFountain> {};
class SpriteStream : public ViewedSpriteVariant<ParticleStream> {};

// The away point is the viewer, so the bands stand across the line of sight.
class SpriteSphere : public SpriteVariant<ParticleSphere> {
public:
    void Draw() override { DrawSpriteParticles(*this, mAwayPoint); }
};
