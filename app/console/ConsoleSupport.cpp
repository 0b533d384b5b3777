/*
 * Gives the command handlers one narrow way to the application's subsystems, the selection and the
 * pointer. The getters read gApplication anew on each call, so a handler has to test the pointer
 * it gets before using it. Selection lookups form a chain: first id, then live object, then class
 * test, with null passed along at each step. Ground picking joins the main camera, the pointer and
 * the terrain engine.
 */
#include "app/console/ConsoleSupport.h"

#include "app/Application.h"
#include "app/console/Console.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "foundation/ConsoleCommand.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"

namespace console {

bool NextFloat(float& value) {
    return NextConsoleFloat(value);
}

bool NextInt(int32_t& value) {
    return NextConsoleInt(value);
}

bool RefusedWhenNetworked() {
    return ConsoleRefusesSharedChange();
}

Settings* GetSettings() {
    return gApplication.mSettings;
}
Spectre* GetViewpoint() {
    return gApplication.mLocalSpectre;
}
TerrainEngine* GetTerrain() {
    return gApplication.mTerrain;
}
GameIntf* GetInterface() {
    return gApplication.mGameIntf;
}
ObjectDatabase* GetObjects() {
    return gApplication.mObjects;
}

int32_t FirstSelectedId() {
    const GameIntf* gameIntf = GetInterface();
    if (!gameIntf || gameIntf->mSelection.empty())
        return 0;
    return gameIntf->mSelection.front();
}

RealServer* GetHostServer() {
    // GetServer is asked only when IsServer holds, and the cast turns a server of another type
    // into null.
    return IsServer() ? dynamic_cast<RealServer*>(GetServer()) : nullptr;
}

GameThing* FindLiveObject(int32_t id) {
    ObjectDatabase* objects = GetObjects();
    // Id 0 is what FirstSelectedId returns for an empty selection, so it is never looked up.
    GameThing* object = objects && id != 0 ? objects->Find(id) : nullptr;
    return object && object->s.mbActive ? object : nullptr;
}

GameThing* SelectedObject() {
    return FindLiveObject(FirstSelectedId());
}

GameThing* SelectedObjectOfClass(uint32_t classBits) {
    GameThing* object = SelectedObject();
    // All requested bits must be present: for classBits 6 an object with bits 4 fails and one with
    // bits 7 passes.
    return object && (object->ObjectTypeBits & classBits) == classBits ? object : nullptr;
}

bool PickGroundPoint(Vector3& point) {
    const Camera* camera = gApplication.mMainCamera;
    TerrainEngine* terrain = GetTerrain();
    // Each of these is used by the ray or the pick below, so one that is absent means no hit.
    if (!camera || !camera->mViewport || !terrain || !gApplication.mInput)
        return false;
    Vector3 direction;
    gRenderer.GetPickRay(direction, *camera->mViewport, gApplication.mInput->GetPointerX(),
                         gApplication.mInput->GetPointerY());
    // The view is drawn from the viewpoint's eye; the camera object keeps no position of its own.
    const Vector3 eye =
        gApplication.mLocalSpectre ? gApplication.mLocalSpectre->s.mPosition : camera->mPosition;
    return terrain->PickFrom(eye, direction, point);
}

void MarkCustomDetail(Settings& settings) {
    settings.DetailLevel = -1;
}

} // namespace console
