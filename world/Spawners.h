#pragma once
// Map objects that live for one tick of the host: a launcher that makes a number of objects of
// two templates and throws the movable ones into the air, and a random spawn that rolls once and
// makes one of three templates by cumulative chance, or nothing. Each removes itself after its
// tick.

#include "foundation/String.h"
#include "world/GameThing.h"

// The sound a one-tick spawner plays: a reference taken when it is used, dropped with the
// spawner.
class SpawnerSound {
public:
    SpawnerSound() = default;
    SpawnerSound(const SpawnerSound& other) : mId(other.mId) {}
    SpawnerSound& operator=(const SpawnerSound&) = delete;
    ~SpawnerSound();

    // Takes a reference (once) and, when `play`, plays the sound at the position.
    void Use(const Vector3& position, bool play);
    bool Read(std::istream& file);

    uint16_t mId = 0;

private:
    bool mLoaded = false;
};

// The tick and the scenario record of both: the host's first tick acts and removes the spawner
// (a client's copy never acts); the record adds the spawner's part to GameThing's.
class OneTickSpawner : public GameThing {
public:
    OneTickSpawner() = default;
    OneTickSpawner(const OneTickSpawner& other) = default;
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

protected:
    virtual void Act() = 0;
    virtual int ReadSpawnerPart(std::istream& file) = 0;
};

class ObjectLauncher : public OneTickSpawner {
public:
    static constexpr int kExtraPartSize = 104;
    static constexpr int32_t kArmy = 5;
    static constexpr int32_t kMaxCount = 0xFFFF; // what the saved count keeps

    ObjectLauncher();
    ObjectLauncher(const ObjectLauncher& other);

    GameThing* Clone() const override { return new ObjectLauncher(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void Launch();

    String mClassA, mClassB;
    int32_t mCountA = 0, mCountB = 0;
    SpawnerSound mLaunchSound;

private:
    void Act() override { Launch(); }
    int ReadSpawnerPart(std::istream& file) override;
};

class RandomThing : public OneTickSpawner {
public:
    static constexpr int kExtraPartSize = 140;

    RandomThing();
    RandomThing(const RandomThing& other);

    GameThing* Clone() const override { return new RandomThing(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Rolls the shared generator once; what it made, or null.
    GameThing* Roll();
    // The class a roll of r in 0..1 makes; null for none.
    const String* Choose(float r) const;

    String mClassA, mClassB, mClassC;
    float mChanceA = 0.0f, mChanceB = 0.0f, mChanceC = 0.0f;
    SpawnerSound mSpawnSound;

private:
    void Act() override { Roll(); }
    int ReadSpawnerPart(std::istream& file) override;
};
