#pragma once
// The seed an engineer throws: a shot that raises a building of its template where it lands,
// for its own player, and pays its thrower experience for the building's worth.

#include "units/Projectile.h"

class BuildingProj : public Projectile {
public:
    static constexpr float kExperienceShare = 0.25f; // of the building's three costs

    BuildingProj();
    BuildingProj(const BuildingProj& other);

    GameThing* Clone() const override { return new BuildingProj(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // The object database's template index of the building to raise.
    uint32_t mBuildingIndex = 0;

private:
    // The shot reached the ground: the building rises at the target point.
    void Land();
};

// Lets the object factory make the seeds.
void RegisterBuildingProjClass();
