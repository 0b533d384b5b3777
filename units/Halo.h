#pragma once
// The marker that follows one unit: an army-coloured sphere of particles, a ring, or a small
// status display (army marker, current task or countdown, health) above the unit, as the
// status-box mode asks. It removes itself when its unit is gone.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/SpecialFx.h"

class VObject;

// The status display's pictures, owned by the game interface; every answer may be null (that
// picture is then not drawn). The default answers null to all.
class HaloIcons {
public:
    virtual ~HaloIcons() = default;
    virtual AnimatedSprite* GetArmyMarker(int32_t army) { return (void)army, nullptr; }
    virtual AnimatedSprite* GetCountdownIcon() { return nullptr; }
    // The icon of the unit's current task; null when it has none.
    virtual AnimatedSprite* GetTaskIcon(const GameThing& unit) { return (void)unit, nullptr; }
    virtual AnimatedSprite* GetMovingIcon() { return nullptr; }
    virtual AnimatedSprite* GetHealthSprite(int32_t index) { return (void)index, nullptr; }
};
// Null puts the default back.
void SetHaloIcons(HaloIcons* icons);
HaloIcons& GetHaloIcons();

// The army's particle and ring textures; armies outside 2..4 use the first army's.
const char* ArmyParticleTexture(int32_t army);
const char* ArmyRingTexture(int32_t army);
// Which of the 15 health sprites shows hit points `current` of `total`; -1 when none does.
int32_t HealthSpriteIndex(int32_t current, int32_t total);
// The halo radius of an object: its collision radius, times 0.6 unless it is a large unit.
float HaloRadiusFor(const GameThing& object);

class Creature;

// Gives the creature its halo when it is set up: none for the neutral army's creatures, the army
// kinds, or a creature that has one already (a loaded game brings its halos back). A game
// without a "Halo" template has no halos.
void SpawnCreatureHalo(const Creature& creature);

class Halo : public EffectKind {
public:
    static constexpr float kLargeUnitRadius = 40.0f;

    Halo();
    Halo(const Halo& other);
    GameThing* Clone() const override { return new Halo(*this); }

    void Setup(int32_t army, int32_t trackedId, int32_t mode);

    SpriteSphere mSphere;
    AnimatedSprite mParticle;
    AnimatedSprite mRing;
    int32_t mArmy = 1;
    int32_t mMode = 0;
    int32_t mTrackedId = 0;
    float mRadius = 0.0f;

protected:
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    VObject* FindTracked() const;
    void Build(int32_t army, float radius);
    void DrawStatus(const VObject& unit, const Vector3& viewer);
};
