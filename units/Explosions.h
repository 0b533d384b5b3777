/*
 * Declares one-shot blast effects that share a pattern: construction marks and registers the
 * object, Build loads its visuals, and Step and Draw run them. Explosion1 is a single sprite whose
 * look a caller may change after it is built, while the others have a fixed look and add a
 * fountain. Clone returns a new heap object made by the copy constructor.
 */
#pragma once
// The blasts: Explosion1 with its six looks, the acid splash, the energy ball's burst and the
// falling sparks of the lightning ball.

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/SpriteFountain.h"
#include "units/SpecialFx.h"

// The looks of Explosion1, each a 3 x 3 grid played over 0.35 s.
enum class ExplosionLook : int32_t {
    // The default look, and the one the texture lookup falls back to.
    Explosion,
    GreenBlast,
    BlueBlast,
    RedBlast,
    YellowBlast,
    Smoke
};
// Returns a string literal, so the caller must not free it.
const char* ExplosionTexture(ExplosionLook look);

class Explosion1 : public EffectKind {
public:
    static constexpr float kDefaultSize = 0.8f;

    Explosion1();
    Explosion1(const Explosion1& other);
    GameThing* Clone() const override { return new Explosion1(*this); }

    void SetupLook(ExplosionLook look, float size);
    void SetupExplosionAnim(float size) { SetupLook(ExplosionLook::Explosion, size); }
    void SetupGreenBlastAnim(float size) { SetupLook(ExplosionLook::GreenBlast, size); }
    void SetupBlueBlastAnim(float size) { SetupLook(ExplosionLook::BlueBlast, size); }
    void SetupRedBlastAnim(float size) { SetupLook(ExplosionLook::RedBlast, size); }
    void SetupYellowBlastAnim(float size) { SetupLook(ExplosionLook::YellowBlast, size); }
    void SetupSmokeAnim(float size) { SetupLook(ExplosionLook::Smoke, size); }

    AnimatedSprite mSprite;
    ExplosionLook mLook = ExplosionLook::Explosion;
    // Zero until a look has been set up.
    float mSize = 0.0f;

protected:
    void Build() override { SetupExplosionAnim(kDefaultSize); }
    void Draw(const Vector3& viewer) override;
};

class AcidExplosion : public EffectKind {
public:
    AcidExplosion();
    // Written by hand because the fountain points at a sprite in its own object. The copy has to
    // register its own members and gets its pointer in Build.
    AcidExplosion(const AcidExplosion& other);
    GameThing* Clone() const override { return new AcidExplosion(*this); }

    AnimatedSprite mBlob, mRing, mSmoke;
    SpriteFountain mFountain;

protected:
    void Build() override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class EnergyBallExplosion : public EffectKind {
public:
    EnergyBallExplosion();
    EnergyBallExplosion(const EnergyBallExplosion& other);
    GameThing* Clone() const override { return new EnergyBallExplosion(*this); }

    AnimatedSprite mRing, mBlip;
    // Draws its particles through a pointer to mBlip, so both must live equally long.
    SpriteFountain mFountain;

protected:
    void Build() override;
    // Derives the fountain's pull from the effect's age and ignores the step length.
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

class Lightning2Explosion : public EffectKind {
public:
    Lightning2Explosion();
    Lightning2Explosion(const Lightning2Explosion& other);
    GameThing* Clone() const override { return new Lightning2Explosion(*this); }

    AnimatedSprite mBall;
    SpriteFountain mFountain;

protected:
    void Build() override;
    // Uses the step length, as the pull grows from step to step.
    void Step(float seconds) override;
    void Draw(const Vector3& viewer) override;

private:
    void Track();
};

// The rings and blasts show only during the first quarter second.
inline constexpr float kRingShowSeconds = 0.25f;
