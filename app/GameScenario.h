#pragma once
// The scenario of the running game: what the reader hands the game for as long as it runs (the
// database's link to the terrain, the ground objects stand on, the script) and the world's view
// of this game, installed while the scenario lives and taken out when it goes.

#include "common/math/Vector3.h"
#include "units/UnitWorldGame.h"
#include "world/GameThing.h"
#include "world/ScenarioFile.h"
#include "world/WorldGame.h"

#include <cstdint>
#include <memory>

class ObjectDatabase;
class RealServer;
class ScenarioScript;
class ServerScriptGame;
class Settings;
class TerrainEngine;

// The folders and rules a read takes from the game's settings and set-up.
struct ScenarioReadOptions {
    bool campaign = false;      // the scenario lives in the campaign's folder
    int32_t* victory = nullptr; // the game's victory-condition setting
    int32_t gameKind = 0;
    bool lowResolution = false; // visuals come from the low-resolution folder
};

class GameScenario {
public:
    GameScenario(ObjectDatabase& objects, const Settings& settings,
                 const ScenarioReadOptions& options);
    ~GameScenario();
    GameScenario(const GameScenario&) = delete;
    GameScenario& operator=(const GameScenario&) = delete;

    // Reads the named scenario into the database; on success the new terrain replaces `terrain`
    // (the old one is deleted), on failure `terrain` is left as it was. With readLayers the
    // instances are read too.
    bool Read(const char* name, TerrainEngine*& terrain, bool readLayers);

    // The objects' passes of the 3D scene, around the viewpoint's position: with alpha textures
    // the shadows blended over the terrain and then the objects, without them the objects alone.
    // The render states it changes are restored.
    void DrawObjects(const Vector3& viewpoint, bool alphaTextures);

    const ScenarioReadContext& GetContext() const { return mContext; }

    // The scenario's script, when the script engine read it.
    ScenarioScript* GetScript() const;
    // Binds the script to the host's game: from then on it runs in the server's frame.
    void AttachScript(RealServer& server);

private:
    ObjectDatabase& mObjects;
    ScenarioReadContext mContext;
    // The units' game, with the interface's selection lighting the selected objects.
    class ShellWorldGame : public UnitWorldGame {
    public:
        using UnitWorldGame::UnitWorldGame;
        bool IsSelected(const GameThing& object) const override;
        // Flashes the object on the maps and raises the minimap's alert for own objects.
        void OnObjectDamaged(VObject& object) override;
    };
    ShellWorldGame mGame; // knows shots' shooters and the players' alliances
    GameThing mEye;       // stands for the viewpoint until the viewpoint is a world object
    std::unique_ptr<ScenarioScriptSection> mScript;
    std::unique_ptr<ServerScriptGame> mScriptGame; // the script's view of the host
};

// The terrain's fog, complete where the renderer's far plane ends the view. A scenario read
// before the game's camera set its far plane takes it up again when the camera does.
void FitTerrainFogToFarPlane(TerrainEngine& terrain);
