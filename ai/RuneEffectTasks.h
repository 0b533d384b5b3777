#pragma once
// The tasks through which rune effects and terrifying creatures take a unit over for a while:
// it wanders aimlessly, stands frozen, attacks its own side, flees the creature that terrifies
// it, or becomes terrifying itself. Each is put in front of the unit's tasks and, but for the
// last, keeps the controller from taking orders until it ends.

#include "ai/MoveToPosition.h"
#include "ai/Task.h"
#include "units/Creature.h"

#include <memory>

class Distracted : public Task {
public:
    static constexpr uint32_t kLifeMs = 30000;
    static constexpr uint32_t kWanderMs = 2000;
    static constexpr int kLeastRadii = 5, kMostRadii = 10;

    Distracted();
    Distracted(int32_t unitId, uint32_t lifeMs);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "Distracted"; }
    bool Start() override;
    bool End() override;
    void Suspend() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    const MoveToPosition* GetMove() const { return mMove.get(); }
    const Timer& GetLife() const { return mLife; }

private:
    void Wander(const GameThing& unit);

    Timer mLife{0, kLifeMs};
    Timer mWander{0, 0};
    std::unique_ptr<MoveToPosition> mMove;
};

class Frozen : public Task {
public:
    static constexpr uint32_t kLifeMs = 20000;

    Frozen();
    Frozen(int32_t unitId, uint32_t lifeMs);

    int Update() override;
    const char* GetName() const override { return "Frozen"; }
    bool Start() override;
    bool End() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    const Timer& GetLife() const { return mLife; }

private:
    Timer mLife{0, kLifeMs};
};

class Traitor : public Task {
public:
    static constexpr uint32_t kLifeMs = 30000;
    static constexpr uint8_t kTraitorMessage = Creature::kTraitorMessage;

    Traitor();
    Traitor(int32_t unitId, uint32_t lifeMs);

    int Update() override;
    const char* GetName() const override { return "Traitor"; }
    bool Start() override;
    bool End() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    const Timer& GetLife() const { return mLife; }

private:
    // On the host of a networked game, every machine learns that the unit turned or turned back.
    void Announce(uint8_t state) const;

    uint8_t mAnnounced = 0; // not saved: a loaded traitor announces itself again
    Timer mLife{0, kLifeMs};
};

class Terrified : public Task {
public:
    static constexpr uint32_t kReplanMs = 500; // the flight is planned anew at most this often

    Terrified();
    Terrified(int32_t unitId, int32_t terrifierId);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "Terrified"; }
    String GetTargetIcon() const override { return IconOfObject(mTerrifierId); }
    bool Start() override;
    bool End() override;
    void Suspend() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    int32_t GetTerrifierId() const { return mTerrifierId; }
    const MoveToPosition* GetFlight() const { return mFlee.get(); }
    // Path searches the flights of every unit have asked for.
    static uint64_t GetPlanCount();

private:
    std::unique_ptr<MoveToPosition> mFlee;
    Timer mLife{0, 0xFFFFFFFFu};
    int32_t mTerrifierId = 0;
    uint32_t mPlannedAt = 0; // game ms of the last flight plan; not saved
};

class Terrify : public Task {
public:
    static constexpr float kSeconds = 30.0f;

    Terrify();
    explicit Terrify(int32_t unitId);

    int Update() override { return kDone; }
    const char* GetName() const override { return "Terrify"; }
    bool Start() override;
};

// The five kinds for saved games, and the orders 13 to 17 that make them.
void RegisterRuneEffectTasks();
