/*
 * Builds and draws short blasts out of animated sprites and particle fountains. The constructors
 * set the class bit and register the object's own sprites and fountain, Build loads the textures
 * and starts the fountain where there is one, and Draw shows the result at the object's position.
 * Two of the blasts also change their fountain's acceleration in Step, so their sparks fall faster
 * as time goes on. The ring sprites vanish after the first quarter second while the rest plays on.
 */
#include "units/Explosions.h"

#include "units/EffectRecipes.h"
#include "units/EffectTypeBits.h"

namespace {

constexpr float kGravity = 9.81f;

} // namespace

// A value outside the enum also ends at the plain explosion, so the result is never null.
const char* ExplosionTexture(ExplosionLook look) {
    switch (look) {
    case ExplosionLook::GreenBlast:
        return "green_blast_anim";
    case ExplosionLook::BlueBlast:
        return "blue_blast_anim";
    case ExplosionLook::RedBlast:
        return "red_blast_anim";
    case ExplosionLook::YellowBlast:
        return "yellow_blast_anim";
    case ExplosionLook::Smoke:
        return "smoke_grey_anim";
    case ExplosionLook::Explosion:
        break;
    }
    return "explosion_anim";
}

Explosion1::Explosion1() {
    mTypeBits2 |= effect_bits::kExplosion1;
    TrackSprite(mSprite);
}

// The look, the size and the loaded sprite are not taken over. The copy starts from the defaults
// until a look is set up on it.
Explosion1::Explosion1(const Explosion1& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kExplosion1;
    TrackSprite(mSprite);
}

// The last call decides the look. Build calls this too, with the plain explosion, so another look
// has to be set after Build or it is replaced.
void Explosion1::SetupLook(ExplosionLook look, float size) {
    mLook = look;
    mSize = size;
    LoadEffectSprite(mSprite, ExplosionTexture(look), size, 0.35f, 3, 3);
}

void Explosion1::Draw(const Vector3& viewer) {
    DrawFacingViewer(mSprite, viewer, s.mPosition);
}

AcidExplosion::AcidExplosion() {
    mTypeBits2 |= effect_bits::kAcidExplosion;
    Track();
}

AcidExplosion::AcidExplosion(const AcidExplosion& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kAcidExplosion;
    Track();
}

void AcidExplosion::Track() {
    TrackSprite(mBlob);
    TrackSprite(mRing);
    TrackSprite(mSmoke);
    TrackFountain(mFountain);
}

void AcidExplosion::Build() {
    LoadEffectSprite(mBlob, "acid_blob_anim", 0.4f, 0.35f, 3, 3);
    LoadEffectSprite(mRing, "ring_blast_anim", 0.8f, 0.15f, 3, 3);
    LoadEffectSprite(mSmoke, "smoke_grey_anim", 0.25f, 0.35f, 3, 3);
    // The fountain keeps a pointer to this object's sprite, and the smoke is seen just as its
    // particles.
    mFountain.mSprite = &mSmoke;
    mFountain.Setup(1, 10, 1, Matrix43(), s.mPosition, 5.0f); // a fixed ten: not by detail
    StartFountain(mFountain, 0.0f, 0.0f, 0.35f, 9810.0f);
}

void AcidExplosion::Draw(const Vector3& viewer) {
    DrawFacingViewer(mBlob, viewer, s.mPosition);
    // The ring leaves after a quarter second, while the blob and the smoke stay.
    if (mAge < kRingShowSeconds)
        DrawFacingViewer(mRing, viewer, s.mPosition);
    DrawFacingViewer(mBlob, viewer, s.mPosition);
    mFountain.Draw();
}

EnergyBallExplosion::EnergyBallExplosion() {
    mTypeBits2 |= effect_bits::kEnergyBallExplosion;
    Track();
}

EnergyBallExplosion::EnergyBallExplosion(const EnergyBallExplosion& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kEnergyBallExplosion;
    Track();
}

void EnergyBallExplosion::Track() {
    TrackSprite(mRing);
    TrackSprite(mBlip);
    TrackFountain(mFountain);
}

void EnergyBallExplosion::Build() {
    LoadEffectSprite(mRing, "ring_blast_anim", 0.25f, 0.15f, 3, 3);
    LoadEffectSprite(mBlip, "blip_anim", 0.0625f, 0.1f, 3, 3);
    mFountain.mSprite = &mBlip;
    mFountain.Setup(1, 15, 1, Matrix43(), s.mPosition, 25.0f);
    StartFountain(mFountain, 0.0f, 0.0f, 2.0f);
}

// Sets the pull afresh from the age instead of adding to it: about 2.45 downward at half a second,
// 9.81 at one second and 39.24 at two.
void EnergyBallExplosion::Step(float) {
    // The sparks hang at first and then drop ever faster.
    mFountain.mAcceleration = Vector3(0.0f, 0.0f, -kGravity * mAge * mAge);
}

void EnergyBallExplosion::Draw(const Vector3& viewer) {
    if (mAge < kRingShowSeconds)
        DrawFacingViewer(mRing, viewer, s.mPosition);
    mFountain.Draw();
}

Lightning2Explosion::Lightning2Explosion() {
    mTypeBits2 |= effect_bits::kLightning2Explosion;
    Track();
}

Lightning2Explosion::Lightning2Explosion(const Lightning2Explosion& other) : EffectKind(other) {
    mTypeBits2 |= effect_bits::kLightning2Explosion;
    Track();
}

void Lightning2Explosion::Track() {
    TrackSprite(mBall);
    TrackFountain(mFountain);
}

void Lightning2Explosion::Build() {
    LoadEffectSprite(mBall, "light_ball_b", 0.0625f, 0.25f, 3, 3);
    mFountain.mSprite = &mBall;
    mFountain.Setup(1, 10, 1, Matrix43(), s.mPosition, 5.0f);
    StartFountain(mFountain, 200.0f, 10.0f, 5.0f, -19620.0f);
}

void Lightning2Explosion::Step(float seconds) {
    // Here the pull adds up on the value the fountain already has, so it depends on the steps so
    // far and not on the age.
    mFountain.mAcceleration.z -= 1962.0f * seconds * seconds;
}

// The ball sprite is not drawn by itself; it serves as the fountain's particle.
void Lightning2Explosion::Draw(const Vector3&) {
    mFountain.Draw();
}
