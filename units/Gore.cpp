/*
 * Shows damage and death with smoke, blood sprays, stains and flying chunks. The gore kind picks a
 * row of textures and a chunk model, and Gibs passes the same kind on to the blast and blood
 * effects it spawns. Its Setup throws the chunks and its Step moves them until Land stops them.
 * The Setup methods read the object's position when they are called, so the object must be placed
 * first.
 */
#include "units/Gore.h"

#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "models/Model.h"
#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"
#include "units/Explosions.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The row index is the gore kind, so the order has to agree with BlastFor and with the fallback to
// row 2.
constexpr GoreKind kGoreTable[kGoreKinds] = {
    {"green_particles", "gibs\\greenchunk", "green_blood"},
    {"blue_particles", "gibs\\bluechunk", "blue_blood"},
    {"red_particles", "gibs\\redchunk", "red_blood"},
    // The human spray is white in both texture forms.
    {"white_particles.tga", "gibs\\humanchunk", "scorch"},
};

constexpr float kPi = std::numbers::pi_v<float>;

ExplosionLook BlastFor(int32_t goreKind) {
    switch (goreKind) {
    case 0:
        return ExplosionLook::GreenBlast;
    case 1:
        return ExplosionLook::BlueBlast;
    case 2:
        return ExplosionLook::RedBlast;
    default:
        return ExplosionLook::Explosion;
    }
}

} // namespace

// Kinds such as -1 or 4 get the red row, so the table is not read out of bounds.
const GoreKind& GetGoreKind(int32_t kind) {
    return kGoreTable[kind >= 0 && kind < kGoreKinds ? kind : 2];
}

Debris::Debris() {
    mTypeBits2 |= effect_bits::kDebris;
    Track();
}

Debris::Debris(const Debris& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kDebris;
    Track();
}

void Debris::Track() {
    TrackSprite(mSmoke);
    TrackFountain(mFountain);
}

void Debris::Setup() {
    LoadEffectSprite(mSmoke, "smoke_grey_anim", 0.2f, 1000.0f, 3, 3);
    mFountain.mSprite = &mSmoke;
    mFountain.Setup(1, DetailCount(100.0f), DetailCount(3.0f), Matrix43(), s.mPosition,
                    Vector3(0.0f, 0.0f, 1.0f), 90.0f);
    StartFountain(mFountain, 10.0f, 5.0f, 3.0f, 490.5f);
}

// Setup has to run first, because the particle count is read from the fountain it prepares.
void Debris::SetupErupting() {
    Setup();
    mFountain.mRate = mFountain.GetParticleCount();
    mFountain.EmitAll();
}

void Debris::Draw(const Vector3&) {
    // At a detail of exactly 0.2 nothing is drawn. The test is made at each draw, so a changed
    // setting takes effect at once.
    if (EffectsDetailFactor > kDrawDetail)
        mFountain.Draw();
}

BloodyBits::BloodyBits() {
    mTypeBits2 |= effect_bits::kBloodyBits;
    Track();
}

BloodyBits::BloodyBits(const BloodyBits& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kBloodyBits;
    Track();
}

void BloodyBits::Track() {
    TrackSprite(mParticle);
    TrackFountain(mFountain);
}

// The height offset lifts just the spray. The stain is drawn at the object's own position.
void BloodyBits::Setup(int32_t goreKind, float decalSize, bool decal, float heightOffset) {
    const GoreKind& gore = GetGoreKind(goreKind);
    LoadEffectSprite(mParticle, gore.particleTexture, 0.05f, 0.1f, 1, 1);
    mFountain.mSprite = &mParticle;
    mFountain.Setup(1, DetailCount(12.0f), DetailCount(10.0f), Matrix43(),
                    s.mPosition + Vector3(0.0f, 0.0f, heightOffset), Vector3(0.0f, 0.0f, 1.0f),
                    90.0f);
    StartFountain(mFountain, 50.0f, 10.0f, 1.0f, -3531.6f);
    // Draw checks this flag, so a decal that was not loaded is not drawn.
    mHasDecal = decal ? 1 : 0;
    if (decal)
        mDecal.Load(EffectTextureName(gore.decalTexture), decalSize, decalSize, false);
}

void BloodyBits::Draw(const Vector3&) {
    if (mHasDecal)
        mDecal.Draw(s.mPosition, vs.mOrientation, 1.0f, 1.0f);
    mFountain.Draw();
}

Gibs::Gibs() = default;

// Leaves out the chunks, the model and the stain: a clone has nothing to throw until its own
// Setup.
Gibs::Gibs(const Gibs& other) : EffectKind(other) {}

// Extra gore replaces the request with the maximum, and low detail then takes one off without
// going below 1. At a detail of 0.4 a request of 3 gives 2, and extra gore gives 6; at full detail
// a request of 10 is cut to 7.
int32_t Gibs::ChunkCountFor(int32_t requested) {
    int32_t count = ExtraGoreEnabled ? kMaxChunks : requested;
    if (EffectsDetailFactor < 0.5f)
        count = std::max(count - 1, 1);
    return std::clamp(count, 0, kMaxChunks);
}

