#pragma once
// What every console handler shares: its arguments, the networked refusal, the selected object,
// the ground point under the pointer and the scene bracket around renderer changes.

#include "common/math/Vector3.h"

#include <cstdint>

class Settings;
class Spectre;
class TerrainEngine;
class GameIntf;
class GameThing;
class ObjectDatabase;
class RealServer;

namespace console {

inline constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// False, with the output untouched, when the line has no further word.
bool NextFloat(float& value);
// Decimal integer; out-of-range numbers saturate instead of wrapping.
bool NextInt(int32_t& value);

// Commands that would let one machine change a shared game are refused while a network
// connection is up.
bool RefusedWhenNetworked();

// Null when the subsystem is not up.
Settings* GetSettings();
Spectre* GetViewpoint();
TerrainEngine* GetTerrain();
GameIntf* GetInterface();
ObjectDatabase* GetObjects();

// The first id of the selection, or 0 when nothing is selected.
int32_t FirstSelectedId();
// The game's server when this machine hosts it; null otherwise.
RealServer* GetHostServer();

// The first selected object while the database still knows it as a live object; else null.
GameThing* SelectedObject();
// The selected object when it has all of these class bits; else null.
GameThing* SelectedObjectOfClass(uint32_t classBits);
// The live object of the world with the id; null for an id no live object has.
GameThing* FindLiveObject(int32_t id);

// The ground point under the pointer, through the main camera; false when nothing is hit.
bool PickGroundPoint(Vector3& point);

// Runs a renderer change inside a scene when a device is up, directly otherwise.
template <typename Change>
void InScene(Change change);

template <typename Flag>
void Toggle(Flag& flag) {
    flag = flag ? 0 : 1;
}

// A detail switch changed by hand: the options screen shows custom detail.
void MarkCustomDetail(Settings& settings);

} // namespace console

#include "common/renderer/Renderer.h"

template <typename Change>
void console::InScene(Change change) {
    const bool inScene = gRenderer.BeginScene();
    change();
    if (inScene)
        gRenderer.EndScene();
}
