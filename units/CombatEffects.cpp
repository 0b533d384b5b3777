/*
 * Keeps the currently installed effect set-up, with a default object to fall back on, and spawns
 * effects from templates found by name.
 */
#include "units/CombatEffects.h"

#include "units/UnitActions.h"
#include "world/ObjectDatabase.h"
#include "world/WorldGame.h"

namespace {

CombatEffects gQuietEffects;
CombatEffects* gEffects = nullptr;

} // namespace

void CombatEffects::SetUpGibs(GameThing& effect, int32_t goreKind, int32_t chunks, float size) {
    GetWorldGame().SetUpGibs(effect, goreKind, chunks, size);
}

CombatEffects& GetCombatEffects() {
    return gEffects ? *gEffects : gQuietEffects;
}

// The pointer is not owned: the object must outlive its use here, until another one or null is
// installed.
void SetCombatEffects(CombatEffects* effects) {
    gEffects = effects;
}

GameThing* SpawnEffect(const char* templateName, int32_t army, const Vector3& at) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const GameThing* found = objects ? objects->FindTemplate(String(templateName)) : nullptr;
    return found ? SpawnUnitObject(army, *found, at) : nullptr;
}
