#pragma once
// Pieces the scenery classes share: sound specs from records and state buffers, and making an
// effect object from the scenario's effect templates.

#include "common/math/Vector3.h"

#include <cstdint>
#include <iosfwd>

class Buffer;
class GameThing;
class String;

// A 32-byte sound spec field, registered with the sound service; an empty one is no sound (0).
// False on a short read.
bool ReadSoundSpec(std::istream& file, uint16_t& id);
// A sound name of a state buffer, registered again; an empty one is no sound.
void ReadSoundName(Buffer& buffer, uint16_t& id);
// The live object of the id in the current world; null for id 0, a gone object or no world.
GameThing* FindWorldObject(uint32_t id);
// The template of the name; null when the name is empty, or (with a log line naming the user)
// when the scenario has no such template.
const GameThing* FindNamedTemplate(const String& name, const char* user);
// A copy of the named effect template at the position, added to the world; null (and nothing
// made) when the scenario has no such effect template.
GameThing* SpawnEffect(const char* templateName, const Vector3& position);
// Removes the attached effect of the id, if it is still there, and clears the id.
void RemoveWorldEffect(uint32_t& id);
