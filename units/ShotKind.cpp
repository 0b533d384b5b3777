/*
 * Runs the steps the shot kinds have in common and calls the kind's own code at fixed points.
 * Projectile sees a set-up or tick message first; a set-up then calls Build and plays the launch
 * sound, while a tick advances the registered sprites and fountains and ends with Step. Rendering
 * passes the viewer's position on to Draw.
 */
#include "units/ShotKind.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/ParticleFountain.h"
#include "models/Model.h"
#include "units/Creature.h"
#include "units/EffectRecipes.h"
#include "units/GunTower.h"
#include "units/UnitActions.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

namespace {

constexpr float kModelScale = 0.05f;

} // namespace

int ShotKind::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        Projectile::HandleMessage(id, arg1, arg2);
        Build();
        PlayAtShot(LaunchSound());
        return 0;
    case MsgTick:
    case MsgClientTick:
        Projectile::HandleMessage(id, arg1, arg2);
        // arg1 points to the elapsed seconds; without it the age and the look stand still.
        if (arg1)
            Tick(*reinterpret_cast<const float*>(arg1));
        return 0;
    default:
        break;
    }
    return Projectile::HandleMessage(id, arg1, arg2);
}

void ShotKind::Tick(float seconds) {
    mShotAge += seconds;
    for (AnimatedSprite* sprite : mSteppedSprites)
        sprite->Update(seconds);
    const Vector3 viewer = GetEffectViewerPosition();
    // Eye and emitter point into the fountain itself, so both are written before Update, which
    // then works with this tick's positions.
    for (TrackedFountain& tracked : mFountains) {
        *tracked.eye = viewer;
        if (tracked.emitter)
            *tracked.emitter = s.mPosition;
        tracked.fountain->Update(seconds);
    }
    Step(seconds);
}

void ShotKind::Render() {
    if (const GameThing* viewer = GetEffectViewer()) {
        // A named local, so that it lives until Draw has returned.
        const EffectDrawStates states;
        Draw(viewer->s.mPosition);
    }
}

// Looks the shooter up by id on every call, so no pointer to it is kept between ticks. On false,
// `muzzle` is left unchanged.
bool ShotKind::GetOwnerMuzzle(Vector3& muzzle) const {
    const GameThing* owner = FindUnitObject(mOwnerId);
    if (!owner)
        return false;
    if (owner->ObjectTypeBits & type_bits::kGunTower)
        muzzle = static_cast<const GunTower*>(owner)->GetLaunchPoint();
    else if (owner->ObjectTypeBits & type_bits::kCreature)
        muzzle = static_cast<const Creature*>(owner)->GetLaunchPoint();
    else
        muzzle = owner->s.mPosition;
    return true;
}

void ShotKind::PlayAtShot(uint16_t sound) const {
    if (sound)
        GetWorldSound().PlaySoundAt(sound, s.mPosition);
}

Model* ShotKind::LoadShotModel(const char* name) const {
    String path(name);
    return MakeModelPath(path, -1) ? GetWorldGame().LoadStaticModel(path) : nullptr;
}

void ShotKind::DrawShotModel(Model* model) const {
    if (!model)
        return;
    const Vector3 scale = vs.mScale * kModelScale;
    model->RenderAt(s.mPosition, vs.mOrientation, scale);
}
