#pragma once
// The base of every purely visual world object: explosions, sprays, smoke, sparks, blood and
// halos. An effect is made from its template, receives the tick like any object, never takes
// damage and draws in the translucent pass facing the viewer. EffectKind adds what the kinds
// share: an age, the sprites stepped and the fountains advanced every tick.

#include "world/VObject.h"

#include <iosfwd>
#include <vector>

class AnimatedSprite;
class ParticleFountain;

class SpecialFx : public VObject {
public:
    SpecialFx();
    SpecialFx(const SpecialFx& other);

    GameThing* Clone() const override { return new SpecialFx(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void SetVelocity(const Vector3&) override {}
    // Kind-specific template values after the effect's own; the kinds have none.
    virtual bool ReadExtra(std::istream& file) { return (void)file, true; }

    String mEffectName;
    int32_t mAttachedId = 0; // the object the effect belongs to; 0: none

private:
    void WriteEffectRecord(Buffer& buffer) const;
    bool ReadEffectRecord(Buffer& buffer);
};

class EffectKind : public SpecialFx {
public:
    EffectKind() = default;
    // A copy starts with no parts of its own: its constructor tracks its own members again.
    EffectKind(const EffectKind& other) : SpecialFx(other) {}

    // Builds the look on the visual set-up (19 and 128); steps and advances on the ticks.
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Draws only while a viewer exists.
    void Render() override;

    float mAge = 0.0f;

protected:
    // The visual set-up of kinds that build themselves; spawner-built kinds keep this empty.
    virtual void Build() {}
    // The kind's own rules after the common tick.
    virtual void Step(float seconds) { (void)seconds; }
    // Draws with the viewer at `viewer`.
    virtual void Draw(const Vector3& viewer) = 0;

    void TrackSprite(AnimatedSprite& sprite) { mSteppedSprites.push_back(&sprite); }
    template <typename Fountain>
    void TrackFountain(Fountain& fountain) {
        mFountains.push_back({&fountain, &fountain.mViewerPosition});
    }

private:
    struct TrackedFountain {
        ParticleFountain* fountain;
        Vector3* eye;
    };
    void Tick(float seconds);

    std::vector<AnimatedSprite*> mSteppedSprites;
    std::vector<TrackedFountain> mFountains;
};
