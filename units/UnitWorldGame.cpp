/*
 * Connects the world's generic calls to the unit classes that carry them out. The effect calls
 * take a plain GameThing and cast it to the effect kind they expect; an object of another kind is
 * left untouched and no error is reported. Alliance questions, script events, kill counts and
 * tremors are passed on to free functions.
 */
#include "units/UnitWorldGame.h"

#include "server/RumbleList.h"
#include "server/ServerFront.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/Sprays.h"

void UnitWorldGame::SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float radius) {
    if (auto* effect = dynamic_cast<Gibs*>(&gibs))
        effect->Setup(kind, count, radius);
}

void UnitWorldGame::SetUpSpray(GameThing& spray, uint32_t value) {
    if (auto* effect = dynamic_cast<FountainSpray*>(&spray))
        effect->SpawnForObject(int32_t(value));
}

void UnitWorldGame::SetUpFountainSpray(GameThing& spray, uint32_t colour) {
    if (auto* effect = dynamic_cast<FountainSpray*>(&spray))
        effect->Setup(int32_t(colour));
}

void UnitWorldGame::SetUpSmoke(GameThing& explosion, float value) {
    if (auto* effect = dynamic_cast<Explosion1*>(&explosion))
        effect->SetupSmokeAnim(value);
}

void UnitWorldGame::SetUpDebris(GameThing& debris) {
    if (auto* effect = dynamic_cast<Debris*>(&debris))
        effect->SetupErupting();
}

void UnitWorldGame::StopDebris(GameThing& debris) {
    if (auto* effect = dynamic_cast<Debris*>(&debris))
        effect->StopEmitting();
}

void UnitWorldGame::SetUpExplosion(GameThing& explosion, float size) {
    if (auto* effect = dynamic_cast<Explosion1*>(&explosion))
        effect->SetupExplosionAnim(size);
}

void UnitWorldGame::SetUpBloodyBits(GameThing& bits, int32_t kind, float size) {
    // A body's burst leaves its stain on the ground.
    if (auto* effect = dynamic_cast<BloodyBits*>(&bits))
        effect->Setup(kind, size, true, 0.0f);
}

// An object that is not a creature returns the CreatureDeath exactly as its defaults leave it.
CreatureDeath UnitWorldGame::GetCreatureDeath(const VObject& creature) const {
    CreatureDeath death;
    if (const auto* unit = dynamic_cast<const Creature*>(&creature)) {
        death.experience = unit->GetExperienceValue();
        death.bloodKind = unit->GetBloodKind();
    }
    return death;
}

bool UnitWorldGame::GetRemainsValue(const VObject& object, float& value) const {
    if (const auto* unit = dynamic_cast<const Creature*>(&object)) {
        value = unit->GetExperienceValue();
        return true;
    }
    if (const auto* building = dynamic_cast<const Building*>(&object)) {
        value = building->GetExperienceValue();
        return true;
    }
    return false;
}

// Asks whether the relation between the players is one of those in the mask, so a mask with
// kHostile is also answered true for enemies. Without server records, players 2 and 5 give true
// for mask 1 or 3 and false for mask 2. A player matches itself under any mask.
bool UnitWorldGame::AreAllied(int32_t a, int32_t b, uint32_t mask) const {
    if (a == b)
        return true;
    // Both players must be present before the server's alliance words are read; otherwise the
    // default below decides.
    if (GetServer() && IsPlayerPresent(a) && IsPlayerPresent(b))
        return ::AreAllied(a, b, mask);
    return (mask & kHostile) != 0;
}

void UnitWorldGame::QueueScriptEvent(int32_t handler, int32_t id, int32_t value) {
    ScriptingQueueProcess(handler, id, value);
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
void UnitWorldGame::CountCreatureKill(int32_t player) {
    ::CountCreatureKill(player);
}

void UnitWorldGame::CountStructureKill(int32_t player) {
    ::CountStructureKill(player);
}

// The list's order does not change the shake, so a place at the front is not kept.
void UnitWorldGame::AddTremor(int32_t id, bool atFront) {
    (void)atFront;
    AddToRumbleList(id);
}

void UnitWorldGame::RemoveTremor(int32_t id) {
    RemoveFromRumbleList(id);
}
