#pragma once
// Continuous sprays set up by their spawner: the coloured spray of fountains and scenery (or a
// smoke column over a chimney-like scenery kind) and the anima plant's burst. Both stop emitting
// when they are removed, so no new particles appear.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/SpecialFx.h"

// The particle texture of colour 0 green, 1 blue, 2 red; null for any other colour.
const char* ColourParticleTexture(int32_t colour);

class FountainSpray : public EffectKind {
public:
    FountainSpray();
    FountainSpray(const FountainSpray& other);
    GameThing* Clone() const override { return new FountainSpray(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    void Setup(int32_t colour);
    // A smoke column over a scenery object of the kind (offsets per kind); kind 4 brings a
    // second column of kind 6 that goes with this one.
    void SpawnForObject(int32_t sceneryKind);

    AnimatedSprite mSprite;
    CylindricalSpriteFountain mFountain;
    int32_t mSceneryKind = 0;
    int32_t mCompanionId = 0;

protected:
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class AnimaBurst : public EffectKind {
public:
    AnimaBurst();
    AnimaBurst(const AnimaBurst& other);
    GameThing* Clone() const override { return new AnimaBurst(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // A colour other than 0..2 keeps the sprite loaded before.
    void Setup(int32_t colour);
    // Reloads the sprite when the colour differs, then bursts again.
    void Restart(int32_t colour);

    AnimatedSprite mSprite;
    RadialSpriteFountain mFountain;
    int32_t mColour = -1;

protected:
    void Draw(const Vector3& viewer) override;

private:
    void Track();
    void LoadColour(int32_t colour);
};
