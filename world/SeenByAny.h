#pragma once
// What the local player's units see, asked for many lookers at once: the map knowledge's scan
// asks for every own unit in one walk of the collision strips instead of one query each.

#include "common/math/Vector3.h"

#include <cstdint>
#include <vector>

class CollisionDetector;
class GameThing;
class WorldGame;

struct SightCircle {
    Vector3 point;
    float radius;
};

enum class SeenAs { kNot, kOther, kCreature };

// How a unit of the local player would see the object, wherever it stands: not at all when it
// does not count on the maps (kill class 0), is hidden from the local player or is a dormant
// fountain.
SeenAs HowSeen(const GameThing& object, int32_t localPlayer, const WorldGame& game);

// What any of the lookers sees, as CollisionDetector::CollectSeenObjects for each in turn
// would, but each object once and in one walk of the strips.
void CollectSeenByAny(CollisionDetector& detector, std::vector<int32_t>& others,
                      std::vector<int32_t>& creatures, const std::vector<SightCircle>& lookers);
