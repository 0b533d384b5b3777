#include "app/console/ConsoleSupport.h"

#include "app/Application.h"
#include "app/console/Console.h"
#include "app/settings/Settings.h"
#include "common/renderer/Camera.h"
#include "foundation/ConsoleCommand.h"
#include "server/ServerFront.h"
#include "standins/ObjectDatabaseStandin.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"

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
ObjectDatabaseStandin* GetObjects() {
    return gApplication.mObjects;
}

int32_t FirstSelectedId() {
    const GameIntf* gameIntf = GetInterface();
    if (!gameIntf || gameIntf->mSelection.empty())
        return 0;
    return gameIntf->mSelection.front();
}

StandinObject* SelectedObject() {
    const int32_t id = FirstSelectedId();
    ObjectDatabaseStandin* objects = GetObjects();
    if (id == 0 || !objects)
        return nullptr;
    return objects->FindObject(id);
}

StandinObject* SelectedObjectOfClass(uint32_t classBits) {
    StandinObject* object = SelectedObject();
    return object && (object->classBits & classBits) == classBits ? object : nullptr;
}

bool PickGroundPoint(Vector3& point) {
    const Camera* camera = gApplication.mMainCamera;
    TerrainEngine* terrain = GetTerrain();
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
