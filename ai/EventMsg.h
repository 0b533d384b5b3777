#pragma once
// What happened to a unit, handed to its controller and on to its current task.

#include <cstdint>

struct EventMsg {
    enum Kind : int {
        kWaypointReached = 0,
        kCollision = 2,
        kAttacked = 3,
        kGuardedAttacked = 5,
        kDeath = 6,
        kDeathToInfidels = 8,
        kDamageDone = 9,
        kPositionReset = 10,
    };
    int kind = 0;
    int32_t object = 0; // the other party: what the unit ran into, its attacker...
};
