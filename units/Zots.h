#pragma once
// The sparks of a working building: a chain of emitter points fixed to the building's shape,
// each spraying particles, a particle stream running along the chain and a glowing core. The
// points and colours come from a table by building kind.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/SpecialFx.h"

#include <array>

// One building kind's sparks: colours, emitter offsets in chain order and the core's offset.
struct ZotsLayout {
    int32_t colour;       // ring, particles A and blast
    int32_t secondColour; // particles B, along the stream
    int32_t emitterCount;
    float streamLength;
    Vector3 offsets[8];
    Vector3 core;
};
// The row of a building kind; kinds outside 2..6 get the four-emitter green chain.
const ZotsLayout& GetZotsLayout(int32_t buildingKind);

// What is drawn at a detail factor (compared in f32).
struct ZotsDrawParts {
    bool anything;
    bool stream;
    bool blast;
};
ZotsDrawParts ZotsPartsAtDetail(float detail);

class Zots : public EffectKind {
public:
    static constexpr int32_t kMaxEmitters = 10;

    Zots();
    Zots(const Zots& other);
    GameThing* Clone() const override { return new Zots(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    AnimatedSprite mParticleA, mParticleB, mRing, mBlast;
    SpriteStream mStream;
    std::array<ConicalSpriteFountain, kMaxEmitters> mEmitters;
    std::array<Vector3, kMaxEmitters> mPoints{};
    Vector3 mCore;
    int32_t mEmitterCount = 0;
    int32_t mColour = 0;
    int32_t mSecondColour = 0;
    float mStreamLength = 0.0f;
    int32_t mBuildingKind = 0;

protected:
    void Build() override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};
