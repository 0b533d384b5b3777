/*
 * Ties the class names of the special effects to functions that create them, through one table.
 * Registering walks the table and hands each maker to the object factory; unregistering walks the
 * same table, so a new entry is covered by both.
 */
#include "units/EffectClasses.h"

#include "units/EnergyBall.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/Halo.h"
#include "units/ShotBeams.h"
#include "units/ShotKinds.h"
#include "units/Sprays.h"
#include "units/Zots.h"
#include "world/ObjectFactory.h"

#include <new>

namespace {

// One maker per type, all with the same signature so they fit the table; it returns null when
// memory runs out.
template <typename T>
GameThing* Make() {
    return new (std::nothrow) T();
}

struct EffectClass {
    const char* name;
    CreateObjectFunction create;
};

constexpr EffectClass kEffectClasses[] = {
    {"SpecialFx", Make<SpecialFx>},
    {"Explosion1", Make<Explosion1>},
    {"AcidExplosion", Make<AcidExplosion>},
    {"EnergyBallExplosion", Make<EnergyBallExplosion>},
    {"Lightning2Explosion", Make<Lightning2Explosion>},
    {"FountainSpray", Make<FountainSpray>},
    {"AnimaBurst", Make<AnimaBurst>},
    {"Debris", Make<Debris>},
    {"BloodyBits", Make<BloodyBits>},
    {"Gibs", Make<Gibs>},
    {"Halo", Make<Halo>},
    {"Zots", Make<Zots>},
};

} // namespace

void RegisterEffectClasses() {
    for (const EffectClass& effect : kEffectClasses)
        SetClassMaker(effect.name, effect.create);
}

void UnregisterEffectClasses() {
    // A null maker takes the registered one away again.
    for (const EffectClass& effect : kEffectClasses)
        SetClassMaker(effect.name, nullptr);
}
