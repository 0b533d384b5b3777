// Console commands that make, remove, order and tune game objects.
#include "app/Application.h"
#include "app/StringTable.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "server/ServerFront.h"
#include "standins/GameIntfStandin.h"
#include "standins/GameServerOrdersStandin.h"
#include "standins/ObjectDatabaseStandin.h"

#include <string>

namespace console {

namespace {

constexpr uint32_t kActor = 0x2;
constexpr uint32_t kCreature = 0x1000;
constexpr uint32_t kFountain = 0x8000;
constexpr uint32_t kVObject = 0x40000000;
constexpr size_t kDisplayNameLength = 15;
constexpr int32_t kPlayAnimationMessage = 100;

bool SpawnAtPointer(int32_t army, const char* className) {
    Vector3 point;
    if (!PickGroundPoint(point))
        return false;
    return SpawnForArmy(army, className, point, 1) != 0;
}

// An order to the selected actor at the ground point under the pointer.
template <typename Order>
bool OrderSelectedActor(Order order) {
    StandinObject* actor = SelectedObjectOfClass(kActor);
    Vector3 point;
    if (RefusedWhenNetworked() || !actor || !PickGroundPoint(point))
        return false;
    order(*actor, point);
    return true;
}

// Reads one number and sets it on the selected object of that class.
template <typename Apply>
bool TuneSelected(uint32_t classBits, Apply apply) {
    StandinObject* object = SelectedObjectOfClass(classBits);
    float value = 0.0f;
    if (RefusedWhenNetworked() || !object || !NextFloat(value))
        return false;
    apply(*object, value);
    return true;
}

struct AllianceKind {
    uint32_t flags;
    const char* key;
};
constexpr AllianceKind kAllianceKinds[] = {{1, "CoopNoAlliance"},
                                           {2, "CoopNonAggression"},
                                           {6, "CoopSharedVision"},
                                           {14, "CoopCanControl"}};

bool IsArmy(int32_t army) {
    return army >= 1 && army <= 4;
}

} // namespace

bool Spawn() {
    const char* className = NextConsoleWord();
    int32_t army = 0;
    if (RefusedWhenNetworked() || !className || !NextInt(army))
        return false;
    return SpawnAtPointer(army, className);
}

bool Boom() {
    return !RefusedWhenNetworked() && SpawnAtPointer(0, "Explosion1");
}

bool Pemmick() {
    return !RefusedWhenNetworked() && SpawnAtPointer(0, "Pemmick");
}

bool Kill() {
    GameIntf* gameIntf = GetInterface();
    ObjectDatabaseStandin* objects = GetObjects();
    if (RefusedWhenNetworked())
        return false;
    if (gameIntf && objects)
        for (int32_t id : std::vector<int32_t>(gameIntf->mSelection))
            if (objects->FindObject(id))
                RemoveObject(GetLocalPlayer(), id);
    return true;
}

bool DriveTo() {
    return OrderSelectedActor(
        [](StandinObject& actor, const Vector3& point) { actor.DriveTo(point, 1); });
}

bool DriveThru() {
    return OrderSelectedActor([](StandinObject& actor, const Vector3& point) {
        actor.DriveToFacing(point,
                            Vector3(point.x - actor.position.x, point.y - actor.position.y, 0.0f));
    });
}

bool LookAt() {
    return OrderSelectedActor(
        [](StandinObject& actor, const Vector3& point) { actor.DriveThrough(point, 0); });
}

bool PlayAnimation() {
    const StandinObject* object = SelectedObject();
    int32_t animation = 0;
    if (RefusedWhenNetworked() || !object || !NextInt(animation))
        return false;
    const uint8_t noFlags = 0;
    SendMessageToObject(object->id, kPlayAnimationMessage, &animation, &noFlags);
    return true;
}

bool CollBox() {
    GameIntf* gameIntf = GetInterface();
    if (!gameIntf)
        return false;
    Toggle(gameIntf->mShowCollisionBoxes);
    return true;
}

bool WhatIsThat() {
    const StandinObject* object = SelectedObject();
    if (RefusedWhenNetworked() || !object)
        return false;
    SendChatText(GetString(object->name.c_str()));
    return true;
}

bool ChangeOwnership() {
    int32_t player = 0;
    if (RefusedWhenNetworked() || !NextInt(player))
        return false;
    ChangeObjectOwner(FirstSelectedId(), player);
    return true;
}

bool SetAlliance() {
    int32_t a = 0, b = 0, kind = 0;
    if (!NextInt(a) || !NextInt(b) || !NextInt(kind))
        return false;
    if (gApplication.mSetup.gameKind != 1 || !gApplication.mSetup.host)
        return false;
    if (!IsArmy(a) || !IsArmy(b) || kind < 0 || kind > 3)
        return false;
    ::SetAlliance(a, b, kAllianceKinds[kind].flags);
    SendChatText(GetString(kAllianceKinds[kind].key, a, b));
    return true;
}

bool SuckerCount() {
    const StandinObject* fountain = SelectedObjectOfClass(kFountain);
    int32_t team = 0;
    if (RefusedWhenNetworked() || !fountain || !NextInt(team))
        return false;
    int32_t count = 0;
    for (int32_t player : fountain->drawerPlayers)
        count += player == team ? 1 : 0;
    const std::string text =
        "this fountain has " + std::to_string(count) + " for team " + std::to_string(team);
    SendChatText(text.c_str());
    return true;
}

bool ArmorOfGod() {
    return TuneSelected(
        kVObject, [](StandinObject& object, float seconds) { object.invulnerableTime = seconds; });
}

bool Spooky() {
    return TuneSelected(kVObject,
                        [](StandinObject& object, float seconds) { object.spookyTime = seconds; });
}

bool DoSpecial() {
    return TuneSelected(kCreature,
                        [](StandinObject& object, float value) { object.special = value; });
}

bool Name() {
    GameIntf* gameIntf = GetInterface();
    ObjectDatabaseStandin* objects = GetObjects();
    const char* text = NextConsoleWord();
    if (!gameIntf || !objects || !text)
        return false;
    const std::string name = std::string(text).substr(0, kDisplayNameLength);
    for (int32_t id : gameIntf->mSelection)
        if (StandinObject* object = objects->FindObject(id);
            object && (object->classBits & kVObject))
            object->displayName = name;
    return true;
}

} // namespace console
