// Reads the game's scenario and keeps what the world needs from it while the game runs.

#include "app/GameScenario.h"

#include "app/settings/Settings.h"
#include "common/renderer/Renderer.h"
#include "terrain/TerrainEngine.h"
#include "world/EffectTextures.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

namespace {

constexpr float kFogNear = 900.0f;
constexpr float kFogFar = 1500.0f;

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
    mGame.mViewpoint = &mEye;
    // Objects find the ground and the game while they are read: install both first.
    SetWorldGround(&mContext.ground);
    SetWorldGame(&mGame);
}

GameScenario::~GameScenario() {
    SetWorldGame(nullptr);
    SetWorldGround(nullptr);
    mObjects.SetTerrain(nullptr);
}

bool GameScenario::Read(const char* name, TerrainEngine*& terrain, bool readLayers) {
    // The terrain's textures load as 16-bit surfaces the software rasteriser samples.
    if (!gRenderer.SetTextureFormat(2))
        gRenderer.SetTextureFormat(3);
    std::unique_ptr<TerrainEngine> read;
    if (!ReadScenarioFile(name, &mObjects, read, &mScript, readLayers, true, mContext))
        return false;
    // The engine's own fog distances hide everything beyond a few hundred units, nearer than
    // the viewpoint stands above the ground: see as far as the demo terrain is laid out for.
    read->mFogNear = kFogNear;
    read->mFogFar = kFogFar;
    delete terrain;
    terrain = read.release();
    return true;
}
