/*
 * Test doubles stand in for the world's game, ground and sound links and note the calls made on
 * them in public members, which a test reads afterwards. Their answers are steered by filling sets
 * and maps beforehand: a path in mMissing fails to load, a point in mVisiblePoints is in view.
 * VisibleFixture points the global links at its own doubles while it lives and clears them when it
 * ends. A test adds objects to the database, drives them through HandleMessage with Read and Tick,
 * then compares what was recorded.
 */
#pragma once
// Shared by the tests of visible objects and scenery: a game link that records what objects
// ask of it, a ground with water, models that count their draws, an animated model with
// scripted motions, and a fixture that installs them around a database.

#include "models/Model.h"
#include "tests/world/ScenarioTestRecords.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Lighting through ApplyLightNoStore is not counted, so mLightings shows only the calls to
// ApplyLight.
class CountingModel : public Model {
public:
    bool Build(ModelData*, FaceFilter) override { return true; }
    // The comma operator drops the count and yields true, so drawing reports success each time.
    bool Render(uint32_t, uint32_t) override { return ++mRenders, true; }
    void ApplyLight(Light*, bool) override { ++mLightings; }
    void ApplyLightNoStore(Light*) override {}
    void SetMaterial(Material*) override {}
    int mRenders = 0;
    int mLightings = 0;
};

class FakeGround : public WorldGround {
public:
    float GetFileHeight(float, float) const override { return mHeight; }
    float GetWaterLevel() const override { return mWater; }
    bool IsPointVisible(const Vector3& point) const override {
        // Counted before the lookup, so points found out of view are in the count too.
        ++mPointTests;
        // The match is on the exact floats of x and y, and the height is ignored. As soon as one
        // point is listed, every point not listed is out of view.
        return mVisiblePoints.empty() || mVisiblePoints.count({point.x, point.y}) != 0;
    }
    // A segment shows where its first end does.
    bool IsSegmentVisible(const Vector3& a, const Vector3&) const override {
        ++mSegmentTests;
        return mVisiblePoints.empty() || mVisiblePoints.count({a.x, a.y}) != 0;
    }
    float mHeight = 0.0f;
    // Far below the default ground height of 0, so there is no water above the ground until a test
    // raises the level.
    float mWater = -1e30f;
    std::set<std::pair<float, float>> mVisiblePoints; // empty: everything is in view
    mutable int mPointTests = 0;
    mutable int mSegmentTests = 0;
};

class FakeGame : public WorldGame {
public:
    ObjectDatabase* GetObjects() override { return mObjects; }
    const GameThing* GetViewpoint() const override { return mViewpoint; }
    bool AreAllied(int32_t a, int32_t b, uint32_t mask) const override {
        // The pair is looked up smaller player first: a query for players 5 and 2 with mask 1
        // searches for {2, 5, 1}, so a test has to insert it in that order. The mask has to be
        // equal as a whole, not merely share a bit. A player is allied with itself under any mask.
        return a == b || mAlliances.count({std::min(a, b), std::max(a, b), mask}) != 0;
    }
    void QueueScriptEvent(int32_t handler, int32_t, int32_t) override {
        // Only the handler is kept; the other two arguments are dropped.
        mScriptEvents.push_back(handler);
    }
    void CountCreatureKill(int32_t player) override { mCreatureKills.push_back(player); }
    void CountStructureKill(int32_t player) override { mStructureKills.push_back(player); }
    CreatureMood GetCreatureMood(const VObject& creature) const override {
        auto it = mMoods.find(&creature);
        // A creature without an entry gets a default-constructed mood.
        return it == mMoods.end() ? CreatureMood{} : it->second;
    }
    bool IsSelected(const GameThing& object) const override { return mSelected.count(&object); }
    Model* LoadStaticModel(const String& path) override {
        // Noted before the check for missing files, so failed and repeated requests appear in the
        // list as well.
        mLoadedModels.emplace_back(path.GetText());
        if (mMissing.count(path.GetText()))
            return nullptr;
        // The lookup creates an empty entry on the first request and the next lines fill it. Later
        // requests for the same path get the same model, so its counts add up over all its users.
        // The map keeps ownership.
        auto& model = mModels[path.GetText()];
        if (!model)
            model = std::make_unique<CountingModel>();
        return model.get();
    }
    // Shares the request list and the missing set with the static models. The sprite itself is
    // left untouched.
    bool LoadSpriteFrame(WorldSprite&, const String& path, const Vector3&, bool) override {
        mLoadedModels.emplace_back(path.GetText());
        return mMissing.count(path.GetText()) == 0;
    }
    void SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float) override {
        // Kind 2 with count 5 on object 31 is noted as "gibs 2 5 31".
        mEffects.push_back("gibs " + std::to_string(kind) + " " + std::to_string(count) + " " +
                           std::to_string(gibs.s.mId));
    }
    void SetUpSpray(GameThing&, uint32_t value) override {
        mEffects.push_back("spray " + std::to_string(value));
    }
    void SetUpSmoke(GameThing&, float) override { mEffects.push_back("smoke"); }
    void RequestScreen(int32_t screen) override { mScreens.push_back(screen); }
    void EliminatePlayer(int32_t player) override { mEliminated.push_back(player); }

    ObjectDatabase* mObjects = nullptr;
    const GameThing* mViewpoint = nullptr;
    std::set<std::tuple<int32_t, int32_t, uint32_t>> mAlliances;
    std::map<const VObject*, CreatureMood> mMoods;
    std::set<const GameThing*> mSelected;
    std::set<std::string> mMissing;
    std::vector<std::string> mLoadedModels;
    std::map<std::string, std::unique_ptr<CountingModel>> mModels;
    std::vector<int32_t> mScriptEvents, mCreatureKills, mStructureKills, mScreens, mEliminated;
    std::vector<std::string> mEffects;
};

