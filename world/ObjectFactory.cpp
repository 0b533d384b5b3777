/*
 * Turns class names and table indexes into new game objects. Each table entry pairs a name with a
 * maker function instantiated from a template, either for a class itself or for a placeholder on
 * its base. A request by name is first searched to an index, and the index then picks the maker,
 * one set at run time going before the table's own. The functions share one count as their upper
 * bound, so it must be initialised before they are called.
 */
#include "world/ObjectFactory.h"

#include "world/Actor.h"
#include "world/Fountain.h"
#include "world/GameThing.h"
#include "world/KeyPoint.h"
#include "world/Mover.h"
#include "world/PlaceholderThing.h"
#include "world/RandomSound.h"
#include "world/Rune.h"
#include "world/Scenery.h"

#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Each instantiation is a plain function without parameters, so its address fits the table's
// pointer type. A failed allocation gives null instead of throwing, so a caller can get null even
// for a known class.
template <typename T>
GameThing* Make() {
    return new (std::nothrow) T();
}

// A class whose own code is not built yet: a placeholder of the class it is built on,
// standing for it by name.
template <typename Base, const char* Name>
GameThing* MakePlaceholder() {
    // The name comes in as a template argument because a maker takes no parameters: each
    // placeholder class gets its own function with its name built in.
    return new (std::nothrow) PlaceholderOf<Base>(Name);
}

// A string literal cannot be a template argument, hence the named array. QV_PLACEHOLDER_ON(Actor,
// Crawler) defines kCrawler as "Crawler" and kCrawlerEntry, whose maker constructs
// PlaceholderOf<Actor>(kCrawler). The entry can be created only once it is also listed in the
// table below.
#define QV_PLACEHOLDER_ON(base, name)                                                              \
    constexpr char k##name[] = #name;                                                              \
    constexpr FactoryEntry k##name##Entry{MakePlaceholder<base, k##name>, k##name};
#define QV_PLACEHOLDER(name) QV_PLACEHOLDER_ON(GameThing, name)

QV_PLACEHOLDER_ON(Actor, Creature)
QV_PLACEHOLDER(SpecialFx)
QV_PLACEHOLDER_ON(Actor, Crawler)
QV_PLACEHOLDER_ON(Actor, Strider)
QV_PLACEHOLDER_ON(Actor, Floater)
QV_PLACEHOLDER(DyingThing)
QV_PLACEHOLDER_ON(Mover, Projectile)
QV_PLACEHOLDER(Explosion1)
QV_PLACEHOLDER(Fireball)
QV_PLACEHOLDER(AcidBlob)
QV_PLACEHOLDER(AcidExplosion)
QV_PLACEHOLDER(EnergyBallExplosion)
QV_PLACEHOLDER(EnergyBall)
QV_PLACEHOLDER(EnergySpiral)
QV_PLACEHOLDER(Lightning)
QV_PLACEHOLDER(Lightning2)
QV_PLACEHOLDER(Lightning2Explosion)
QV_PLACEHOLDER(PlasmaBall)
QV_PLACEHOLDER(PlasmaSpiral)
QV_PLACEHOLDER(Building)
QV_PLACEHOLDER(HiveBld)
QV_PLACEHOLDER(AnimaPlant)
QV_PLACEHOLDER(StorageBldg)
QV_PLACEHOLDER(Fence)
QV_PLACEHOLDER(RadarBuilding)
QV_PLACEHOLDER(GunTower)
QV_PLACEHOLDER(Mine)
QV_PLACEHOLDER(Spectre)
QV_PLACEHOLDER_ON(Mover, BuildingProj)
QV_PLACEHOLDER(ObjectLauncher)
QV_PLACEHOLDER(RandomThing)
QV_PLACEHOLDER(FountainSpray)
QV_PLACEHOLDER(Gibs)
QV_PLACEHOLDER(BloodyBits)
QV_PLACEHOLDER(Debris)
QV_PLACEHOLDER(AnimaBurst)
QV_PLACEHOLDER(Zots)
QV_PLACEHOLDER(Missile)
QV_PLACEHOLDER(LaserBolt)
QV_PLACEHOLDER(Vulcan)
QV_PLACEHOLDER(SuckRay)
QV_PLACEHOLDER(EnergyBeam)
QV_PLACEHOLDER(Halo)

#undef QV_PLACEHOLDER
#undef QV_PLACEHOLDER_ON

