#pragma once
// The controllers of buildings. A BuildingAI runs a producing building's queue: each production
// order becomes a BuildCreature task that keeps the building producing until its object is
// made. A GunTowerAI picks targets for a tower and runs its attacks; a MinePlantAI sets its mine
// off when a hostile unit comes close.

#include "ai/UnitAI.h"

class Building;

class BuildingAI : public UnitAI {
public:
    explicit BuildingAI(int32_t unitId);

    void Think() override;
    // Every kind but those of the units: stop (0), production (3) and kinds beyond the table.
    bool AcceptsOrder(const Order& order) const override;
    void OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // A new order or a stop ends the production under way first.
    void SetOrder(std::unique_ptr<Order> order) override;
    // Cancels a pending production order, else the newest production task of that template.
    void CancelOrder(std::unique_ptr<Order> request) override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    Building* GetBuilding() const;

private:
    uint8_t mBuildingReserved = 0;
};

// Keeps the building producing one object of a template until it is made.
class BuildCreature : public Task {
public:
    static constexpr std::size_t kOwnRecordSize = 5;

    BuildCreature() : Task(kBuildCreature, 0) {}
    BuildCreature(int32_t unitId, int32_t templateIndex)
        : Task(kBuildCreature, unitId), mTemplateIndex(templateIndex) {}

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "BuildCreature"; }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    // Cancels the building's production when this task started it and it is not yet made.
    void ReleaseProduction();
    int32_t GetTemplateIndex() const { return mTemplateIndex; }
    bool IsDone() const { return mDone != 0; }
    bool OwnsProduction() const { return mOwnsProduction; }

    static constexpr uint16_t kBuildCreature = 7;

private:
    void ResolveOwnership();

    int32_t mTemplateIndex = -1;
    uint8_t mDone = 0;
    bool mOwnsProduction = false; // this task started the production under way
    bool mOwnershipPending = false;
};

// Lets buildings of every kind be made and given their controllers, and their saved tasks be
// read back. Call after RegisterControllers.
void RegisterBuildings();
