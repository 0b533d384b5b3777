// What a destroyed unit leaves: its remains crystal is worth its experience value.

#include "units/Building.h"
#include "units/Creature.h"
#include "units/UnitWorldGame.h"
#include "world/ObjectTypeBits.h"

bool UnitWorldGame::GetRemainsValue(const VObject& object, float& value) const {
    if (object.ObjectTypeBits & type_bits::kCreature) {
        value = static_cast<const Creature&>(object).GetExperienceValue();
        return true;
    }
    if (object.ObjectTypeBits & type_bits::kBuilding) {
        value = static_cast<const Building&>(object).GetExperienceValue();
        return true;
    }
    return false;
}
