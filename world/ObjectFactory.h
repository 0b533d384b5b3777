#pragma once
// Every game object is made by its class name: the class of a template or instance record in a
// scenario, or the class the game server spawns. One fixed table maps each name to a function
// making a default-constructed object of that class.

#include <cstdint>

class GameThing;

using CreateObjectFunction = GameThing* (*)();

struct FactoryEntry {
    CreateObjectFunction create; // null only for the terminator
    const char* name;
};

// The number of entries before "TERMINATOR" (60).
int32_t GetClassCount();
// The class name of an entry; null outside 0 .. count - 1.
const char* GetClassName(int32_t index);
// A new object of the entry's class; null outside 0 .. count - 1.
GameThing* CreateObject(int32_t index);
// A new object of the first class whose name equals `name` without regard to ASCII case; null
// for a null or unknown name. The caller owns the object.
GameThing* CreateObjectByName(const char* name);
// The table index of that class, or -1.
int32_t FindClassIndex(const char* name);
// Lets a library above the world make one of the table's classes (the viewpoint lives in the
// interface): from now on the class is made by `create`; null gives the table's maker back.
// False for an unknown name.
bool SetClassMaker(const char* name, CreateObjectFunction create);
