// The damage a creature's missile deals: its prototype's amount scaled by the creature's factor.

#include "units/Creature.h"
#include "units/Projectile.h"

#include <cmath>

int32_t Creature::GetMissileDamage() const {
    const auto* prototype = dynamic_cast<const Projectile*>(mProjectilePrototype);
    if (!prototype)
        return 0;
    const float damage = float(prototype->mDamage) * mMissileDamageFactor;
    return std::isfinite(damage) ? int32_t(std::lround(damage)) : 0;
}
