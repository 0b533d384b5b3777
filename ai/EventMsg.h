#pragma once
// What happened to a unit, handed to its controller and on to its current task. The unit's
// message handler builds the event on the stack; it lives only for the call. Every kind keeps
// its own fields in the base, so a task reads them without a cast.

#include "common/math/Vector3.h"

#include <cstdint>

struct EventMsg {
    enum Type : int {
        kWaypointReached = 0,
        kCollision = 2,
        kAttacked = 3,
        kBuildComplete = 4,
        kGuardedAttacked = 5,
        kDeath = 6,
        kDeathToInfidels = 8,
        kDamageDone = 9,
        kPositionReset = 10,
        kAnimationFinished = 11,
        kAnimationTrigger = 12,
    };

    int GetType() const { return mType; }

    int mType;
    int32_t mObject = 0;                 // the other party: what it ran into, its attacker...
    Vector3 mPosition = Vector3::Zero(); // where the unit was put
    uint32_t mValues[2] = {0, 0};        // the animation's number; the trigger's two values

protected:
    explicit EventMsg(int type) : mType(type) {}
};

struct WaypointReachedEvt : EventMsg {
    WaypointReachedEvt() : EventMsg(kWaypointReached) {}
};
struct CollisionEvt : EventMsg {
    explicit CollisionEvt(int32_t other) : EventMsg(kCollision) { mObject = other; }
};
struct AttackedEvt : EventMsg {
    explicit AttackedEvt(int32_t attacker) : EventMsg(kAttacked) { mObject = attacker; }
};
struct BuildCompleteEvt : EventMsg {
    BuildCompleteEvt() : EventMsg(kBuildComplete) {}
};
struct GuardedAttackedEvt : EventMsg {
    explicit GuardedAttackedEvt(int32_t attacker) : EventMsg(kGuardedAttacked) {
        mObject = attacker;
    }
};
struct DeathEvt : EventMsg {
    DeathEvt() : EventMsg(kDeath) {}
};
struct DeathToInfidels : EventMsg {
    DeathToInfidels() : EventMsg(kDeathToInfidels) {}
};
struct DamageDone : EventMsg {
    explicit DamageDone(int32_t damaged) : EventMsg(kDamageDone) { mObject = damaged; }
};
struct WhereTheHellAmI : EventMsg {
    explicit WhereTheHellAmI(const Vector3& position) : EventMsg(kPositionReset) {
        mPosition = position;
    }
};
struct AnimationFinished : EventMsg {
    explicit AnimationFinished(uint32_t animation) : EventMsg(kAnimationFinished) {
        mValues[0] = animation;
    }
};
struct AnimationTrigger : EventMsg {
    AnimationTrigger(uint32_t animation, uint32_t trigger) : EventMsg(kAnimationTrigger) {
        mValues[0] = animation, mValues[1] = trigger;
    }
};
