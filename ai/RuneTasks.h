#pragma once
// A worker fetches a rune and carries it home: a walk to the rune, the pick-up, and (when its
// player has a hive) the delivery into the hive's rune slots. A rune someone else took first
// fails the fetch; a hive lost on the way makes the worker drop the rune.

#include "ai/MoveToObject.h"
#include "ai/TaskQueue.h"

#include <string>

class GameThing;

class AcquireRuneTask : public TaskQueue {
public:
    static constexpr float kRuneRadiusShare = 1.5f;

    AcquireRuneTask();
    // Null, with the reason in `error`, when the id names no rune.
    static std::unique_ptr<AcquireRuneTask> Make(int32_t unitId, const Vector3& runePosition,
                                                 int32_t runeId, std::string& error);

    const char* GetName() const override { return "AcquireRune"; }
    String GetTargetIcon() const override { return IconOfObject(mRuneId); }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    int32_t GetRuneId() const { return mRuneId; }

protected:
    void OnFinished(const Task& task) override;

private:
    AcquireRuneTask(int32_t unitId, int32_t runeId);

    int32_t mRuneId = 0;
};

class PickupRune : public Task {
public:
    PickupRune();
    PickupRune(int32_t unitId, int32_t runeId);

    int Update() override;
    const char* GetName() const override { return "AcquireRune::PickupRune"; }
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

private:
    int32_t mRuneId = 0;
};

class DeliverRune : public Task {
public:
    static constexpr float kUnitRadiusShare = 1.5f;

    DeliverRune();
    DeliverRune(int32_t unitId, int32_t runeId);
    // Unless delivered, the worker drops the rune.
    ~DeliverRune() override;

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "AcquireRune::DeliverRune"; }
    bool Start() override;
    void Suspend() override;
    bool GetTargetPosition(Vector3& position) const override;
    // The icon of the hive the rune goes to.
    String GetTargetIcon() const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

private:
    void DropRune();

    int32_t mRuneId = 0;
    std::unique_ptr<MoveToObject> mWalk;
    bool mFinished = false; // delivered or dropped: nothing left to drop (not saved)
};

// The hive the player's runes go to (the game server's by default; null restores it).
using HiveFinder = GameThing* (*)(int32_t player);
void SetHiveFinder(HiveFinder finder);
GameThing* FindPlayerHive(int32_t player);
