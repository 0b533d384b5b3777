#pragma once
// An engineer's build: walk to the site, face it, wait until the building can stand there, play
// the throw and, at its trigger, throw a "BuildingProj" seed that raises the building where it
// lands. A site that stays blocked too long makes the builder give up.

#include "ai/MoveToPosition.h"

#include <memory>

class BuildObject : public Task {
public:
    static constexpr float kStopFactor = 3.0f; // of (template radius + 1.25 unit radius)
    static constexpr float kUnitRadiusShare = 1.25f;
    static constexpr int32_t kThrowAnimation = 11;
    static constexpr uint32_t kBlockedGiveUpMs = 30000;
    static constexpr float kFirstTickSeconds = 0.01f;

    BuildObject();
    BuildObject(int32_t unitId, int32_t templateIndex, const Vector3& site);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    void Abort() override;
    const char* GetName() const override { return "BuildObject"; }
    bool Start() override;
    bool GetTargetPosition(Vector3& position) const override;
    // The icon of what is being built.
    String GetTargetIcon() const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    // Whether the index names a template of a visible object (a build order of another one is
    // refused where it is given).
    static bool IsBuildableTemplate(int32_t templateIndex);
    // Whether the ground (the obstacle polygons) lets the template stand at the site; ground
    // that never will is refused with the order, not waited for.
    static bool IsStandingGround(int32_t templateIndex, const Vector3& site);
    // How far from the site the builder stops.
    static float StopDistance(float templateRadius, float unitRadius);

    int32_t GetTemplateIndex() const { return mTemplateIndex; }
    const Vector3& GetSite() const { return mSite; }
    bool HasBegun() const { return mBegun != 0; }
    bool HasThrown() const { return mLaunched != 0; }
    const MoveToPosition* GetMove() const { return mMove.get(); }

private:
    // Throws the seed at the site (at the throw's trigger).
    void Throw();
    // Whether the site is free, counting how long it has been blocked.
    bool SiteIsFree(uint32_t now);

    uint8_t mBegun = 0;
    uint8_t mAnimFinished = 0;
    uint8_t mLaunched = 0;
    int32_t mTemplateIndex = -1;
    Vector3 mSite = Vector3::Zero();
    std::unique_ptr<MoveToPosition> mMove;
    uint32_t mBlockedSince = 0; // game ms; 0 while the site is free (not saved)
};

// The build, crystal, rune, heal and patrol tasks: their kinds for loading and their orders.
void RegisterEconomyTasks();
