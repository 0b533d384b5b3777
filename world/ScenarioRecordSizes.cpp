#include "world/ScenarioRecordSizes.h"

#include <strings.h>

namespace {

struct RecordSize {
    const char* className;
    std::int32_t bytes;
};

// Each class adds its own part to its base's: a visible object 296 bytes to the base's 92, a
// mover 24 to that, an actor 24 more, and so on.
constexpr RecordSize kRecordSizes[] = {
    {"GameThing", 92},       {"KeyPoint", 92},     {"SpawnPoint", 92},   {"ObserverPoint", 96},
    {"KeyRect", 100},        {"KeyRadius", 100},   {"RandomSound", 128}, {"KeyPath", 136},
    {"ObjectLauncher", 196}, {"RandomThing", 232}, {"Mover", 412},       {"DyingThing", 420},
    {"Actor", 436},          {"Spectre", 476},     {"Scenery", 492},     {"Foliage", 492},
    {"AnimaCrystal", 500},   {"Rune", 516},        {"MarkerRelic", 524}, {"Fountain", 572},
    {"MotherShip", 596},     {"Building", 820},    {"Creature", 868},    {"Projectile", 464},
    {"BuildingProj", 464},
    {"Crawler", 900},        {"Strider", 868},     {"Floater", 868},
    {"HiveBld", 820},        {"Fence", 820},       {"RadarBuilding", 820},
    {"AnimaPlant", 896},     {"StorageBldg", 856}, {"Mine", 872},        {"GunTower", 892},
    // The effects add their name to the visible object's part: a 4-byte size, then a 32-byte
    // buffer, as the demo's templates write it.
    {"SpecialFx", 424},
    {"Explosion1", 424},
    {"AcidExplosion", 424},
    {"EnergyBallExplosion", 424},
    {"Lightning2Explosion", 424},
    {"FountainSpray", 424},
    {"AnimaBurst", 424},
    {"Debris", 424},
    {"BloodyBits", 424},
    {"Gibs", 424},
    {"Halo", 424},
    {"Zots", 424},
    // The shot kinds read a shot's record.
    {"Fireball", 464},
    {"AcidBlob", 464},
    {"PlasmaBall", 464},
    {"EnergyBall", 464},
    {"EnergySpiral", 464},
    {"PlasmaSpiral", 464},
    {"Missile", 464},
    {"LaserBolt", 464},
    {"Lightning", 464},
    {"Lightning2", 464},
    {"Vulcan", 464},
    {"SuckRay", 464},
    {"EnergyBeam", 464},
};

} // namespace

std::int32_t GetScenarioRecordSize(const char* className) {
    if (!className)
        return -1;
    for (const RecordSize& entry : kRecordSizes) {
        if (strcasecmp(entry.className, className) == 0)
            return entry.bytes;
    }
    return -1;
}
