/*
 * Lets server code run without the rest of the game and makes the order of its steps visible. The
 * environment and the collision detector write into one shared StepLog, so a test can read how
 * their calls followed each other. Questions to the environment are mostly answered from public
 * fields that a test sets beforehand, while requests are counted or stored. Orders given to a unit
 * end in its SpyAI. The database and the server themselves are the real ones.
 */
#pragma once
// Shared by the server tests: an environment and a collision detector that write what they
// are asked into one step log, units with stores and a spy controller, a viewpoint, and a
// fixture holding a database and a host server.

#include "foundation/Buffer.h"
#include "server/Order.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerMessages.h"
#include "server/ServerUnit.h"
#include "tests/world/WorldTestSupport.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using StepLog = std::vector<std::string>;

class SpyEnvironment : public ServerEnvironment {
public:
    // Keeps a reference, so the log must outlive the environment.
    explicit SpyEnvironment(StepLog& log) : mLog(log) {}

    bool IsPaused() const override { return mPaused; }
    int32_t GetNumberOfArmies() const override { return mArmies; }
    bool IsNoViewpoint() const override { return mNoViewpoint; }
    int32_t GetGameClock() const override { return mGameClock; }
    uint32_t GetTickCount() const override { return mTicks; }
    bool IsNetworkGameOnGameScreen() const override { return mNetworkGameScreen; }
    bool HasTerrain() const override { return true; }
    void AdvanceTerrain(ServerViewpoint*, float) override { mLog.push_back("terrain"); }
    float GetTerrainHeight(float, float) const override { return mGround; }
    // A player without an entry in mObserverPoints gives false, and position and heading stay as
    // the caller had them.
    bool GetObserverPoint(int32_t player, Vector3& position, float& heading) const override {
        auto found = mObserverPoints.find(player);
        if (found == mObserverPoints.end())
            return false;
        position = found->second.first;
        heading = found->second.second;
        return true;
    }
    void UpdateMapKnowledge(float) override { mLog.push_back("map knowledge"); }
    void InvalidatePanel() override { ++mPanelRedraws; }
    void RefreshCommandBar() override { ++mCommandBarRefreshes; }
    void ScriptProcess(float) override { mLog.push_back("script"); }
    void ScriptQueueEvent(int32_t rule, int32_t id, int32_t army, int32_t kind) override {
        mScriptEvents.push_back({rule, id, army, kind});
    }
    void ScriptWatchObject(int32_t id) override { mWatched.push_back(id); }
    // Every victory check reads the time limit first.
    int32_t GetTimeLimit() const override {
        // A const method can write here because mLog is a reference, and const doesn't extend to
        // what it refers to.
        mLog.push_back("victory");
        return mTimeLimit;
    }
    // Stored among the sent messages under connection 0, so a test can see whether pumping came
    // before or after a send.
    void PumpNetwork() override { mSent.push_back({0, "pump"}); }
    int32_t GetVictoryCondition() const override { return mVictory; }
    void SetResultText(const char* text) override { mResultText = text; }
    void ShowScreen(int32_t screen) override { mScreens.push_back(screen); }
    void AddChatText(const char* text) override { mChat.push_back(text); }
    // Gives the key in angle brackets, "Won" as "<Won>", so tests can check which text was chosen
    // without a string table.
    std::string GetString(const char* key) const override { return std::string("<") + key + ">"; }
    bool IsNetworked() const override { return mNetworked; }
    void SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) override {
        // The bytes are copied out because the message is freed when this call returns.
        mSent.push_back({connection, BytesOf(*message)});
    }
    void Broadcast(std::unique_ptr<Buffer> message) override {
        mBroadcasts.push_back(BytesOf(*message));
    }

    // Takes the bytes up to the buffer's current offset, not its whole capacity, so unused room at
    // the end isn't recorded. A message whose offset is back at 0 gives an empty string. The
    // explicit length keeps zero bytes inside the message.
    static std::string BytesOf(Buffer& message) {
        return std::string(reinterpret_cast<const char*>(message.GetData()), message.GetOffset());
    }

    StepLog& mLog;
    bool mPaused = false;
    int32_t mArmies = 1;
    bool mNoViewpoint = false;
    int32_t mGameClock = 1;
    uint32_t mTicks = 5000;
    bool mNetworkGameScreen = false;
    float mGround = 0.0f;
    bool mNetworked = false;
    std::map<int32_t, std::pair<Vector3, float>> mObserverPoints;
    int mPanelRedraws = 0;
    int mCommandBarRefreshes = 0;
    std::vector<std::vector<int32_t>> mScriptEvents;
    std::vector<int32_t> mWatched;
    std::vector<std::pair<int32_t, std::string>> mSent;
    std::vector<std::string> mBroadcasts;
    int32_t mVictory = 2;
    int32_t mTimeLimit = 0;
    // A starting text that differs from an empty one, so a result set to "" can be told from one
    // that was not set.
    std::string mResultText = "unset";
    std::vector<int32_t> mScreens;
    std::vector<std::string> mChat;
};

// Update and Rebuild write a log entry and don't call the base class, so no collisions are worked
// out in these tests.
class SpyDetector : public CollisionDetector {
public:
    SpyDetector(ObjectDatabase& objects, StepLog& log)
        : CollisionDetector(objects, ObjectDatabase::kCollisionWorldExtent), mLog(log) {}
    void Update() override { mLog.push_back("collisions"); }
    void Rebuild() override { mLog.push_back("rebuild"); }
    StepLog& mLog;
};

