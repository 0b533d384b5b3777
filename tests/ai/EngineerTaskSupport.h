#pragma once
// Shared by the engineers' task tests: the combat fixture with engineers that play a throw and a
// pick-up (scripted, with their triggers), a seed template and templates to build.

#include "ai/AnimaAccounts.h"
#include "ai/BuildObject.h"
#include "ai/CrystalTasks.h"
#include "ai/HealTask.h"
#include "ai/Patrol.h"
#include "ai/RuneTasks.h"
#include "tests/ai/CombatTaskSupport.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/Building.h"
#include "units/BuildingProj.h"
#include "world/Scenery.h"

#include <array>
#include <map>

// Books of anima per player that record every credit and payment.
class RecordingAccounts : public AnimaAccounts {
public:
    void Credit(int32_t player, float amount, int32_t kind) override {
        mCredits.push_back({player, amount, kind});
        mAnima[player][std::size_t(kind)] += amount;
    }
    bool Spend(int32_t player, const std::array<float, 3>& costs) override {
        auto& anima = mAnima[player];
        for (std::size_t k = 0; k < 3; ++k)
            if (costs[k] > anima[k])
                return false;
        for (std::size_t k = 0; k < 3; ++k)
            anima[k] -= costs[k];
        mPayments.push_back({player, costs});
        return true;
    }
    std::array<float, 3> Balance(int32_t player) const override {
        auto it = mAnima.find(player);
        return it == mAnima.end() ? std::array<float, 3>{} : it->second;
    }
    struct CreditRecord {
        int32_t player;
        float amount;
        int32_t kind;
    };
    struct Payment {
        int32_t player;
        std::array<float, 3> costs;
    };
    std::map<int32_t, std::array<float, 3>> mAnima;
    std::vector<CreditRecord> mCredits;
    std::vector<Payment> mPayments;
};

class EngineerTaskTest : public CombatTaskTest {
protected:
    static constexpr int32_t kThrowFrames = 30, kThrowTrigger = 20;
    static constexpr int32_t kPickupFrames = 24, kPickupTrigger = 14;

    EngineerTaskTest() {
        RegisterEconomyTasks();
        RegisterBuildingProjClass();
        SetWorldSound(&mSound);
        SetAnimaAccounts(&mAccounts);
        auto* seed = new BuildingProj;
        seed->mName = "BuildingProj";
        seed->ms.mMaxSpeed = 250.0f;
        seed->s.mCollisionRadius = 2.0f;
        mObjects.AddTemplate(seed);
    }
    ~EngineerTaskTest() override {
        SetWorldSound(nullptr);
        SetAnimaAccounts(nullptr);
        SetHiveFinder(nullptr);
        SetClassMaker("BuildingProj", nullptr);
    }

    // An engineer of the player: radius 5, a throw and a pick-up to play, worth 30 anima so that
    // an experience amount becomes as many points.
    Creature* AddEngineer(int32_t id, int32_t player, const Vector3& at) {
        Creature* engineer = AddCreature(id, player, at);
        engineer->mName = "AAA";
        engineer->p.mAiModeFlag = 1;
        engineer->p.mRequiredAnima[0] = 30.0f;
        auto animator = std::make_unique<ScriptedAnimator>();
        mAnimator = animator.get();
        animator->AddMotion(BuildObject::kThrowAnimation, kThrowFrames, kThrowTrigger);
        animator->AddMotion(12, kPickupFrames, kPickupTrigger);
        engineer->SetAnimator(std::move(animator));
        return engineer;
    }
    // A building template of the radius and costs; its index.
    int32_t AddBuildingTemplate(const char* name, float radius, float a, float b, float c) {
        auto* building = new Building;
        building->mName = name;
        building->s.mCollisionRadius = radius;
        building->s.mCollisionCenter.z = 20.0f;
        building->mCost[0] = a, building->mCost[1] = b, building->mCost[2] = c;
        mObjects.AddTemplate(building);
        return mObjects.FindTemplateIndex(String(name));
    }
    // A rock on the ground that blocks building sites.
    Scenery* AddRock(int32_t id, const Vector3& at, float radius) {
        auto* rock = new Scenery;
        rock->s.mCollisionRadius = radius;
        rock->s.mCollisionCenter.z = 20.0f;
        rock->s.mCollisionType = collision_bits::kCollidable | collision_bits::kCylinder;
        Add(rock, id, 0, at);
        mObjects.GetCollisionDetector().Rebuild();
        return rock;
    }
    std::vector<BuildingProj*> Seeds() {
        std::vector<BuildingProj*> seeds;
        for (GameThing* object : mObjects.GetAllObjects())
            if (object->ObjectTypeBits & type_bits::kBuildingProj)
                seeds.push_back(static_cast<BuildingProj*>(object));
        return seeds;
    }
    static std::unique_ptr<Order> BuildOrder(int32_t templateIndex, const Vector3& site) {
        auto order = MakeOrder(order_kind::kBuild, site);
        order->mTargetId = templateIndex;
        return order;
    }

    // An anima crystal of the amount and kind.
    AnimaCrystal* AddCrystal(int32_t id, const Vector3& at, int16_t amount, int16_t kind = 1) {
        auto* crystal = new AnimaCrystal;
        crystal->s.mCollisionRadius = 10.0f;
        crystal->s.mCollisionType = collision_bits::kCollidable | collision_bits::kSphere;
        crystal->mAnimaAmount = amount;
        crystal->mAnimaKind = kind;
        Add(crystal, id, 0, at);
        mObjects.GetCollisionDetector().Rebuild();
        return crystal;
    }
    // Steps as the host does: the objects, then the removals and the collision detector's rebuild.
    void RunWorld(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            Step();
            mObjects.PurgeRemoved(true);
            mObjects.GetCollisionDetector().Rebuild();
        }
    }
    // A copy of the task read back from its record, as a loaded game makes it.
    static std::unique_ptr<Task> LoadedCopy(const Task& task) {
        std::string record = SavedRecord(task);
        Buffer buffer(reinterpret_cast<uint8_t*>(record.data()), record.size());
        return Task::Create(buffer);
    }
    // The unit's tasks replaced by the loaded copy of one of them.
    void ReplaceByLoadedCopy(Creature& unit, const Task& task) {
        std::unique_ptr<Task> loaded = LoadedCopy(task);
        ASSERT_NE(loaded, nullptr) << task.GetName();
        ControllerOf(unit).ClearTasks();
        ControllerOf(unit).QueueTask(std::move(loaded));
    }
    template <typename T>
    const T* Current(Creature& unit) {
        return dynamic_cast<const T*>(ControllerOf(unit).GetCurrentTask());
    }

    FakeSound mSound;
    RecordingAccounts mAccounts;
    ScriptedAnimator* mAnimator = nullptr;
};
