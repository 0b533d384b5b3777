#pragma once
// The game of one database as the units see it: it knows who fired each shot, so that damage
// by a shot counts against its shooter and a shot passes through the one who fired it, it
// answers alliances from the game server's player records, and the effects the world's objects
// spawn are set up by the effect kinds: scenery gibs and smoke columns, fountain sprays and
// eruption debris, foliage smoke, and the blast and blood of a death played out; objects that
// shake the ground join the viewpoint's rumble list. It tells the world how a creature's death
// plays and what the crystal of a destroyed unit is worth.

#include "units/Projectile.h"
#include "world/WorldGame.h"

class UnitWorldGame : public DatabaseWorldGame {
public:
    static constexpr uint32_t kHostile = 1;

    using DatabaseWorldGame::DatabaseWorldGame;
    int32_t GetProjectileShooter(const GameThing& projectile) const override {
        return ShooterOf(projectile);
    }
    // The server's alliance words between two players it has; otherwise different players are
    // hostile to each other, as a new game starts them.
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override;

    void SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float radius) override;
    void SetUpSpray(GameThing& spray, uint32_t value) override;
    void SetUpFountainSpray(GameThing& spray, uint32_t colour) override;
    void SetUpSmoke(GameThing& explosion, float value) override;
    void SetUpDebris(GameThing& debris) override;
    void StopDebris(GameThing& debris) override;
    void SetUpExplosion(GameThing& explosion, float size) override;
    void SetUpBloodyBits(GameThing& bits, int32_t kind, float size) override;

    // The objects' script events go to the host's scenario script, their kills to the
    // statistics of the killer's player.
    void QueueScriptEvent(int32_t handler, int32_t id, int32_t value) override;
    void CountCreatureKill(int32_t player) override;
    void CountStructureKill(int32_t player) override;

    // The viewpoint shakes near the objects on the world's rumble list (an erupting fountain, a
    // hive being raised).
    void AddTremor(int32_t id, bool atFront) override;
    void RemoveTremor(int32_t id) override;

    // A creature's experience value and gore kind; other objects die as the default says.
    CreatureDeath GetCreatureDeath(const VObject& creature) const override;
    // The experience value of a destroyed creature or building.
    bool GetRemainsValue(const VObject& object, float& value) const override;
};
