/*
 * Ties each building class name to a function that makes a default-constructed object of that
 * class, and gives gun towers a default way to make shots.
 */
#include "units/AnimaPlant.h"
#include "units/GunTower.h"
#include "units/HiveBld.h"
#include "units/Mine.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"

#include <new>

RadarBuilding::RadarBuilding() {
    ObjectTypeBits |= type_bits::kRadarBuilding;
}

RadarBuilding::RadarBuilding(const RadarBuilding& other) : Building(other) {
    // Set here too, because copying does not run the default constructor.
    ObjectTypeBits |= type_bits::kRadarBuilding;
}

namespace {

template <typename T>
GameThing* Make() {
    return new (std::nothrow) T();
}

} // namespace

void RegisterBuildingClasses() {
    SetClassMaker("Building", Make<Building>);
    SetClassMaker("HiveBld", Make<HiveBld>);
    SetClassMaker("AnimaPlant", Make<AnimaPlant>);
    SetClassMaker("StorageBldg", Make<StorageBldg>);
    SetClassMaker("Fence", Make<Fence>);
    SetClassMaker("RadarBuilding", Make<RadarBuilding>);
    SetClassMaker("GunTower", Make<GunTower>);
    SetClassMaker("Mine", Make<Mine>);
    // A shot maker installed before registration is kept.
    if (!GunTower::GetShotMaker())
        GunTower::SetShotMaker(GunTower::FireShot);
}
