#pragma once
// Damage and death: the smoke over a damaged building (Debris), a short spray of blood with an
// optional stain (BloodyBits) and the chunks a destroyed creature or scenery object throws
// (Gibs), which bounce on the terrain, leave blood where they land and stop.

#include "common/math/Quat.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/GroundSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/SpecialFx.h"

#include <array>

class Model;

// The look of each gore kind: 0 green, 1 blue, 2 red, 3 human.
struct GoreKind {
    const char* particleTexture;
    const char* chunkModel;
    const char* decalTexture;
};
inline constexpr int32_t kGoreKinds = 4;
// The row of a kind; a kind outside 0..3 is taken as red (logged by the callers that read it).
const GoreKind& GetGoreKind(int32_t kind);

class Debris : public EffectKind {
public:
    static constexpr float kDrawDetail = 0.2f; // the smoke shows only above this detail

    Debris();
    Debris(const Debris& other);
    GameThing* Clone() const override { return new Debris(*this); }

    void Setup();
    // Set up with every particle out at once: a fountain's eruption.
    void SetupErupting();
    // Living particles finish; none are emitted again.
    void StopEmitting() { mFountain.mPaused = 1; }
    void StartEmitting() { mFountain.mPaused = 0; }

    AnimatedSprite mSmoke;
    ConicalSpriteFountain mFountain;

protected:
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class BloodyBits : public EffectKind {
public:
    BloodyBits();
    BloodyBits(const BloodyBits& other);
    GameThing* Clone() const override { return new BloodyBits(*this); }

    void Setup(int32_t goreKind, float decalSize, bool decal, float heightOffset);

    AnimatedSprite mParticle;
    ConicalSpriteFountain mFountain;
    GroundSprite mDecal;
    uint8_t mHasDecal = 0;

protected:
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class Gibs : public EffectKind {
public:
    static constexpr int32_t kMaxChunks = 7;
    static constexpr int32_t kBounceLimit = 8;
    static constexpr int32_t kExtraGoreBounceLimit = 16;
    static constexpr float kChunkGravity = 392.4f; // forty times the world's
    static constexpr float kStopSpeed = 35.0f;

    struct Chunk {
        bool alive = false;
        Vector3 position;
        Vector3 velocity;
        Vector3 spinAxis{0.0f, 0.0f, 1.0f};
        Quat orientation;
    };

    Gibs();
    Gibs(const Gibs& other);
    GameThing* Clone() const override { return new Gibs(*this); }

    void Setup(int32_t goreKind, int32_t chunkCount, float size);
    // How many chunks a Gibs of that count throws under the current detail and gore settings.
    static int32_t ChunkCountFor(int32_t requested);
    int32_t AliveChunks() const;

    int32_t mGoreKind = 0;
    int32_t mChunkCount = 0;
    float mSize = 0.0f;
    int32_t mBounces = 0;         // shared by all chunks
    Model* mChunkModel = nullptr; // owned by the model manager
    GroundSprite mDecal;
    std::array<Chunk, kMaxChunks> mChunks{};

protected:
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Land(Chunk& chunk, float ground);
};
