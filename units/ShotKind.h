#pragma once
// What the shot kinds share on top of Projectile: the look built on the visual set-up with the
// kind's launch sound, sprites stepped and fountains carried along with the shot every tick, and
// drawing in the effects' way (facing the viewer, blended) only while a viewer exists. A copy
// starts with an empty look; its own set-up builds it.

#include "units/Projectile.h"

#include <vector>

class AnimatedSprite;
class Model;
class ParticleFountain;

class ShotKind : public Projectile {
public:
    ShotKind() = default;
    ShotKind(const ShotKind& other) : Projectile(other) {}

    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void Render() override;

    // The shooter's muzzle: its launch point, or its position for a shooter without one; false
    // when the shooter is gone.
    bool GetOwnerMuzzle(Vector3& muzzle) const;

    float mShotAge = 0.0f;

protected:
    // Builds the look on the visual set-up.
    virtual void Build() {}
    // The sound the shot plays where it starts; 0: none.
    virtual uint16_t LaunchSound() const { return 0; }
    // The kind's own rules after the common tick.
    virtual void Step(float seconds) { (void)seconds; }
    virtual void Draw(const Vector3& viewer) = 0;

    void TrackSprite(AnimatedSprite& sprite) { mSteppedSprites.push_back(&sprite); }
    // A fountain whose emitter follows the shot (`emitter` null: it stays where it is put).
    template <typename Fountain>
    void TrackFountain(Fountain& fountain, Vector3* emitter) {
        mFountains.push_back({&fountain, &fountain.mViewerPosition, emitter});
    }
    void PlayAtShot(uint16_t sound) const;
    // A static model of the weapons' folder ("weapons\missile"); null when it is missing.
    Model* LoadShotModel(const char* name) const;
    // Draws the model at the shot, turned with it, at 0.05 of the shot's scale.
    void DrawShotModel(Model* model) const;

private:
    struct TrackedFountain {
        ParticleFountain* fountain;
        Vector3* eye;
        Vector3* emitter;
    };
    void Tick(float seconds);

    std::vector<AnimatedSprite*> mSteppedSprites;
    std::vector<TrackedFountain> mFountains;
};
