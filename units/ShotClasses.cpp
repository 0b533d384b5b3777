/*
 * Connects class names with functions that build the matching shots, and hands those pairs to the
 * object factory or withdraws them. One table drives both directions, so a kind added there is
 * registered and unregistered together.
 */
#include "units/ShotClasses.h"

#include "units/EnergyBall.h"
#include "units/ShotBeams.h"
#include "units/ShotKinds.h"
#include "world/ObjectFactory.h"

#include <new>

namespace {

template <typename T>
GameThing* Make() {
    // A failed allocation yields null instead of an exception, so a maker can return null.
    return new (std::nothrow) T();
}

struct ShotClass {
    const char* name;
    CreateObjectFunction create;
};

constexpr ShotClass kShotClasses[] = {
    {"Fireball", Make<Fireball>},
    {"AcidBlob", Make<AcidBlob>},
    {"PlasmaBall", Make<PlasmaBall>},
    {"EnergyBall", Make<EnergyBall>},
    {"EnergySpiral", Make<EnergySpiral>},
    {"PlasmaSpiral", Make<PlasmaSpiral>},
    {"Missile", Make<Missile>},
    {"LaserBolt", Make<LaserBolt>},
    {"Lightning", Make<Lightning>},
    {"Lightning2", Make<Lightning2>},
    {"Vulcan", Make<Vulcan>},
    {"SuckRay", Make<SuckRay>},
    {"EnergyBeam", Make<EnergyBeam>},
};

} // namespace

void RegisterShotClasses() {
    for (const ShotClass& shot : kShotClasses)
        SetClassMaker(shot.name, shot.create);
}

void UnregisterShotClasses() {
    for (const ShotClass& shot : kShotClasses)
        SetClassMaker(shot.name, nullptr);
}
