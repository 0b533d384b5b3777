#include "units/UnitWorldGame.h"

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
