/*
 * Runs each command through one shared template, which asks whether a shared change is refused,
 * finds the selected actor, picks the ground point and only then gives the order. Selection and
 * point are asked for afresh at each command. Without links the handlers return false.
 */
#include "world/ActorConsole.h"

#include "foundation/ConsoleCommand.h"
#include "world/Actor.h"
#include "world/ObjectDatabase.h"

namespace {

ActorConsoleLinks gLinks;

Actor* SelectedActor() {
    if (!gLinks.objects || !gLinks.selectedId)
        return nullptr;
    ObjectDatabase* objects = gLinks.objects();
    const int32_t id = gLinks.selectedId();
    if (!objects || id == 0)
        return nullptr;
    // A selected object that is not an Actor gives null too, so the command is refused.
    return dynamic_cast<Actor*>(objects->Find(id));
}

template <typename Order>
bool OrderSelectedActor(Order order) {
    if (ConsoleRefusesSharedChange())
        return false;
    Actor* actor = SelectedActor();
    Vector3 point;
    // The pointer is asked last, once there is an actor to order.
    if (!actor || !gLinks.pickGroundPoint || !gLinks.pickGroundPoint(point))
        return false;
    order(*actor, point);
    return true;
}

bool DriveTo() {
    return OrderSelectedActor(
        [](Actor& actor, const Vector3& point) { actor.DriveTo(point, true); });
}

bool DriveThru() {
    return OrderSelectedActor([](Actor& actor, const Vector3& point) {
        // Not normalized here: from (10, 20) to (40, 60) the direction is (30, 40).
        actor.DriveToFacing(point,
                            Vector2(point.x - actor.s.mPosition.x, point.y - actor.s.mPosition.y));
    });
}

bool LookAt() {
    return OrderSelectedActor(
        [](Actor& actor, const Vector3& point) { actor.DriveThrough(point, 0.0f); });
}

struct Command {
    const char* name;
    ConsoleHandler handler;
};

constexpr Command kCommands[] = {
    {"DriveTo", DriveTo}, {"DriveThru", DriveThru}, {"LookAt", LookAt}};

} // namespace

void HandInActorConsoleCommands(const ActorConsoleLinks& links) {
    gLinks = links;
    for (const Command& command : kCommands)
        SetConsoleHandler(command.name, command.handler);
}

void TakeBackActorConsoleCommands() {
    // With the links emptied, SelectedActor finds nobody.
    gLinks = {};
    for (const Command& command : kCommands)
        SetConsoleHandler(command.name, nullptr);
}
