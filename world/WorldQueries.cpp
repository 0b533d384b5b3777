// The object database's picking, ray and placement queries and the spawn-point search.

#include "common/math/Scalar.h"
#include "foundation/Random.h"
#include "foundation/String.h"
#include "world/CollisionDetector.h"
#include "world/CollisionShapes.h"
#include "world/Fountain.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <cmath>
#include <vector>

namespace {

// As a squared distance this limits picking to objects closer than about 316,000 units.
constexpr float kNoPickYet = 1e11f; // squared distance
// Widens the radius handed to the collision detector. What it collects is only a first sieve:
// RayCast and CanPlaceTemplateAt run their own exact tests on each object.
constexpr float kQueryMargin = 256.0f;
constexpr float kTwoPi = 6.2831853f;
const char* const kSpawnPointName = "SpawnPoint";
const char* const kSpawnCentreTemplate = "GreenFountain";

// The nearest of the objects the ray meets ahead of its origin: keeps best and its squared
// distance; the earlier of two at the same distance stays.
void KeepNearestHit(GameThing* object, const Vector3& origin, const Vector3& direction,
                    GameThing*& best, float& bestSquared) {
    if (!RayHitsObject(*object, origin, direction))
        return;
    const Vector3 toObject = object->s.mPosition - origin;
    // The position must lie ahead of the origin, so an object the ray meets is still dropped when
    // its centre is beside or behind the start.
    if (direction.Dot(toObject) <= 0.0f)
        return;
    const float squared = toObject.LengthSquared();
    if (squared < bestSquared) {
        bestSquared = squared;
        best = object;
    }
}

bool HasTypeBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

GameThing* FindPlayerSpectre(const ObjectDatabase& objects, int32_t player) {
    for (GameThing* object : objects.GetAllObjects())
        if (HasTypeBits(*object, type_bits::kSpectre) && object->s.mPlayerId == player)
            return object;
    return nullptr;
}

// A new spawn point for the player at the position; its id, or 0.
int32_t SpawnNewSpawnPoint(const ObjectDatabase& objects, int32_t player, const Vector3& position) {
    const GameThing* spawnTemplate = objects.FindTemplate(String(kSpawnPointName));
    if (!spawnTemplate)
        return 0;
    // The template comes from the database passed in, but the creation goes through the installed
    // game and its own database. The quiet default game has none, so the result is then 0.
    GameThing* spawned = GetWorldGame().SpawnObjectForArmy(*spawnTemplate, player, position);
    return spawned ? spawned->s.mId : 0;
}

} // namespace

// Works in two stages: the nearest visible, collidable object on the ray is chosen first, and only
// that one is tested against the ground. If terrain hides it, the answer is null; the next object
// along the ray is not tried.
VObject* ObjectDatabase::PickObject(const Vector3& origin, const Vector3& direction,
                                    const GameThing* ignored) const {
    float bestSquared = kNoPickYet;
    GameThing* best = nullptr;
    for (GameThing* object : mVisibleObjects) {
        if (!object->IsCollidable() || object == ignored)
            continue;
        auto* visible = dynamic_cast<VObject*>(object);
        if (!visible || !visible->IsVisibleToLocalPlayer())
            continue;
        KeepNearestHit(object, origin, direction, best, bestSquared);
    }
    if (!best)
        return nullptr;
    // A static_cast is enough, because only objects that passed the dynamic_cast above reach
    // KeepNearestHit.
    auto* picked = static_cast<VObject*>(best);
    const GameThing* viewpoint = GetWorldGame().GetViewpoint();
    if (viewpoint) {
        Vector3 top = picked->s.mPosition, groundHit;
        // Sight runs from the viewpoint, not the ray's origin, to the top of the bounds, so an
        // object whose foot is behind a hill can be picked while its top shows. Without a
        // viewpoint this test is skipped.
        top.z += picked->mBounds.max.z;
        if (GetWorldGround().LineOfSight(viewpoint->s.mPosition, top, groundHit))
            return nullptr;
    }
    return picked;
}

int32_t ObjectDatabase::RayCast(const Vector3& start, const Vector3& direction, int32_t ignoredId,
                                Vector3& hit, float length) {
    // Seeding with the squared length makes the range limit and the nearest search one comparison:
    // for a length of 100, an object centred exactly 100 away is already refused.
    float bestSquared = length * length;
    GameThing* best = nullptr;
    CollisionHits hits;
    mCollisionDetector->CollectInRadius(hits, start, length + kQueryMargin);
    hits.ForEach([&](GameThing* object) {
        if (!object->s.mbActive || !object->IsCollidable() ||
            HasTypeBits(*object, type_bits::kSpectre) ||
            (object->s.mCollisionType & collision_bits::kShot) || object->s.mId == ignoredId)
            return;
        KeepNearestHit(object, start, direction, best, bestSquared);
    });
    if (!best) {
        // With no object met, the ground is not asked and hit is the far end of the ray.
        hit = start + direction * length;
        return 0;
    }
    // The point lies on the ray at the distance of the object's centre, not on its surface.
    // Direction must have unit length for this, as for the far end above.
    hit = start + direction * std::sqrt(bestSquared);
    Vector3 groundHit;
    if (GetWorldGround().LineOfSight(start, hit, groundHit)) {
        hit = groundHit;
        return 0;
    }
    return best->s.mId;
}

