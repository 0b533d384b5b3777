// Console commands that make, remove, order and tune game objects.
#include "app/Application.h"
#include "app/StringTable.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"
#include "ui/GameIntf.h"
#include "units/Creature.h"
#include "world/Fountain.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <string>

namespace console {

namespace {

constexpr size_t kDisplayNameLength = 15;

// Spawns at the ground point picked under the pointer, and fails without spawning when there is
// none. The result also turns false when SpawnForArmy returns null.
bool SpawnAtPointer(int32_t army, const char* className) {
    Vector3 point;
    if (!PickGroundPoint(point))
        return false;
    return SpawnForArmy(army, String(className), &point, true) != nullptr;
}

// Reads one number and sets it on the selected object of that class.
template <typename Object, typename Apply>
bool TuneSelected(uint32_t classBits, Apply apply) {
    // A dynamic_cast of null gives null, so an empty selection and an object of the wrong class
    // both end in the test below. The number is read last, once the other conditions hold.
    auto* object = dynamic_cast<Object*>(SelectedObjectOfClass(classBits));
    float value = 0.0f;
    if (RefusedWhenNetworked() || !object || !NextFloat(value))
        return false;
    apply(*object, value);
    return true;
}

// Chat goes out through the hosted game; without one it shows nowhere.
void SendChat(const char* text) {
    if (RealServer* host = GetHostServer())
        host->SendChatText(text);
}

// Ties the flags that are handed to the global SetAlliance to the string key used to announce the
// change in chat.
struct AllianceKind {
    uint32_t flags;
    const char* key;
};
// The command's third number indexes this table, so the order matters. From the second entry on,
// each kind keeps the bits of the one before and adds one: 2, then 2 + 4 = 6, then 2 + 4 + 8 = 14.
constexpr AllianceKind kAllianceKinds[] = {{1, "CoopNoAlliance"},
                                           {2, "CoopNonAggression"},
                                           {6, "CoopSharedVision"},
                                           {14, "CoopCanControl"}};

// Army 0, which Boom and Pemmick spawn for, is outside this range and cannot take part in an
// alliance.
bool IsArmy(int32_t army) {
    return army >= 1 && army <= 4;
}

} // namespace

// Takes the class name first and the army number second.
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
    ObjectDatabase* objects = GetObjects();
    if (RefusedWhenNetworked())
        return false;
    // Walks a copy of the selection, because removing an object may change the selection itself.
    // Each id is looked up again just before its removal, as an earlier one may have taken it
    // away. An empty selection still counts as success.
    if (gameIntf && objects)
        for (int32_t id : std::vector<int32_t>(gameIntf->mSelection))
            if (FindLiveObject(id))
                RemoveObject(GetLocalPlayer(), id);
    return true;
}

bool PlayAnimation() {
    GameThing* object = SelectedObject();
    int32_t animation = 0;
    if (RefusedWhenNetworked() || !object || !NextInt(animation))
        return false;
    const uint8_t noFlags = 0;
    // The message carries the addresses of two locals, which are valid only until this function
    // returns.
    SendMessageToObject(object, MsgPlayAnimation, reinterpret_cast<intptr_t>(&animation),
                        reinterpret_cast<intptr_t>(&noFlags));
    return true;
}

// Not refused in a networked game: it flips a display switch in the local interface and touches no
// game object.
bool CollBox() {
    GameIntf* gameIntf = GetInterface();
    if (!gameIntf)
        return false;
    Toggle(gameIntf->mShowCollisionBoxes);
    return true;
}

bool WhatIsThat() {
    const GameThing* object = SelectedObject();
    if (RefusedWhenNetworked() || !object)
        return false;
    SendChat(GetString(object->mName.GetText()));
    return true;
}

bool ChangeOwnership() {
    int32_t player = 0;
    if (RefusedWhenNetworked() || !NextInt(player))
        return false;
    ChangeObjectOwner(FirstSelectedId(), player);
    return true;
}

// Takes two armies and a kind from 0 to 3, and works for the host of a game of kind 1. For
// example, 1 3 2 gives armies 1 and 3 the flags 6 and announces "CoopSharedVision". The call needs
// its leading :: because this handler hides the global function of the same name.
bool SetAlliance() {
    int32_t a = 0, b = 0, kind = 0;
    if (!NextInt(a) || !NextInt(b) || !NextInt(kind))
        return false;
    if (gApplication.mSetup.gameKind != 1 || !gApplication.mSetup.host)
        return false;
    if (!IsArmy(a) || !IsArmy(b) || kind < 0 || kind > 3)
        return false;
    ::SetAlliance(a, b, kAllianceKinds[kind].flags);
    SendChat(GetString(kAllianceKinds[kind].key, a, b));
    return true;
}

// The number is the player whose drawers are counted at the selected fountain; the answer goes to
// chat, for example "this fountain has 3 for team 2".
bool SuckerCount() {
    const auto* fountain =
        dynamic_cast<const Fountain*>(SelectedObjectOfClass(type_bits::kFountain));
    int32_t team = 0;
    if (RefusedWhenNetworked() || !fountain || !NextInt(team))
        return false;
    const std::string text = "this fountain has " +
                             std::to_string(fountain->CountDrawersOfPlayer(team)) + " for team " +
                             std::to_string(team);
    SendChat(text.c_str());
    return true;
}

bool ArmorOfGod() {
    return TuneSelected<VObject>(type_bits::kVObject, [](VObject& object, float seconds) {
        object.SetInvulnerableTime(seconds);
    });
}

bool Spooky() {
    return TuneSelected<VObject>(
        type_bits::kVObject, [](VObject& object, float seconds) { object.SetSpookyTime(seconds); });
}

bool DoSpecial() {
    return TuneSelected<Creature>(
        type_bits::kCreature, [](Creature& creature, float value) { creature.mSpecial = value; });
}

bool Name() {
    GameIntf* gameIntf = GetInterface();
    ObjectDatabase* objects = GetObjects();
    const char* text = NextConsoleWord();
    if (!gameIntf || !objects || !text)
        return false;
    // Cuts by bytes: a word of 20 letters keeps its first 15.
    const std::string name = std::string(text).substr(0, kDisplayNameLength);
    // Selected ids that are dead or do not belong to a VObject are skipped, and the command
    // succeeds even if no object took the name.
    for (int32_t id : gameIntf->mSelection)
        if (auto* object = dynamic_cast<VObject*>(FindLiveObject(id));
            object && (object->ObjectTypeBits & type_bits::kVObject))
            object->SetDisplayName(String(name.c_str()));
    return true;
}

} // namespace console
