/*
 * Answers the server's questions from gApplication and passes its requests on to the terrain, the
 * scenario script, the screens, the game interface and the network session. Pointers to parts that
 * may not exist yet are read again and tested on each call, and a missing part gives 0, false or
 * no action. The result text is the one thing the class itself stores. GetShellServerEnvironment
 * hands out a single shared instance.
 */
#include "app/ShellServerEnvironment.h"

#include "app/Application.h"
#include "app/GameScenario.h"
#include "app/StringTable.h"
#include "app/frontend/ScreenManager.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/NetworkGame.h"
#include "server/ScenarioScript.h"
#include "terrain/Atlas.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "world/ObjectDatabase.h"

namespace {

// Null without a terrain, without an atlas, or before the atlas is initialised. A result that is
// not null also proves that gApplication.mTerrain is set, which the height and water lookups rely
// on.
const Atlas* ReadyAtlas() {
    const TerrainEngine* terrain = gApplication.mTerrain;
    const Atlas* atlas = terrain ? terrain->GetAtlas() : nullptr;
    return atlas && atlas->IsInitialised() ? atlas : nullptr;
}

// The running scenario's script once the host has bound it.
ScenarioScript* AttachedScript() {
    // A script that exists but is not attached counts as none, so events sent to it in that state
    // are dropped, not kept for later.
    ScenarioScript* script = gApplication.mScenario ? gApplication.mScenario->GetScript() : nullptr;
    return script && script->IsAttached() ? script : nullptr;
}

} // namespace

bool ShellServerEnvironment::IsPaused() const {
    return gApplication.mPaused != 0;
}

int32_t ShellServerEnvironment::GetNumberOfArmies() const {
    return gApplication.mSetup.armies;
}

int32_t ShellServerEnvironment::GetGameClock() const {
    return int32_t(gApplication.mGameTime);
}

bool ShellServerEnvironment::IsNetworkGameOnGameScreen() const {
    constexpr int32_t kNetworkGameKind = 1;
    // The screen manager is tested before it is asked for the current screen; without one the
    // answer is false.
    return gApplication.mSetup.gameKind == kNetworkGameKind && gApplication.mScreens &&
           gApplication.mScreens->GetCurrentScreen() == ScreenManager::kNetworkGame;
}

// True as soon as the terrain object exists, which can be before its atlas is ready. Until then
// heights and the water level still read as 0.
bool ShellServerEnvironment::HasTerrain() const {
    return gApplication.mTerrain != nullptr;
}

// The day, night and sky move on. The terrain takes the view from the frame's drawing, which
// hands it the renderer's own view matrix: one view a frame, so its caches move once.
void ShellServerEnvironment::AdvanceTerrain(ServerViewpoint*, float elapsedSeconds) {
    gApplication.AdvanceTerrain(elapsedSeconds);
}

float ShellServerEnvironment::GetTerrainHeight(float x, float y) const {
    return ReadyAtlas() ? gApplication.mTerrain->GetHeight(x, y) : 0.0f;
}

float ShellServerEnvironment::GetWaterLevel() const {
    return ReadyAtlas() ? gApplication.mTerrain->GetWaterLevel() : 0.0f;
}

// The terrain's viewpoint bounds once a terrain is read; the default square before.
void ShellServerEnvironment::GetStartView(float bounds[4]) const {
    const Atlas* atlas = ReadyAtlas();
    if (!atlas) {
        // The qualified name picks the base class's version; a plain call would come back to this
        // method without end.
        ServerEnvironment::GetStartView(bounds);
        return;
    }
    // The order is minimum x, minimum y, maximum x, maximum y, so the caller must provide room for
    // four floats.
    bounds[0] = atlas->GetViewpointMinX();
    bounds[1] = atlas->GetViewpointMinY();
    bounds[2] = atlas->GetViewpointMaxX();
    bounds[3] = atlas->GetViewpointMaxY();
}

bool ShellServerEnvironment::GetObserverPoint(int32_t player, Vector3& position,
                                              float& heading) const {
    // Without an object database this returns false and leaves position and heading untouched.
    const ObjectDatabase* objects = gApplication.mObjects;
    return objects && objects->GetObserverPoint(player, position, heading);
}

void ShellServerEnvironment::ScriptProcess(float elapsedSeconds) {
    if (ScenarioScript* script = AttachedScript())
        script->Process(elapsedSeconds);
}

void ShellServerEnvironment::ScriptQueueEvent(int32_t rule, int32_t objectId, int32_t army,
                                              int32_t kind) {
    // The kind is the last parameter here but the second argument there: (5, 70, 2, 1) is passed
    // on as (5, 1, 70, 2). All four are plain integers here, so the compiler would not notice a
    // swap.
    if (ScenarioScript* script = AttachedScript())
        script->QueueEvent(rule, kind, objectId, army);
}

void ShellServerEnvironment::ScriptWatchObject(int32_t id) {
    if (ScenarioScript* script = AttachedScript())
        script->WatchObject(uint32_t(id));
}

int32_t ShellServerEnvironment::GetTimeLimit() const {
    return gApplication.mSetup.timeLimit;
}

int32_t ShellServerEnvironment::GetVictoryCondition() const {
    return gApplication.mSetup.victoryConditions;
}

void ShellServerEnvironment::SetResultText(const char* text) {
    // A null text becomes an empty one. The text is copied, so the caller's pointer need not stay
    // valid.
    mResultText = text ? text : "";
    gDebugger << "Game result: " << mResultText << '\n' << std::flush;
    gDebugger.Flush();
}

void ShellServerEnvironment::ShowScreen(int32_t screen) {
    if (gApplication.mScreens)
        gApplication.mScreens->SetScreen(screen, true);
}

void ShellServerEnvironment::AddChatText(const char* text) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->AddChatLine(text, -1);
}

// The panel shows the local player's anima: composed again whenever it changes.
void ShellServerEnvironment::InvalidatePanel() {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->RefreshPanel();
}

void ShellServerEnvironment::UpdateMapKnowledge(float elapsedSeconds) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->UpdateMapKnowledge(elapsedSeconds);
}

std::string ShellServerEnvironment::GetString(const char* key) const {
    // The leading :: reaches the global lookup instead of calling this method again. Returning a
    // std::string copies the text out of the table's rotating buffer, so later lookups cannot
    // overwrite it.
    return ::GetString(key);
}

ShellServerEnvironment& GetShellServerEnvironment() {
    // Made on the first call and kept until the program ends, so its address can be stored by
    // others.
    static ShellServerEnvironment environment;
    return environment;
}

bool ShellServerEnvironment::IsNetworked() const {
    // The namespace is needed here too, or the method would call itself.
    return gnet::IsNetworked();
}

// Takes ownership of the message. The network function gets a reference, and the buffer is
// destroyed once this call is over. A null message is ignored.
void ShellServerEnvironment::SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) {
    if (message)
        NetworkSendToConnection(connection, *message);
}

// Ownership and null are handled as in SendToConnection.
void ShellServerEnvironment::Broadcast(std::unique_ptr<Buffer> message) {
    if (message)
        NetworkBroadcast(*message);
}

void ShellServerEnvironment::PumpNetwork() {
    // Does nothing outside a network game, so the caller need not check first.
    if (gnet::IsNetworked())
        gnet::Update();
}
