#pragma once
// The game of one database as the units see it: it knows who fired each shot, so that damage
// by a shot counts against its shooter and a shot passes through the one who fired it.

#include "units/Projectile.h"
#include "world/WorldGame.h"

class UnitWorldGame : public DatabaseWorldGame {
public:
    using DatabaseWorldGame::DatabaseWorldGame;
    int32_t GetProjectileShooter(const GameThing& projectile) const override {
        return ShooterOf(projectile);
    }
};