void Gibs::Setup(int32_t goreKind, int32_t chunkCount, float size) {
    if (goreKind < 0 || goreKind >= kGoreKinds) {
        gDebugger << "Gibs: gore kind " << goreKind << " is not one of 0..3; red is used\n"
                  << std::flush;
        gDebugger.Flush();
        // Corrected before use, as the blast and the blood of later landings take the same kind.
        goreKind = 2;
    }
    const GoreKind& gore = GetGoreKind(goreKind);
    mDecal.Load(EffectTextureName(gore.decalTexture), size, size, false);
    mChunkCount = ChunkCountFor(chunkCount);
    String model(gore.chunkModel);
    // Without a model the chunks still fly and leave blood, but they are not drawn.
    mChunkModel = MakeModelPath(model, -1) ? GetWorldGame().LoadStaticModel(model) : nullptr;

    float angle = Random::Range(-kPi, kPi);
    for (int32_t i = 0; i < kMaxChunks; ++i) {
        Chunk& chunk = mChunks[size_t(i)];
        // Clears the unused slots too, so no chunk of an earlier Setup stays alive.
        chunk = Chunk{};
        if (i >= mChunkCount)
            continue;
        // The chunks are spread evenly with up to 20 degrees of scatter either way. The scatter is
        // not added to the running angle, so it does not build up: four chunks keep base headings
        // 90 degrees apart.
        const float heading = angle + Random::Range(-kPi / 9.0f, kPi / 9.0f);
        angle += 2.0f * kPi / float(mChunkCount);
        chunk.position = s.mPosition;
        // Against the chunk gravity of 392.4, a climb of 140 peaks after about 0.36 s, some 25
        // above the start.
        chunk.velocity = Vector3(70.0f * std::sin(heading), 70.0f * std::cos(heading), 140.0f);
        const Vector3 axis(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                           Random::Range(-1.0f, 1.0f));
        // An axis close to zero cannot be normalised, so the chunk spins about the vertical.
        chunk.spinAxis = axis.LengthSquared() > 1e-6f ? Normalized(axis) : Vector3(0, 0, 1);
        chunk.orientation = vs.mOrientation;
        chunk.alive = true;
    }

    // The cast gives null if nothing was spawned or it is another class, and the blast is then
    // left out. A size of 40 makes a blast of 0.8.
    if (auto* blast = dynamic_cast<Explosion1*>(SpawnEffect("Explosion1", s.mPosition)))
        blast->SetupLook(BlastFor(goreKind), size * 0.02f);
    mGoreKind = goreKind;
    mSize = size;
}

int32_t Gibs::AliveChunks() const {
    return int32_t(std::count_if(mChunks.begin(), mChunks.end(),
                                 [](const Chunk& chunk) { return chunk.alive; }));
}

void Gibs::Step(float seconds) {
    const WorldGround& ground = GetWorldGround();
    for (Chunk& chunk : mChunks) {
        if (!chunk.alive)
            continue;
        chunk.velocity.z -= kChunkGravity * seconds;
        chunk.position += chunk.velocity * seconds;
        // Only a falling chunk lands: one still rising off a slope is not caught by the ground
        // under it again and again.
        const float height = ground.GetHeight(chunk.position.x, chunk.position.y);
        if (chunk.velocity.z < 0.0f && chunk.position.z <= height)
            Land(chunk, height);
        chunk.orientation = Quat(chunk.spinAxis, 10.0f * seconds) * chunk.orientation;
    }
}

// Puts the chunk on the ground before the blood is spawned, so the stain lies at ground height.
void Gibs::Land(Chunk& chunk, float ground) {
    chunk.position.z = ground;
    if (auto* blood = dynamic_cast<BloodyBits*>(SpawnEffect("BloodyBits", chunk.position)))
        blood->Setup(mGoreKind, mSize, true, 0.0f);
    // Turns the fall into a weaker rise: landing at -140 gives 81.2, then 45.92, then 24.752,
    // which is below the stop speed, so on flat ground a chunk ends at about its third landing.
    chunk.velocity.z = chunk.velocity.z * -0.6f - 2.8f;
    ++mBounces;
    const int32_t limit = ExtraGoreEnabled ? kExtraGoreBounceLimit : kBounceLimit;
    // The bounce count belongs to all chunks together. Once it reaches the limit, a chunk still in
    // the air stops at its next landing.
    if (std::fabs(chunk.velocity.z) < kStopSpeed || mBounces >= limit) {
        chunk.velocity = Vector3::Zero();
        chunk.alive = false;
    }
}

void Gibs::Draw(const Vector3&) {
    mDecal.Draw(s.mPosition, vs.mOrientation, 1.0f, 1.0f);
    if (!mChunkModel)
        return;
    // A size of 40 draws the model at 0.04 of the object's scale.
    const float factor = mSize * 0.001f;
    const Vector3 scale(vs.mScale.x * factor, vs.mScale.y * factor, vs.mScale.z * factor);
    for (const Chunk& chunk : mChunks)
        if (chunk.alive)
            mChunkModel->RenderAt(chunk.position, chunk.orientation, scale);
}
