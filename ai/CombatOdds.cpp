/*
 * Supplies the numbers for choosing between melee and missile, and the points and distances for
 * closing in or shooting. CombatOdds sets each side's damage, scaled by the other's resistance
 * factor, against the other's. ChooseFiringPoint measures walking routes with PathDistance to
 * reject a spot that takes too long a detour.
 */
#include "ai/CombatOdds.h"

#include "foundation/Random.h"
#include "units/Creature.h"
#include "units/Projectile.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kMostPassing = 0.9f;
constexpr float kUnanswered = 1e10f;

float MeleeStrength(const Creature& c) {
    float strength = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const float mean = 0.5f * float(c.p.mMeleeMinDamage[i] + c.p.mMeleeMaxDamage[i]);
        // The better of the two attacks counts, not their sum: a mean of 10 at rate 1 and of 6 at
        // rate 2 give 12.
        strength = std::max(strength, mean * c.mAttackRate[i]);
    }
    return strength;
}

// a / b less one half, clamped to 0..1; `whenNoDivisor` when b is 0.
float Ratio(float a, float b, float whenNoDivisor) {
    // Equal strengths give 0.5, 15 against 10 gives 1, and half the other's strength or less gives
    // 0.
    const float odds = b == 0.0f ? whenNoDivisor : a / b - 0.5f;
    return std::clamp(odds, 0.0f, 1.0f);
}

const Projectile* ShotOf(Creature& c) {
    return c.LoadProjectilePrototype() ? static_cast<const Projectile*>(c.mProjectilePrototype)
                                       : nullptr;
}

} // namespace

float ResistanceFactor(const GameThing& object, int32_t damageType) {
    if (!(object.ObjectTypeBits & type_bits::kVObject) || damageType < 0 ||
        damageType >= VObject::kDamageTypes)
        return kMostPassing;
    const auto& visible = static_cast<const VObject&>(object);
    // The factor is the share of damage that gets through, so a higher byte means more harm: 51
    // lets 0.2 pass, and 255 is capped at 0.9.
    return std::min(float(visible.vs.mResistance[std::size_t(damageType)]) / 255.0f, kMostPassing);
}

FightOdds CombatOdds(Creature& attacker, GameThing& defender) {
    if (!(defender.ObjectTypeBits & type_bits::kCreature))
        return {1.0f, 1.0f};
    auto& other = static_cast<Creature&>(defender);
    FightOdds odds;
    const float mine = std::max(0.0f, MeleeStrength(attacker) * ResistanceFactor(other, 0));
    const float theirs = std::max(0.0f, MeleeStrength(other) * ResistanceFactor(attacker, 0));
    odds.melee = Ratio(mine, theirs, 1.0f);
    const Projectile* myShot = ShotOf(attacker);
    const Projectile* theirShot = ShotOf(other);
    // When only the attacker can shoot, kUnanswered is stored without Ratio's clamp and so exceeds
    // any melee odds, which stop at 1.
    if (!myShot)
        odds.missile = theirShot ? 0.0f : 0.5f;
    else if (!theirShot)
        odds.missile = kUnanswered;
    else
        odds.missile =
            Ratio(float(myShot->mDamage) * ResistanceFactor(other, myShot->mDamageType),
                  float(theirShot->mDamage) * ResistanceFactor(attacker, theirShot->mDamageType),
                  kUnanswered);
    return odds;
}

float PathDistance(const Vector3& from, const Vector3& to) {
    std::vector<Vector3> route;
    if (!GetWorldGround().FindPath(from, to, route, true))
        return kNoRoute;
    float length = 0.0f;
    Vector3 at = from;
    for (const Vector3& point : route) {
        length += (point - at).Length();
        at = point;
    }
    // Adds the leg from the last route point to the goal, which is 0 if the route already ends
    // there.
    return length + (to - at).Length();
}

float MeleeApproachDistance(const Creature& unit, const GameThing& target) {
    const float reachSquared = unit.GetMeleeReachSquared(target);
    // A squared reach of 29 gives the root of 25, so 5. Below 4 the root would be of a negative
    // number, hence the fixed 10.
    return reachSquared < 4.0f ? 10.0f : std::sqrt(reachSquared - 4.0f);
}

Vector3 ChooseFiringPoint(const Vector3& target, const Vector3& unit, float range) {
    Vector3 d = target - unit;
    d.z = 0.0f;
    const float length = d.Length();
    // A target out of range is approached directly. A length of 0 gives no direction to step aside
    // from.
    if (range * range < d.LengthSquared() || length <= 0.0f)
        return target;
    // Turning the up vector over swaps the sides, so chance decides which one is tried first.
    const Vector3 up(0.0f, 0.0f, Random::Bool() ? 1.0f : -1.0f);
    const Vector3 side = Normalized(CrossProduct(d, up));
    const Vector3 first = target + side * (0.5f * length);
    const float firstRoute = PathDistance(first, unit);
    // Squares are compared, so the route may be about 1.7 times the straight line; the second side
    // is allowed about 2.2 times.
    if (firstRoute * firstRoute < 3.0f * (first - unit).LengthSquared())
        return first;
    const Vector3 second = target - side * (0.5f * length);
    const float secondRoute = PathDistance(second, unit);
    if (secondRoute * secondRoute < 5.0f * (second - unit).LengthSquared())
        return second;
    return target + d * (0.3f);
}
