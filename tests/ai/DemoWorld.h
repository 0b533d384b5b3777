#pragma once
// The demo scenario as the build makes it ("<game>/Scenarios/Vorlanx.kav"), hosted headless over
// mkdemo's terrain: its creatures with their controllers, ordered through the server front and
// run frame by frame as the host runs a game (every object ticks, the collision pass, the
// database's own step), the tasks' timers on the frames' game time. Shared by the creature tests
// and the creature benchmark.

#include "ai/OrderRecord.h"
#include "ai/SlaveCreatureAI.h"
#include "ai/Task.h"
#include "server/RealServer.h"
#include "server/ScenarioScript.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "server/ServerScriptGame.h"
#include "terrain/TerrainEngine.h"
#include "tests/world/CountingPathSearches.h"
#include "units/CreatureKinds.h"
#include "units/UnitWorldGame.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioFile.h"
#include "world/TerrainGround.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The terrain's ground, counting its path searches.
using CountingGround = CountingPathSearches<TerrainGround>;

class DemoWorld {
public:
    static constexpr float kFrameSeconds = 1.0f / 30.0f;
    static constexpr const char* kCreatureClasses[] = {"Creature", "Crawler", "Strider", "Floater"};

    // `gameFolder` holds the built game's data ("game" from a build folder).
    explicit DemoWorld(std::string gameFolder = "game") : mGameFolder(std::move(gameFolder)) {
        RegisterCreatureClasses();
        RegisterControllers();
        ScenarioScript::InstallAsReader();
        sGameMs = 0;
        SetTaskClock([] { return sGameMs; });
    }
    ~DemoWorld() {
        SetTaskClock(nullptr);
        if (mEnvironment.mScript)
            mEnvironment.mScript->Attach(nullptr);
        mEnvironment.mScript = nullptr;
        ShutdownServer();
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
        InstallScenarioScriptFactory(nullptr);
        SetControllerMaker(nullptr);
        for (const char* name : kCreatureClasses)
            SetClassMaker(name, nullptr);
    }
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    // Reads the scenario and hosts a single-player game on it, every object set on the ground.
    bool Load(const char* scenario = "Vorlanx.kav") {
        mContext.scenarioFolder = mGameFolder + "/Scenarios/";
        mContext.terrainFolder = mGameFolder + "/Terrain/";
        // As in the program, the game's services are there while the scenario is read: the
        // classes a player may make set up their visuals with them then.
        SetWorldGame(&mGame);
        if (ReadScenarioFile(scenario, &mObjects, mTerrain, &mScript, true, true, mContext) != 1 ||
            !mTerrain)
            return false;
        mGround.SetEngine(mTerrain.get());
        SetWorldGround(&mGround);
        if (!HostGame(&mObjects, &mEnvironment, false, "me"))
            return false;
        mObjects.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
        mObjects.GetCollisionDetector().Rebuild();
        return true;
    }

    // Attaches the scenario's script to the hosted game and starts it, as a fresh game does:
    // its timers, waves and death rules then run with the frames.
    bool StartScript() {
        auto* script = dynamic_cast<ScenarioScript*>(mScript.get());
        auto* host = dynamic_cast<RealServer*>(GetServer());
        if (!script || !host)
            return false;
        mScriptGame = std::make_unique<ServerScriptGame>(*host);
        script->Attach(mScriptGame.get());
        mEnvironment.mScript = script;
        script->Start();
        return true;
    }
    // The end screens the game asked for, in order, and the last result text.
    const std::vector<int32_t>& GetScreensShown() const { return mEnvironment.mScreens; }
    const std::string& GetResultText() const { return mEnvironment.mResultText; }

    // One host frame. Kept a call of its own, so that profiles of a build optimised at link
    // time, where the server's update is inlined, still find the frame.
    [[gnu::noinline]] void Frame(float seconds = kFrameSeconds) {
        mEnvironment.mClock += int32_t(seconds * 1000.0f);
        sGameMs += uint32_t(std::lround(seconds * 1000.0f));
        UpdateServer(seconds);
    }

