#pragma once
// What units do to the world around them: message an object, hit everything in a circle, spawn
// a copy of a template for an army, take an object out of the game. With a game server these go
// through its front, so that a networked game hears of them; without one (tools, tests, a
// headless fight) they act on the world's own object database.

#include <cstdint>

class GameThing;
struct Vector3;

void SendUnitMessage(GameThing* object, int message, intptr_t arg1, intptr_t arg2);
// Every object whose sphere overlaps the circle's gets the message.
void SendUnitMessageInRadius(const Vector3& centre, float radius, int message, intptr_t arg1,
                             intptr_t arg2);
// A copy of the template for the army at the point, announced to the other machines; null
// when it cannot be made.
GameThing* SpawnUnitObject(int32_t army, const GameThing& templateObject, const Vector3& at);
void RemoveUnitObject(const GameThing& object);
// The object of the id in the world's database, null when it is gone.
GameThing* FindUnitObject(int32_t id);
