#include "common/renderer/SpriteFountain.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteBatch.h"

namespace {

// Frames past the grid wrap round in the sprite; this only keeps the conversion in range.
constexpr float kFrameLimit = 1.0e9f;

} // namespace

std::int32_t SpriteParticleFrame(std::int32_t frameCount, float ageSeconds) {
    const float frame = static_cast<float>(frameCount) * ageSeconds;
    if (!(frame > 0.0f))
        return 0;
    return frame < kFrameLimit ? static_cast<std::int32_t>(frame)
                               : static_cast<std::int32_t>(kFrameLimit);
}

void DrawSpriteParticles(const ParticleFountain& fountain, const Vector3& viewer) {
    if (!fountain.IsActive())
        return;
    // Kept between calls so that its buffers are not made again for every fountain.
    static SpriteBatch batch;
    fountain.ForEachAlive([&](int, Particle& particle) {
        AnimatedSprite* sprite = static_cast<SpriteParticle&>(particle).mSprite;
        if (!sprite)
            return;
        const std::int32_t frame = SpriteParticleFrame(sprite->GetFrameCount(), particle.GetAge());
        sprite->AddTo(batch, viewer - particle.mPosition, particle.mPosition, frame);
    });
    batch.Flush();
}