    // Game seconds of frames; `each` runs after every frame and stops the run by returning false.
    template <typename Each>
    float Run(float seconds, Each&& each) {
        float t = 0.0f;
        while (t < seconds) {
            Frame();
            t += kFrameSeconds;
            if (!each())
                break;
        }
        return t;
    }
    void Run(float seconds) {
        Run(seconds, [] { return true; });
    }

    Creature* Spawn(const char* templateName, int32_t army, const Vector3& at) {
        const GameThing* prototype = mObjects.FindTemplate(String(templateName));
        return dynamic_cast<Creature*>(SpawnObjectForArmy(army, prototype, &at, false));
    }

    Creature* Find(int32_t id) { return dynamic_cast<Creature*>(mObjects.Find(id)); }

    std::vector<Creature*> Creatures() {
        std::vector<Creature*> found;
        for (GameThing* object : mObjects.GetAllObjects())
            if (object->ObjectTypeBits & type_bits::kCreature)
                found.push_back(static_cast<Creature*>(object));
        return found;
    }

    // Orders the units to the point through the server front, as the interface does.
    static void OrderMove(int32_t player, const std::vector<uint32_t>& ids, const Vector3& point) {
        Order order;
        order.mKind = order_kind::kMove;
        order.mPoint = point;
        SetUnitOrder(player, ids.data(), int32_t(ids.size()), &order);
    }

    // Orders each of the squad to attack one of the enemies, in turn, through the server front.
    template <std::size_t N, std::size_t M>
    static void OrderAttacks(int32_t player, const int32_t (&squad)[N],
                             const int32_t (&enemies)[M]) {
        for (std::size_t i = 0; i < N; ++i) {
            Order order;
            order.mKind = order_kind::kAttack;
            order.mTargetId = enemies[i % M];
            const uint32_t id = uint32_t(squad[i]);
            SetUnitOrder(player, &id, 1, &order);
        }
    }

    static float FlatDistance(const Vector3& a, const Vector3& b) {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    ObjectDatabase& GetObjects() { return mObjects; }
    // Makes every army everyone's friend (a walk without fights), or puts them back at war.
    void SetPeace(bool peace) { mGame.mPeace = peace; }
    TerrainEngine& GetTerrain() { return *mTerrain; }
    int64_t GetPathSearches() const { return mGround.mSearches; }
    CountingGround& GetGround() { return mGround; }

private:
    static inline uint32_t sGameMs = 0; // the game clock the frames advance
    std::string mGameFolder;
    ObjectDatabase mObjects;
    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    std::unique_ptr<ServerScriptGame> mScriptGame;
    ScenarioReadContext mContext; // the database reaches the terrain through it
    CountingGround mGround;
    // How tasks find their units and shots their shooters; at peace no army is another's enemy.
    class DemoGame : public UnitWorldGame {
    public:
        using UnitWorldGame::UnitWorldGame;
        bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override {
            return mPeace || UnitWorldGame::AreAllied(a, b, mask);
        }
        bool mPeace = false;
    };
    DemoGame mGame{&mObjects};
    // The game clock runs with the frames, so that the players' statistics count; the script,
    // once started, hears of the objects' deaths and runs each frame.
    class DemoEnvironment : public ServerEnvironment {
    public:
        int32_t GetGameClock() const override { return mClock; }
        void ScriptProcess(float elapsedSeconds) override {
            if (mScript)
                mScript->Process(elapsedSeconds);
        }
        void ScriptQueueEvent(int32_t rule, int32_t objectId, int32_t army, int32_t kind) override {
            if (mScript)
                mScript->QueueEvent(rule, kind, objectId, army);
        }
        void ScriptWatchObject(int32_t id) override {
            if (mScript)
                mScript->WatchObject(uint32_t(id));
        }
        void SetResultText(const char* text) override { mResultText = text ? text : ""; }
        void ShowScreen(int32_t screen) override { mScreens.push_back(screen); }
        int32_t mClock = 0;
        ScenarioScript* mScript = nullptr;
        std::vector<int32_t> mScreens;
        std::string mResultText;
    };
    DemoEnvironment mEnvironment;
};
