#pragma once
// The names the script text gives to types, event kinds and actions.

#include <cstdint>
#include <string>

namespace scriptasm {

// "int", "float", "string" for types 1..3; -1 / null otherwise.
std::int32_t TypeByName(const std::string& name);
const char* TypeName(std::int32_t type);
// "Start" .. "Built" for event kinds 0..7.
std::int32_t EventKindByName(const std::string& name);
const char* EventKindName(std::int32_t kind);
// Our name of each of the 48 actions.
std::int32_t ActionByName(const std::string& name);
const char* ActionName(std::int32_t action);
// An item kind 1..30 by its name; -1 otherwise.
std::int32_t ItemKindByName(const std::string& name);

} // namespace scriptasm
