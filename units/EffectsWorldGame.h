#pragma once
// The game the world's objects see, with the effects they spawn set up by the effect kinds:
// scenery gibs and smoke columns, fountain sprays and eruption debris, foliage smoke.

#include "world/WorldGame.h"

class EffectsWorldGame : public DatabaseWorldGame {
public:
    using DatabaseWorldGame::DatabaseWorldGame;

    void SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float radius) override;
    void SetUpSpray(GameThing& spray, uint32_t value) override;
    void SetUpFountainSpray(GameThing& spray, uint32_t colour) override;
    void SetUpSmoke(GameThing& explosion, float value) override;
    void SetUpDebris(GameThing& debris) override;
    void StopDebris(GameThing& debris) override;
};
