// A seeded fight plays the same however much the presentation draws between its frames: the
// particle fountains, the water and the automatic camera take their random numbers from a
// generator of their own, so a busy or slow screen never changes a game.

#include "common/renderer/SphericalParticleFountain.h"
#include "foundation/Random.h"
#include "server/ObjectDigest.h"
#include "tests/ai/DemoWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "ui/Spectre.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Army 1's four fighters by its hive and army 2's six before theirs.
constexpr int32_t kFirstSquad[] = {44, 45, 46, 47};
constexpr int32_t kSecondSquad[] = {48, 49, 50, 51, 52, 53};
constexpr float kFightSeconds = 40.0f;

// What only shows, drawing many random numbers a frame: a continuous fountain, the water and
// the automatic camera's choices.
class BusyPresentation {
public:
    BusyPresentation() {
        mFountain.Setup(1, kParticles, kParticles, Matrix43(), Vector3::Zero(), 10.0f);
        mFountain.SetSpeed(5.0f, 2.0f);
        mFountain.SetLifetime(0.05f);
        mFountain.EmitAll();
        mCamera.s.mPlayerId = 1;
    }
    void Frame(TerrainEngine& terrain, int frame) {
        mFountain.Update(DemoWorld::kFrameSeconds);
        if (!terrain.GetWaterBody(0))
            terrain.BuildWater();
        terrain.UpdateWater();
        // The frame rate and what is in view change how often these draw.
        for (int step = 0; step <= frame % 7; ++step) {
            mCamera.StopFollowing();
            mCamera.AutoStep();
        }
    }

private:
    static constexpr int kParticles = 200;
    SphericalParticleFountain mFountain;
    Spectre mCamera;
};

std::map<int32_t, int32_t> HealthById(DemoWorld& world) {
    std::map<int32_t, int32_t> health;
    for (const Creature* unit : world.Creatures())
        health[unit->s.mId] = unit->vs.mCurHitPoints;
    return health;
}

// Whether any creature lost health or fell between the two counts.
bool AnyHurt(const std::map<int32_t, int32_t>& before, const std::map<int32_t, int32_t>& after) {
    for (const auto& [id, health] : before) {
        const auto it = after.find(id);
        if (it == after.end() || it->second < health)
            return true;
    }
    return false;
}

struct Outcome {
    std::string record; // every creature's hit points and exact place, and the world's digest
    bool blowsStruck = false;
};

Outcome Fight(uint32_t seed, bool busyPresentation) {
    Outcome outcome;
    DemoWorld world;
    if (!world.Load())
        return outcome;
    BusyPresentation presentation;
    const std::map<int32_t, int32_t> health = HealthById(world);
    Random::Seed(seed);
    DemoWorld::OrderAttacks(1, kFirstSquad, kSecondSquad);
    DemoWorld::OrderAttacks(2, kSecondSquad, kFirstSquad);
    int frame = 0;
    world.Run(kFightSeconds, [&] {
        if (busyPresentation)
            presentation.Frame(world.GetTerrain(), frame);
        ++frame;
        return true;
    });
    outcome.blowsStruck = AnyHurt(health, HealthById(world));
    std::string& record = outcome.record;
    for (const Creature* unit : world.Creatures()) {
        char line[160];
        std::snprintf(line, sizeof line, "%d health %d at %a %a %a\n", unit->s.mId,
                      unit->vs.mCurHitPoints, double(unit->s.mPosition.x),
                      double(unit->s.mPosition.y), double(unit->s.mPosition.z));
        record += line;
    }
    record += DescribeObjects(world.GetObjects());
    return outcome;
}

TEST(SeededFightAndDrawing, TheFightIsTheSameWhateverThePresentationDraws) {
    WorldLogCapture log;
    const Outcome quiet = Fight(1234, false);
    ASSERT_FALSE(quiet.record.empty()) << log.GetText();
    ASSERT_TRUE(quiet.blowsStruck) << quiet.record;
    EXPECT_EQ(Fight(1234, true).record, quiet.record);
}

} // namespace
