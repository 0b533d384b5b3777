#pragma once
// How a fight between two units is judged: the odds of each way of fighting, the length of the
// route between two points, how near a melee fighter walks, and where a shooter stands to fire.

#include "common/math/Vector3.h"

#include <cstdint>

class Creature;
class GameThing;

struct FightOdds {
    float missile = 0.0f;
    float melee = 0.0f;
};

// Fractions 0..1, except the missile odds of an armed shooter against an unarmed creature
// (1e10). A target that is not a creature gives 1 and 1.
FightOdds CombatOdds(Creature& attacker, GameThing& defender);
// The share of damage of the type that gets through (at most 0.9); a type without a
// resistance of its own passes at the most.
float ResistanceFactor(const GameThing& object, int32_t damageType);
// The length of the route from one point through the path search's way points to the other;
// kNoRoute when there is none.
constexpr float kNoRoute = 99999997952.0f;
float PathDistance(const Vector3& from, const Vector3& to);
// How near a melee fighter walks before it strikes: inside its reach, with room to turn.
float MeleeApproachDistance(const Creature& unit, const GameThing& target);
// Where a shooter at `unit` walks to fire at `target` with the range it has.
Vector3 ChooseFiringPoint(const Vector3& target, const Vector3& unit, float range);
