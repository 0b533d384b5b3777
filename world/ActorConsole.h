#pragma once
// The console commands that order the selected actor to the ground point under the pointer:
// "DriveTo" (stop there, halting to turn), "DriveThru" (pass through it along the line from the
// actor) and "LookAt" (turn on the spot to face it). The shell knows the selection and the
// pointer; it hands both in with the database the actors live in.

#include "common/math/Vector3.h"

#include <cstdint>

class ObjectDatabase;

struct ActorConsoleLinks {
    ObjectDatabase* (*objects)() = nullptr;
    int32_t (*selectedId)() = nullptr;                 // 0: nothing selected
    bool (*pickGroundPoint)(Vector3& point) = nullptr; // false: the pointer is off the ground
};

void HandInActorConsoleCommands(const ActorConsoleLinks& links);
void TakeBackActorConsoleCommands();
