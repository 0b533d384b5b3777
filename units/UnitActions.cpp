/*
 * Carries out unit actions either through the game server's functions or directly on the world
 * game. Messages and spawning choose the path by GetServer() on each call, so callers need not
 * know which applies. Removal goes through the server front on both paths, and look-up by id reads
 * the world's database on both.
 */
#include "units/UnitActions.h"

#include "server/ServerFront.h"
#include "world/CollisionShapes.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

void SendUnitMessage(GameThing* object, int message, intptr_t arg1, intptr_t arg2) {
    if (!object)
        return;
    if (GetServer())
        SendMessageToObject(object, message, arg1, arg2);
    else
        GetWorldGame().SendMessageToObject(object, message, arg1, arg2);
}

void SendUnitMessageInRadius(const Vector3& centre, float radius, int message, intptr_t arg1,
                             intptr_t arg2) {
    if (GetServer()) {
        SendToObjectsInRadiusEverywhere(centre, radius, message, arg1, arg2);
        return;
    }
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return;
    const ObjectList& all = objects->GetAllObjects();
    GameThing* next = nullptr;
    for (GameThing* object = all.GetHead(); object; object = next) {
        // The next object is fetched before the message goes out, since its handler may take this
        // object off the list.
        next = all.GetNext(object);
        if (SpheresOverlap(object->s.mPosition, object->GetCollisionRadius(), centre, radius))
            GetWorldGame().SendMessageToObject(object, message, arg1, arg2);
    }
}

GameThing* SpawnUnitObject(int32_t army, const GameThing& templateObject, const Vector3& at) {
    if (GetServer())
        return SpawnObjectForArmy(army, &templateObject, &at, true);
    WorldGame& game = GetWorldGame();
    GameThing* object = game.SpawnObjectForArmy(templateObject, army, at);
    // Only an object that was really made is announced; a failed spawn returns null without a
    // broadcast.
    if (object)
        game.BroadcastObjectCreated(*object);
    return object;
}

void RemoveUnitObject(const GameThing& object) {
    WorldServerFront& front = GetServerFront();
    front.RemoveObject(front.GetLocalPlayer(), object.s.mId);
}

GameThing* FindUnitObject(int32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // Id 0 stands for no object, so it gives null without a search, as does a missing database.
    return objects && id != 0 ? objects->Find(id) : nullptr;
}
