#pragma once
// The ".kav" form of a scenario: version 9, the environment, the terrain with its texture
// records and map, the templates, the script section and the layers of instances, whose y
// values the file holds mirrored by the world's extent.

#include "tools/kavtool/KavScenario.h"

#include <string>

namespace kavtool {

constexpr std::uint32_t kKavVersion = 9;

ByteVector WriteKav(const Scenario& scenario);
// False with a message naming the section and byte offset when the file cannot be taken.
bool ReadKav(const ByteVector& file, Scenario& out, std::string& error);

} // namespace kavtool
