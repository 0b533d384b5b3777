/*
 * Builds the bytes of a building's scenario record and reads them back into an object. Each part
 * builder writes one stretch of the record in file order, and BuildingRecord joins them, with the
 * part of a special kind such as a mine last. ReadBuilding feeds the result to a new building,
 * which a test may then put into the game. Tests that pay for something call StartGame first, then
 * Give to fill the store of player 1 and Anima to see what is left.
 */
#pragma once
// Shared by the building tests: record builders for every building kind, and a fixture with a
// host server whose player 1 has a viewpoint store to pay from.

#include "server/ServerFront.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/world/MoverTestSupport.h"
#include "tests/world/ScenarioTestRecords.h"
#include "units/AnimaPlant.h"
#include "units/GunTower.h"
#include "units/HiveBld.h"
#include "units/Mine.h"

#include <memory>
#include <sstream>
#include <string>

// The building's own part of a scenario record (328 bytes).
struct BuildingPartFields {
    float cost[3] = {30.0f, 0.0f, 10.0f};
    float capacity[3] = {100.0f, 50.0f, 0.0f};
    std::string nameKey = "BldName";
    float animStart = 0.25f;
    float fullScaleProgress = 0.5f;
    float startScale = 0.2f;
    float buildTime = 10.0f;
    std::string sounds[Building::kSoundCount] = {"hurt", "build", "done", "die",
                                                 "ui",   "work",  "made"};
    int32_t intAttribute = 2;
    uint32_t zotsKind = 3;
    float recordValues[2] = {400.0f, 0.5f};
};

inline Bytes BuildingPart(const BuildingPartFields& f = {}) {
    Bytes b;
    for (float v : f.cost)
        b.F32(v);
    for (float v : f.capacity)
        b.F32(v);
    // The three 7.0 and the zero after the name hold places in the layout that BuildingPartFields
    // does not set. The numbers of the part take 72 bytes, and the name and seven sounds take 32
    // each, which makes 328.
    b.F32(7.0f).F32(7.0f).F32(7.0f).Field(f.nameKey).I32(0);
    b.F32(f.animStart).F32(f.fullScaleProgress).F32(f.startScale).F32(f.buildTime);
    for (const std::string& sound : f.sounds)
        b.Field(sound);
    return b.I32(f.intAttribute).U32(f.zotsKind).F32(f.recordValues[0]).F32(f.recordValues[1]);
}

// The extra bytes must suit the type that reads them, for example MinePart() for
// ReadBuilding<Mine>. A plain building leaves them empty.
inline std::string BuildingRecord(const BuildingPartFields& f = {}, const Bytes& extra = {},
                                  const VObjectPartFields& visible = {}) {
    return Bytes()
        .Raw(ThingRecord(5, 0.0f, 0.0f).str())
        .Raw(VObjectPart(visible).str())
        .Raw(SceneryPart().str())
        .Raw(BuildingPart(f).str())
        .Raw(extra.str())
        .str();
}

inline Bytes PlantPart(float tapRadius = 200.0f, float nodeStart = 0.5f, float nodeEnd = 1.5f,
                       const std::string& node = "Bulb", const std::string& sound = "suck") {
    return Bytes().F32(tapRadius).F32(nodeStart).F32(nodeEnd).Field(node).Field(sound);
}

inline Bytes MinePart(const std::string& effect = "Boom", int32_t damage = 80,
                      float radius = 120.0f, int32_t type = 1, int32_t damageType = 3) {
    return Bytes().Field(effect).I32(damage).F32(radius).I32(0).I32(type).I32(damageType);
}

inline Bytes TowerPart(float fireRate = 1.0f, const std::string& shot = "TowerShot",
                       float damageFactor = 1.5f, const std::string& turret = "Turret") {
    return Bytes().F32(fireRate).Field(shot).F32(damageFactor).Field(turret);
}

// A host server with player 1, its viewpoint holding up to 1000 of each kind.
class BuildingFixture : public MoverFixture {
protected:
    BuildingFixture() : mEnvironment(mLog) {
        auto* spectre = new TestViewpoint;
        spectre->mName = "Spectre";
        mObjects.AddTemplate(spectre);
        auto server = std::make_unique<RealServer>(&mObjects, &mEnvironment);
        mHost = server.get();
        InstallServer(std::move(server));
    }
    ~BuildingFixture() override {
        // The server uses mObjects and mEnvironment through pointers, so it is shut down while
        // both still exist. The front is then set back to the base fixture's server, and mHost is
        // not to be used after this.
        ShutdownServer();
        SetServerFront(&mServer);
    }

    // Starts the game: every object added so far is listed for its owner.
    void StartGame() {
        mObjects.UpdateNextId();
        ASSERT_TRUE(mHost->Start());
        ASSERT_TRUE(mHost->AddPlayer(1, -1, "Host"));
    }
    // Amounts of zero or less are skipped. Player 1 exists only after StartGame, so call that
    // first.
    void Give(float a, float b, float c) {
        const float amounts[3] = {a, b, c};
        for (int kind = 0; kind < 3; ++kind)
            if (amounts[kind] > 0.0f)
                mHost->IncreasePlayerAnima(1, amounts[kind], kind);
    }
    float Anima(int kind) { return mHost->GetRecord(1)->mAnima[kind]; }

    template <typename T = Building>
    T* ReadBuilding(const BuildingPartFields& f = {}, const Bytes& extra = {},
                    const VObjectPartFields& visible = {}) {
        auto* building = new T;
        // EXPECT is used because ASSERT cannot return from a function that gives back a value. The
        // building is returned even when the read failed, and the caller has to see to its
        // lifetime.
        EXPECT_EQ(Read(*building, BuildingRecord(f, extra, visible)), 1);
        return building;
    }

    // The log is declared before the environment because the environment's constructor takes it,
    // and members are built in the order of declaration.
    StepLog mLog;
    SpyEnvironment mEnvironment;
    RealServer* mHost = nullptr;
};
