#pragma once
// How the gore of a fight is set up once spawned from its template: blood spatter, gibs and the
// acid creatures' blast. The effects install their own set-up; until then the spawned effects
// keep their templates' defaults, and a missing template leaves the effect out.

#include <cstdint>

class GameThing;

struct BloodSpatter {
    int32_t goreKind = 0; // 0 green, 1 blue, 2 red, 3 human
    float decalSize = 0.0f;
    bool groundDecal = false;
    float heightOffset = 0.0f;
};

class CombatEffects {
public:
    virtual ~CombatEffects() = default;
    virtual void SetUpBloodyBits(GameThing& effect, const BloodSpatter& spatter) {
        (void)effect, (void)spatter;
    }
    virtual void SetUpGibs(GameThing& effect, int32_t goreKind, int32_t chunks, float size);
    virtual void SetUpExplosion(GameThing& effect, float scale) { (void)effect, (void)scale; }
};

// The current set-up; installing null puts the quiet default back.
CombatEffects& GetCombatEffects();
void SetCombatEffects(CombatEffects* effects);

// Spawns the named template for the army at the point; null, silently, when there is none.
GameThing* SpawnEffect(const char* templateName, int32_t army, const struct Vector3& at);