// Tests run from the ground's answers to the neighbours: water, obstacle polygons, then
// overlapping cylinders. Ground exactly at water level is accepted, and among the objects only
// active, collidable scenery blocks.
bool ObjectDatabase::CanPlaceTemplateAt(int32_t templateIndex, const Vector3& position) {
    const GameThing* placed = GetTemplateAt(templateIndex);
    if (!placed)
        return false;
    const WorldGround& ground = GetWorldGround();
    if (ground.GetHeight(position.x, position.y) < ground.GetWaterLevel())
        return false;
    const float radius = placed->GetSecondRadius();
    const float height = placed->GetCenterHeight();
    if (!ground.IsPassable(position, radius))
        return false;
    CollisionHits hits;
    mCollisionDetector->CollectInRadius(hits, position, radius + kQueryMargin);
    bool clear = true;
    hits.ForEach([&](GameThing* object) {
        // The lambda cannot end the walk, so checking clear first spares the remaining objects the
        // overlap test.
        if (clear && HasTypeBits(*object, type_bits::kScenery) && object->s.mbActive &&
            object->IsCollidable() &&
            CylindersOverlap(object->s.mPosition, object->GetSecondRadius(),
                             object->GetCenterHeight(), position, radius, height))
            clear = false;
    });
    return clear;
}

// The template index only supplies the size for the placement test; what gets created is a spawn
// point. An index without a template makes every try fail. The id is written only on success.
bool ObjectDatabase::TrySpawnPointNear(int32_t& id, int32_t templateIndex, int32_t player,
                                       const Vector3& centre, float minimum, float range,
                                       int32_t tries) {
    for (int32_t attempt = 0; attempt < tries; ++attempt) {
        const float angle = Random::Range(0.0f, kTwoPi);
        // A minimum of 20 and a range of 500 put candidates 20 to 520 from the centre, at the
        // centre's own height.
        const float distance = Random::Range(minimum, minimum + range);
        const Vector3 candidate(centre.x + std::cos(angle) * distance,
                                centre.y + std::sin(angle) * distance, centre.z);
        if (!CanPlaceTemplateAt(templateIndex, candidate))
            continue;
        if (const int32_t spawned = SpawnNewSpawnPoint(*this, player, candidate)) {
            id = spawned;
            return true;
        }
    }
    return false;
}

// Falls through sources in order: the player's free points, those of player 0, then new points
// near the spectre, the hives and the spawn-centre creatures, and last the spectre's own position.
// A negative player accepts a free point of any owner but never creates one. On false, id is
// unchanged.
bool ObjectDatabase::FindSpawnPoint(int32_t& id, int32_t player) {
    const auto pickFreeSpawnPoint = [&](int32_t owner, bool anyOwner) {
        std::vector<int32_t> free;
        for (GameThing* object : GetAllObjects()) {
            if (!HasTypeBits(*object, type_bits::kSpawnPoint) || object->mName != kSpawnPointName)
                continue;
            auto* point = dynamic_cast<SpawnPoint*>(object);
            if (point && point->mTaken == 0 && (anyOwner || object->s.mPlayerId == owner))
                free.push_back(object->s.mId);
        }
        if (free.empty())
            return false;
        // The upper bound is the last valid index: three free points ask for 0 to 2. The empty
        // list has to return first, or the bound would be -1.
        id = free[size_t(Random::Range(0, int(free.size()) - 1))];
        return true;
    };
    if (pickFreeSpawnPoint(player, player < 0))
        return true;
    if (player < 0)
        return false;
    if (pickFreeSpawnPoint(0, false))
        return true;

    // Candidates are tested with this template's radius and height, so a new spawn point needs
    // that much room.
    const int32_t fountain = FindTemplateIndex(String(kSpawnCentreTemplate));
    const GameThing* spectre = FindPlayerSpectre(*this, player);
    if (spectre && TrySpawnPointNear(id, fountain, player, spectre->s.mPosition, 20.0f, 500.0f, 10))
        return true;
    // Collected first: a new spawn point joins the list of all objects.
    std::vector<GameThing*> hives, creatures;
    for (GameThing* object : GetAllObjects()) {
        if (object->s.mPlayerId != player)
            continue;
        if (HasTypeBits(*object, type_bits::kHiveBld))
            hives.push_back(object);
        else if (HasTypeBits(*object, type_bits::kCreature) &&
                 GetWorldGame().IsSpawnCentre(*object))
            creatures.push_back(object);
    }
    // Starting at the hive's collision radius keeps candidates from landing inside its circle.
    // Each hive gets 20 tries before the next one.
    for (GameThing* hive : hives)
        if (TrySpawnPointNear(id, fountain, player, hive->s.mPosition, hive->GetCollisionRadius(),
                              500.0f, 20))
            return true;
    for (GameThing* creature : creatures)
        if (TrySpawnPointNear(id, fountain, player, creature->s.mPosition,
                              creature->GetCollisionRadius(), 500.0f, 20))
            return true;
    if (spectre) {
        // The last resort skips CanPlaceTemplateAt, so it can succeed where all the random tries
        // found no room.
        if (const int32_t spawned = SpawnNewSpawnPoint(*this, player, spectre->s.mPosition)) {
            id = spawned;
            return true;
        }
    }
    return false;
}

GameThing* ObjectDatabase::FindNearestFreeFountain(const Vector3& point, float radius) const {
    Fountain* best = nullptr;
    // The limit shrinks with each find: radius 50 starts at 2500, a fountain 30 away lowers it to
    // 900, and one 40 away (1600) is then passed over. One exactly at the radius is refused, and
    // height counts in the distance.
    float bestSquared = radius * radius;
    for (GameThing* object : mFountains) {
        auto* fountain = dynamic_cast<Fountain*>(object);
        if (!fountain)
            continue;
        const float squared = (object->s.mPosition - point).LengthSquared();
        if (squared >= bestSquared || fountain->mState == Fountain::Dormant)
            continue;
        if (!fountain->HasFreeDrawerSlot())
            continue;
        best = fountain;
        bestSquared = squared;
    }
    return best;
}