// Takes ownership of the orders and keeps them for inspection without carrying them out; even a
// cancel just adds an entry. mWays[i] tells how mOrders[i] arrived.
class SpyAI : public AI {
public:
    void QueueOrder(std::unique_ptr<Order> order) override { Keep("queue", std::move(order)); }
    void CancelOrder(std::unique_ptr<Order> order) override { Keep("cancel", std::move(order)); }
    void SetOrder(std::unique_ptr<Order> order) override { Keep("set", std::move(order)); }
    void Keep(const char* way, std::unique_ptr<Order> order) {
        mWays.push_back(way);
        mOrders.push_back(std::move(order));
    }
    std::vector<std::string> mWays;
    std::vector<std::unique_ptr<Order>> mOrders;
};

// A unit or building with a store, a build state, a rate contribution and a controller.
class TestUnit : public ProbeThing, public ServerUnit {
public:
    explicit TestUnit(uint32_t typeBits = type_bits::kCreature) { ObjectTypeBits |= typeBits; }
    // Written by hand because SpyAI holds unique_ptrs and can't be copied. The copy gets its own
    // empty controller, and mHasAI and mStoodWithHealth return to their defaults, so a clone
    // starts without its source's orders.
    TestUnit(const TestUnit& other)
        : ProbeThing(other), mStore(other.mStore), mProgress(other.mProgress), mRate(other.mRate) {
        ObjectTypeBits |= other.ObjectTypeBits; // a real class ORs its own bits again
        std::copy(std::begin(other.mCost), std::end(other.mCost), std::begin(mCost));
    }
    GameThing* Clone() const override { return new TestUnit(*this); }
    AnimaStore* GetAnimaStore() override { return &mStore; }
    float GetBuildProgress() const override { return mProgress; }
    int32_t GetRateContribution() const override { return mRate; }
    // Clear mHasAI to test how the server treats a unit that has no controller.
    AI* GetAI() override { return mHasAI ? &mAI : nullptr; }
    void GetFullCost(float cost[kAnimaKinds]) const override {
        std::copy(std::begin(mCost), std::end(mCost), cost);
    }
    // Notes the health share for the test but doesn't apply it to the unit.
    void StandComplete(float healthShare) override {
        mProgress = 1.0f;
        mStoodWithHealth = healthShare;
    }

    AnimaStore mStore;
    float mCost[kAnimaKinds] = {};
    float mStoodWithHealth = -1.0f; // -1: never stood complete at once
    float mProgress = 1.0f;
    int32_t mRate = 0;
    bool mHasAI = true;
    SpyAI mAI;
};

class TestViewpoint : public ProbeThing, public ServerViewpoint {
public:
    TestViewpoint() {
        ObjectTypeBits |= type_bits::kSpectre;
        // Gives each kind of anima room for 1000, so small amounts added in a test aren't cut off
        // by a capacity.
        for (float& capacity : mStore.mCapacity)
            capacity = 1000.0f;
    }
    // The copy takes the store with its amounts and capacities, but not the recorded view,
    // placement or target. A viewpoint cloned from the template therefore counts just its own
    // placements.
    TestViewpoint(const TestViewpoint& other) : ProbeThing(other), mStore(other.mStore) {
        ObjectTypeBits |= type_bits::kSpectre;
    }
    GameThing* Clone() const override { return new TestViewpoint(*this); }
    AnimaStore* GetAnimaStore() override { return &mStore; }
    // Copies the four bounds, so the caller's array needn't last. An empty mStartView means that
    // no view was set.
    void SetStartView(const float bounds[4]) override { mStartView.assign(bounds, bounds + 4); }
    void SetPlacement(const Vector3& position, const Quat& orientation) override {
        mPlacedAt = position;
        mOrientation = orientation;
        ++mPlacements;
    }
    void LookAtObject(GameThing& object) override { mLookedAt = object.s.mId; }

    AnimaStore mStore;
    std::vector<float> mStartView;
    Vector3 mPlacedAt = Vector3::Zero();
    Quat mOrientation;
    int mPlacements = 0;
    int32_t mLookedAt = 0;
};

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() : mEnvironment(mLog), mServer(&mObjects, &mEnvironment) {
        // Installed before any object is added, so the database works with the spy from the start.
        mObjects.SetCollisionDetector(std::make_unique<SpyDetector>(mObjects, mLog));
        auto* spectre = new TestViewpoint;
        spectre->mName = "Spectre";
        mObjects.AddTemplate(spectre);
    }

    // Arguments after the owner go to T's constructor: Add(30, 2, type_bits::kBuilding) makes a
    // TestUnit with id 30, player 2 and the building bit.
    template <class T = TestUnit, class... Args>
    T* Add(int32_t id, int32_t owner, Args&&... args) {
        auto* object = new T(std::forward<Args>(args)...);
        object->s.mId = id;
        object->s.mPlayerId = owner;
        EXPECT_TRUE(mObjects.AddObject(object));
        mObjects.UpdateNextId(); // as after reading a scenario: spawns take fresh ids
        return object;
    }
    // Gives the ids in the order of the player's own list. The player must have a record, since it
    // is used without a null check.
    std::vector<int32_t> ListOf(int32_t player) {
        std::vector<int32_t> ids;
        for (GameThing* object : mServer.GetRecord(player)->mObjects)
            ids.push_back(object->s.mId);
        return ids;
    }
    TestViewpoint* ViewpointOf(int32_t player) {
        // Null if the player has no spectre, or one that isn't a TestViewpoint.
        return dynamic_cast<TestViewpoint*>(mServer.GetPlayerSpectre(player));
    }

    // Keep this order: the environment's constructor takes the log, and the server's takes the
    // database and the environment. Destruction runs the other way, so the server goes first.
    StepLog mLog;
    ObjectDatabase mObjects;
    SpyEnvironment mEnvironment;
    RealServer mServer;
};
