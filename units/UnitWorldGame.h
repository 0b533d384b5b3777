#pragma once
// The game of one database as the units see it: it knows who fired each shot, so that damage
// by a shot counts against its shooter and a shot passes through the one who fired it, and the
// effects the world's objects spawn are set up by the effect kinds: scenery gibs and smoke
// columns, fountain sprays and eruption debris, foliage smoke.

#include "units/Projectile.h"
#include "world/WorldGame.h"

class UnitWorldGame : public DatabaseWorldGame {
public:
    using DatabaseWorldGame::DatabaseWorldGame;
    int32_t GetProjectileShooter(const GameThing& projectile) const override {
        return ShooterOf(projectile);
    }

    void SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float radius) override;
    void SetUpSpray(GameThing& spray, uint32_t value) override;
    void SetUpFountainSpray(GameThing& spray, uint32_t colour) override;
    void SetUpSmoke(GameThing& explosion, float value) override;
    void SetUpDebris(GameThing& debris) override;
    void StopDebris(GameThing& debris) override;
};
