/*
 * Translates between the numbers a script stores and the words its text uses, in both directions.
 * Types, event kinds and actions each have a table in which an entry's position is its number.
 * Going from word to number, they share one linear search that gives -1 for an unknown word; going
 * from number to word, the range is checked first and a number outside it gives null. Item kinds
 * have no table here and are searched through script_item::NameOf. The tables are constant, so
 * calls may come in any order.
 */
#include "tools/scriptasm/ScriptNames.h"

#include "server/ScriptItems.h"

#include <iterator>

namespace scriptasm {
namespace {

// Types count from 1; the null at 0 keeps position and number equal, and both lookup directions
// pass over it.
const char* const kTypes[] = {nullptr, "int", "float", "string"};

// Positions are the numbers written to the section, so inserting or reordering names changes what
// existing scripts mean. The lookups take their range from the array's size.
const char* const kEventKinds[] = {"Start",     "Period",  "Timer", "Added",
                                   "Collision", "Damaged", "Death", "Built"};

const char* const kActions[] = {"Spawn",
                                "WinGame",
                                "LoseGame",
                                "StartTimer",
                                "StopTimer",
                                "Exists",
                                "Remove",
                                "Announce",
                                "Nothing",
                                "Produce",
                                "StopBuilding",
                                "Attack",
                                "AcquireRune",
                                "BuildAt",
                                "GuardPlace",
                                "GuardObject",
                                "Heal",
                                "MoveTo",
                                "Patrol",
                                "Scatter",
                                "AbortTask",
                                "AnimaFirst",
                                "AnimaSecond",
                                "AnimaThird",
                                "NameOf",
                                "OwnerOf",
                                "XOf",
                                "YOf",
                                "CountEnemiesIn",
                                "CountOwnIn",
                                "Concat",
                                "IntToText",
                                "FloatToText",
                                "Localize",
                                "SetOwner",
                                "UpgradeHive",
                                "Ally",
                                "MakeHostile",
                                "AllyFully",
                                "Unally",
                                "AddObjective",
                                "RemoveObjective",
                                "DrawsFromFountain",
                                "ObjectCount",
                                "IntToFloat",
                                "FloatToInt",
                                "MakeInvulnerable",
                                "Cloak"};
// ActionName checks its argument against kCount but indexes this table, so the two sizes must
// agree.
static_assert(std::size(kActions) == script_action::kCount);

// Exact, case-sensitive match; the null test comes first because comparing a std::string with a
// null pointer is undefined.
std::int32_t Find(const char* const* names, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (names[i] && name == names[i])
            return i;
    return -1;
}

} // namespace

std::int32_t TypeByName(const std::string& name) {
    return Find(kTypes, int(std::size(kTypes)), name);
}

const char* TypeName(std::int32_t type) {
    return type >= 1 && type < std::int32_t(std::size(kTypes)) ? kTypes[type] : nullptr;
}

std::int32_t EventKindByName(const std::string& name) {
    return Find(kEventKinds, int(std::size(kEventKinds)), name);
}

const char* EventKindName(std::int32_t kind) {
    return kind >= 0 && kind < std::int32_t(std::size(kEventKinds)) ? kEventKinds[kind] : nullptr;
}

std::int32_t ActionByName(const std::string& name) {
    return Find(kActions, int(std::size(kActions)), name);
}

const char* ActionName(std::int32_t action) {
    return action >= 0 && action < script_action::kCount ? kActions[action] : nullptr;
}

// Needs NameOf to give a non-null name for every kind from 1 to kLastKind, since each is compared
// directly with the string.
std::int32_t ItemKindByName(const std::string& name) {
    for (std::uint32_t kind = 1; kind <= script_item::kLastKind; ++kind)
        if (name == script_item::NameOf(kind))
            return std::int32_t(kind);
    return -1;
}

} // namespace scriptasm