// In index order; the order decides between names equal but for case (none are).
constexpr FactoryEntry kFactoryTable[] = {
    {Make<GameThing>, "GameThing"},
    {Make<Fountain>, "Fountain"},
    {Make<Mover>, "Mover"},
    {Make<Rune>, "Rune"},
    {Make<Actor>, "Actor"},
    kCreatureEntry,
    {Make<KeyPoint>, "KeyPoint"},
    {Make<ObserverPoint>, "ObserverPoint"},
    {Make<SpawnPoint>, "SpawnPoint"},
    kSpecialFxEntry,
    {Make<Foliage>, "Foliage"},
    {Make<Scenery>, "Scenery"},
    {Make<MarkerRelic>, "MarkerRelic"},
    kCrawlerEntry,
    kStriderEntry,
    kFloaterEntry,
    kDyingThingEntry,
    {Make<KeyRect>, "KeyRect"},
    {Make<KeyRadius>, "KeyRadius"},
    {Make<KeyPath>, "KeyPath"},
    kProjectileEntry,
    kExplosion1Entry,
    kFireballEntry,
    kAcidBlobEntry,
    kAcidExplosionEntry,
    kEnergyBallExplosionEntry,
    kEnergyBallEntry,
    kEnergySpiralEntry,
    kLightningEntry,
    kLightning2Entry,
    kLightning2ExplosionEntry,
    kPlasmaBallEntry,
    kPlasmaSpiralEntry,
    {Make<AnimaCrystal>, "AnimaCrystal"},
    kBuildingEntry,
    kHiveBldEntry,
    kAnimaPlantEntry,
    kStorageBldgEntry,
    kFenceEntry,
    kRadarBuildingEntry,
    kGunTowerEntry,
    kMineEntry,
    kSpectreEntry,
    kBuildingProjEntry,
    kObjectLauncherEntry,
    kRandomThingEntry,
    {Make<RandomSound>, "RandomSound"},
    kFountainSprayEntry,
    {Make<MotherShip>, "MotherShip"},
    kGibsEntry,
    kBloodyBitsEntry,
    kDebrisEntry,
    kAnimaBurstEntry,
    kZotsEntry,
    kMissileEntry,
    kLaserBoltEntry,
    kVulcanEntry,
    kSuckRayEntry,
    kEnergyBeamEntry,
    kHaloEntry,
    {nullptr, "TERMINATOR"},
};

// Counted once, as the entries before the terminator (at most 100000).
const int32_t gClassCount = [] {
    int32_t count = 0;
    // The end is found by name, so an entry added after the terminator would not be counted or
    // reachable.
    while (count < 100000 && std::strcmp(kFactoryTable[count].name, "TERMINATOR") != 0)
        ++count;
    return count;
}();

} // namespace

int32_t GetClassCount() {
    return gClassCount;
}

const char* GetClassName(int32_t index) {
    return index >= 0 && index < gClassCount ? kFactoryTable[index].name : nullptr;
}

namespace {

// The makers handed in from above, by table index; null: the table's own.
std::vector<CreateObjectFunction>& ClassMakers() {
    // Built on the first call with one null slot per entry and not resized here afterwards, so
    // gClassCount must have its final value by then.
    static std::vector<CreateObjectFunction> makers(size_t(gClassCount), nullptr);
    return makers;
}

} // namespace

GameThing* CreateObject(int32_t index) {
    // Stopping below the count also keeps the terminator's null maker from being called.
    if (index < 0 || index >= gClassCount)
        return nullptr;
    if (CreateObjectFunction create = ClassMakers()[size_t(index)])
        return create();
    return kFactoryTable[index].create();
}

// Replaces whatever maker was set before and affects only later creations; objects already made
// stay as they are.
bool SetClassMaker(const char* name, CreateObjectFunction create) {
    const int32_t index = FindClassIndex(name);
    if (index < 0)
        return false;
    ClassMakers()[size_t(index)] = create;
    return true;
}

int32_t FindClassIndex(const char* name) {
    if (!name)
        return -1;
    // A linear search where the first match wins: "actor" gives 4, while "TERMINATOR" gives -1
    // because the loop ends before that entry.
    for (int32_t index = 0; index < gClassCount; ++index) {
        if (strcasecmp(name, kFactoryTable[index].name) == 0)
            return index;
    }
    return -1;
}

GameThing* CreateObjectByName(const char* name) {
    // An unknown or null name arrives as -1, which CreateObject answers with null.
    return CreateObject(FindClassIndex(name));
}
