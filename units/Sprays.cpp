/*
 * Each effect here feeds one sprite into one particle fountain that is a member of the same
 * object. A setup method loads the sprite, points the fountain at it, shapes the fountain around
 * the object's position and starts it; Draw then shows it. The fountains are placed in world
 * coordinates, so position and orientation must be set before the setup call. The removal message
 * clears mContinuous and still goes on to EffectKind.
 */
#include "units/Sprays.h"

#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"
#include "world/ObjectMessages.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"

namespace {

// The detail at or below which the sprays are not drawn.
constexpr float kSprayDrawDetail = 0.1f;

struct SmokeColumn {
    Vector3 offset;
    float radius;
    float angle;
};

// Gives the column's foot in the object's own frame, with the radius and angle passed to the
// fountain. Kinds outside 2 to 6 share the default row.
SmokeColumn SmokeColumnFor(int32_t kind) {
    switch (kind) {
    case 2:
        return {{-18.0f, 27.0f, 75.0f}, 2.0f, 20.0f};
    case 3:
        return {{-19.5f, 34.5f, 99.0f}, 2.0f, 20.0f};
    case 4:
        return {{-1.5f, -5.5f, 42.0f}, 1.0f, 10.0f};
    case 5:
        return {{0.0f, 0.0f, 50.0f}, 5.0f, 35.0f};
    case 6:
        return {{5.6f, -5.0f, 50.0f}, 1.0f, 10.0f};
    default:
        return {{-19.8f, 35.1f, 49.5f}, 2.0f, 20.0f};
    }
}

} // namespace

const char* ColourParticleTexture(int32_t colour) {
    switch (colour) {
    case 0:
        return "green_particles";
    case 1:
        return "blue_particles";
    case 2:
        return "red_particles";
    default:
        return nullptr;
    }
}

FountainSpray::FountainSpray() {
    mTypeBits2 |= effect_bits::kFountainSpray;
    Track();
}

// The sprite, fountain, scenery kind and companion id are not taken from the source, so a clone
// needs its own setup call.
FountainSpray::FountainSpray(const FountainSpray& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kFountainSpray;
    Track();
}

void FountainSpray::Track() {
    TrackSprite(mSprite);
    TrackFountain(mFountain);
}

void FountainSpray::Setup(int32_t colour) {
    const char* texture = ColourParticleTexture(colour);
    // A colour outside 0 to 2 falls back to green here, unlike in AnimaBurst::LoadColour.
    LoadEffectSprite(mSprite, texture ? texture : "green_particles", 0.05f, 0.35f, 1, 1);
    mFountain.mSprite = &mSprite;
    const Vector3 top = s.mPosition + Vector3(0.0f, 0.0f, 10.0f);
    const Vector3 bottom = s.mPosition + Vector3(0.0f, 0.0f, -5.0f);
    mFountain.Setup(1, DetailCount(150.0f), 1, Matrix43(), top, bottom, 10.0f, 40.0f);
    StartFountain(mFountain, 10.0f, 8.0f, DetailScaled(5.0f));
}

void FountainSpray::SpawnForObject(int32_t sceneryKind) {
    LoadEffectSprite(mSprite, "smoke_grey_anim", 0.07f, 5.0f, 3, 3);
    mSceneryKind = sceneryKind;
    const SmokeColumn column = SmokeColumnFor(sceneryKind);
    Vector3 offset;
    // The offset turns with the object, but the second point lies 5 straight up in the world, so
    // the column stands upright on a tilted object.
    vs.mOrientation.Rotate(column.offset, offset);
    const Vector3 base = s.mPosition + offset;
    mFountain.mSprite = &mSprite;
    mFountain.Setup(1, DetailCount(80.0f), 1, Matrix43(), base, base + Vector3(0.0f, 0.0f, 5.0f),
                    column.radius, column.angle);
    StartFountain(mFountain, 5.0f, 2.0f, DetailScaled(6.0f));
    if (sceneryKind != 4)
        return;
    GameThing* companion = SpawnEffect("FountainSpray", s.mPosition);
    if (auto* spray = dynamic_cast<FountainSpray*>(companion)) {
        // The companion rotates its own offset in SpawnForObject, so it needs this orientation
        // first. Its kind is 6, not 4, so the recursion ends after one step.
        spray->vs.mOrientation = vs.mOrientation;
        spray->SpawnForObject(6);
        mCompanionId = spray->s.mId;
    }
}

int FountainSpray::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRemoved) {
        mFountain.mContinuous = 0;
        RemoveWorldObject(mCompanionId);
        mCompanionId = 0;
    }
    return EffectKind::HandleMessage(id, arg1, arg2);
}

void FountainSpray::Draw(const Vector3&) {
    if (EffectsDetailFactor > kSprayDrawDetail)
        mFountain.Draw();
}

AnimaBurst::AnimaBurst() {
    mTypeBits2 |= effect_bits::kAnimaBurst;
    Track();
}

AnimaBurst::AnimaBurst(const AnimaBurst& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kAnimaBurst;
    Track();
}

void AnimaBurst::Track() {
    TrackSprite(mSprite);
    TrackFountain(mFountain);
}

// mColour changes only together with the sprite; an unknown colour leaves both as they were.
void AnimaBurst::LoadColour(int32_t colour) {
    if (const char* texture = ColourParticleTexture(colour)) {
        LoadEffectSprite(mSprite, texture, 0.05f, 0.35f, 1, 1);
        mColour = colour;
    }
}

void AnimaBurst::Setup(int32_t colour) {
    LoadColour(colour);
    mFountain.mSprite = &mSprite;
    mFountain.SetupRadial(1, DetailCount(70.0f), 1, Matrix43(), s.mPosition, 10.0f,
                          Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -30.0f));
    StartFountain(mFountain, 20.0f, 5.0f, 0.5f);
}

void AnimaBurst::Restart(int32_t colour) {
    if (colour != mColour)
        LoadColour(colour);
    // Removal clears this flag, so it is set again before the new burst.
    mFountain.mContinuous = 1;
    mFountain.EmitAll();
}

int AnimaBurst::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == MsgRemoved)
        mFountain.mContinuous = 0;
    return EffectKind::HandleMessage(id, arg1, arg2);
}

// Unlike FountainSpray::Draw, this has no detail threshold.
void AnimaBurst::Draw(const Vector3&) {
    mFountain.Draw();
}