// Sounds by name; ids from 1 in order of registration.
class FakeSound : public WorldSound {
public:
    uint16_t RegisterSound(const char* spec) override {
        // A name registered before gets its first id back: "a", "b", "a" yields 1, 2, 1.
        for (size_t i = 0; i < mNames.size(); ++i)
            if (mNames[i] == spec)
                return uint16_t(i + 1);
        mNames.emplace_back(spec);
        return uint16_t(mNames.size());
    }
    // The balance of loads and unloads: an id loaded twice and unloaded once stands at 1, and one
    // unloaded too often goes below 0.
    void LoadSound(uint16_t id) override { ++mRefs[id]; }
    void UnloadSound(uint16_t id) override { --mRefs[id]; }
    const char* GetSoundName(uint16_t id) const override {
        // Id 1 is at index 0. Id 0 and ids past the last one give an empty name, which the play
        // lists then record.
        return id >= 1 && id <= mNames.size() ? mNames[id - 1].c_str() : "";
    }
    bool HasBuffer(uint16_t) const override { return true; }
    bool IsPlaying(uint16_t) const override { return false; }
    bool GetPlayingPosition(uint16_t, Vector3&) const override { return false; }
    Vector3 GetListenerPosition() const override { return Vector3::Zero(); }
    void PlaySoundAt(uint16_t id, const Vector3&) override { mPlayed.push_back(GetSoundName(id)); }
    void PlayObjectSound(uint16_t id, int32_t) override { mLooping.push_back(GetSoundName(id)); }
    void StopObjectSound(uint16_t id, int32_t) override { mStopped.push_back(GetSoundName(id)); }

    std::vector<std::string> mNames, mPlayed, mLooping, mStopped;
    std::map<uint16_t, int> mRefs;
};

// An animated model whose motion n lasts mLastFrames[n] frames; the clock maps straight to
// frames at 35 a second.
class ScriptedAnimator : public ObjectAnimator {
public:
    const MotionInfo* LookUpMotion(int32_t n) const override {
        auto it = mMotions.find(n);
        return it == mMotions.end() ? nullptr : &it->second;
    }
    // The name is noted whether or not the motion restarts. Without a restart the new motion goes
    // on counting from the old start; with one it counts from the clock of the last Animate call.
    void StartMotion(const MotionInfo& motion, bool restart) override {
        mStarted.push_back(motion.name.GetText());
        if (restart)
            mStart = mClock;
    }
    float Animate(float clock) override {
        mClock = clock;
        // Not capped at the motion's lastFrame, so a caller sees frames beyond the end: one second
        // after the start gives frame 35.
        return (clock - mStart) / VObject::kFrameSeconds;
    }
    int32_t GetLevelCount() const override { return 1; }
    int32_t GetLevel() const override { return 0; }
    void SetLevel(int32_t) override {}
    void SetUpdate(bool) override {}
    Model* GetLevelModel(int32_t) override { return nullptr; }

    void AddMotion(int32_t n, int32_t lastFrame, int32_t first = -1, int32_t second = -1) {
        // Adding the same number again overwrites these fields of the existing entry.
        MotionInfo& motion = mMotions[n];
        motion.name = ("motion" + std::to_string(n)).c_str();
        motion.lastFrame = lastFrame;
        motion.triggerFrames[0] = first;
        motion.triggerFrames[1] = second;
    }
    std::map<int32_t, MotionInfo> mMotions;
    std::vector<std::string> mStarted;
    float mClock = 0.0f;
    float mStart = 0.0f;
};

// An effect template of the kind the scenery asks for.
class EffectThing : public VObject {
public:
    EffectThing() { mTypeBits2 |= type_bits::kSpecialFx; }
    // The bit is set again here, so a clone carries it whatever the base copy does with the type
    // bits.
    EffectThing(const EffectThing& other) : VObject(other) { mTypeBits2 |= type_bits::kSpecialFx; }
    GameThing* Clone() const override { return new EffectThing(*this); }
};

// A database with the fake game, ground and sound installed.
class VisibleFixture : public WorldFixture {
protected:
    VisibleFixture() {
        mGame.mObjects = &mObjects;
        SetWorldGame(&mGame);
        SetWorldGround(&mGround);
        SetWorldSound(&mSound);
        // A copy of the global settings, so that a test may change them freely.
        mSettings = GetObjectVisualSettings();
    }
    ~VisibleFixture() override {
        // The database belongs to the base fixture and is destroyed after the fakes, so the links
        // must be null by then.
        GetObjectVisualSettings() = mSettings;
        SetWorldSound(nullptr);
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
    }

    // Reads a whole record (base, visible part, the rest) into the object.
    static int Read(GameThing& object, const std::string& record) {
        // The object gets the address of this local stream, which is good only during the call.
        std::istringstream in(record);
        return object.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&in), 0);
    }
    static void Tick(GameThing& object, float seconds, int id = MsgTick) {
        // The time travels by address; a client's tick takes the same form under another id.
        object.HandleMessage(id, reinterpret_cast<intptr_t>(&seconds), 0);
    }
    template <typename T>
    T* Add(T* object, int32_t id, int32_t player, const Vector3& position = Vector3::Zero()) {
        // Id, owner and place are set before the database sees the object. A refused object fails
        // the test but is still returned.
        object->s.mId = id;
        object->s.mPlayerId = player;
        object->SetPosition(position);
        EXPECT_TRUE(mObjects.AddObject(object));
        return object;
    }

    FakeGame mGame;
    FakeGround mGround;
    FakeSound mSound;
    ObjectVisualSettings mSettings;
};
