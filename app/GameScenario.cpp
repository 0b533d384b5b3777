// Reads the game's scenario and keeps what the world needs from it while the game runs.

#include "app/GameScenario.h"

#include "ai/MoveToObject.h"
#include "ai/Task.h"
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "common/renderer/Renderer.h"
#include "server/ScenarioScript.h"
#include "server/ServerScriptGame.h"
#include "terrain/Atlas.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "world/DeadReckoning.h"
#include "world/EffectTextures.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

namespace {

// Where the fog begins, as a share of the distance at which it hides the terrain completely.
constexpr float kFogStartShare = 0.55f;

// How the visible objects load and draw, from the player's settings.
void ApplyVisualSettings(const Settings& settings, bool lowResolution) {
    ObjectVisualSettings& visuals = GetObjectVisualSettings();
    visuals.modelPath = settings.ModelPath;
    visuals.lowResPath = settings.LowRes;
    visuals.hiResPath = settings.HiRes;
    visuals.lowResMode = lowResolution;
    visuals.modelLod = settings.ModelLOD;
    visuals.shadowsOn = settings.ModelShadowsOn != 0;
    visuals.alphaTextures = UseAlphaTextures(settings.UseAlpha);
}

} // namespace

GameScenario::GameScenario(ObjectDatabase& objects, const Settings& settings,
                           const ScenarioReadOptions& options)
    : mObjects(objects), mGame(&objects) {
    mContext.scenarioFolder = options.campaign ? settings.CampaignPath : settings.ScenarioPath;
    mContext.terrainFolder = settings.TerrainPath;
    mContext.victorySetting = options.victory;
    mContext.gameKind = options.gameKind;
    ApplyVisualSettings(settings, options.lowResolution);
    SetDeadReckonLevel(settings.DeadReckon);
    mGame.mViewpoint = &mEye;
    // The units' task timers run on game time, which a saved game carries.
    SetTaskClock([] { return gApplication.mGameTime; });
    // Objects find the ground and the game while they are read: install both first.
    SetWorldGround(&mContext.ground);
    SetWorldGame(&mGame);
}

ScenarioScript* GameScenario::GetScript() const {
    return dynamic_cast<ScenarioScript*>(mScript.get());
}

void GameScenario::AttachScript(RealServer& server) {
    ScenarioScript* script = GetScript();
    if (!script)
        return;
    mScriptGame = std::make_unique<ServerScriptGame>(server);
    script->Attach(mScriptGame.get());
}

GameScenario::~GameScenario() {
    SetTaskClock(nullptr);
    SetWorldGame(nullptr);
    SetWorldGround(nullptr);
    mObjects.SetTerrain(nullptr);
}

void FitTerrainFogToFarPlane(TerrainEngine& terrain) {
    terrain.mFogFar = gRenderer.mFarPlane;
    terrain.mFogNear = gRenderer.mFarPlane * kFogStartShare;
}

bool GameScenario::Read(const char* name, TerrainEngine*& terrain, bool readLayers) {
    // The terrain's textures load as 16-bit surfaces the software rasteriser samples.
    if (!gRenderer.SetTextureFormat(2))
        gRenderer.SetTextureFormat(3);
    std::unique_ptr<TerrainEngine> read;
    if (!ReadScenarioFile(name, &mObjects, read, &mScript, readLayers, true, mContext))
        return false;
    // The engine's own fog distances hide everything beyond a few hundred units, nearer than
    // the viewpoint stands above the ground. See as far as the camera does, with the fog
    // complete where the view ends, so that the terrain thins into the sky instead of ending
    // in an edge against it.
    FitTerrainFogToFarPlane(*read);
    // Units chasing a target on the map's low ground route to it by the path search more often.
    const Atlas* atlas = read->GetAtlas();
    const QuadrantFile* file = atlas ? atlas->GetFile() : nullptr;
    MoveToObject::SetObstacleHeightValue(file ? file->GetReservedValue() : 0.0f);
    delete terrain;
    terrain = read.release();
    return true;
}

bool GameScenario::ShellWorldGame::IsSelected(const GameThing& object) const {
    return gGameIntf && gGameIntf->IsSelected(object.s.mId);
}

void GameScenario::ShellWorldGame::OnObjectDamaged(VObject& object) {
    if (gGameIntf)
        gGameIntf->OnObjectDamaged(object.s.mId);
}
