#pragma once
// Shared by the engineers' task tests: the combat fixture with engineers that play a throw and a
// pick-up (scripted, with their triggers), a seed template and templates to build.

#include "ai/BuildObject.h"
#include "tests/ai/CombatTaskSupport.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/Building.h"
#include "units/BuildingProj.h"
#include "world/Scenery.h"

class EngineerTaskTest : public CombatTaskTest {
protected:
    static constexpr int32_t kThrowFrames = 30, kThrowTrigger = 20;
    static constexpr int32_t kPickupFrames = 24, kPickupTrigger = 14;

    EngineerTaskTest() {
        RegisterEconomyTasks();
        RegisterBuildingProjClass();
        SetWorldSound(&mSound);
        auto* seed = new BuildingProj;
        seed->mName = "BuildingProj";
        seed->ms.mMaxSpeed = 250.0f;
        seed->s.mCollisionRadius = 2.0f;
        mObjects.AddTemplate(seed);
    }
    ~EngineerTaskTest() override {
        SetWorldSound(nullptr);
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

    FakeSound mSound;
    ScriptedAnimator* mAnimator = nullptr;
};
