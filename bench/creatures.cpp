// Creatures on the demo map, hosted headless (the world update without rendering): 500
// creatures walking to far points, each frame as the host runs it; 100 units ordered across
// the map in one frame; and the world update of 500, 2,000 and 8,000 creatures of two armies
// walking and fighting. The counters give the path searches a second of play, the worst and
// 99th-percentile frames, and what the frames did. Run from the build folder (the game's data
// in "game"; QV_GAME_DIR names another). The program works inside the game folder, as the game
// does, so that the creatures have their models and the bodies those give them; the host looks
// at the crowd through the game's camera at 640 x 480, so that only the creatures in view are
// posed, as in play.

#include "ai/SlaveCreatureAI.h"
#include "bench/GameFolder.h"
#include "common/math/Matrix43.h"
#include "common/renderer/Renderer.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "tests/ai/DemoWorld.h"
#include "units/Creature.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kFighters[] = {"ABA", "BAA", "CAA", "Raider", "AAA"};

// Where the creatures stand and walk: a square from a corner of the map, inside its edges.
struct Ground {
    float low = 1300.0f, high = 4800.0f;
};
Ground gGround;

// A square whose size follows the crowd: 8,000 creatures fill the demo map inside its edges and
// fewer stand as close together, so every size sees the same crowding.
Ground GroundFor(int count) {
    constexpr float kLow = 400.0f, kFullSide = 5344.0f, kFullCount = 8000.0f;
    return {kLow, kLow + kFullSide * std::sqrt(float(count) / kFullCount)};
}

// A point on open ground: clear of the plateau and the lake by a margin.
Vector3 OpenPoint() {
    for (;;) {
        const Vector3 p(Random::Range(gGround.low, gGround.high),
                        Random::Range(gGround.low, gGround.high), 0.0f);
        if (std::hypot(p.x - 2300.0f, p.y - 3900.0f) > 520.0f &&
            std::hypot(p.x - 3400.0f, p.y - 2500.0f) > 560.0f)
            return p;
    }
}

// A goal across the ground from where the unit stands (at least 1500 units on the walkers'
// square, two fifths of its side on a smaller one).
Vector3 FarPoint(const Vector3& from) {
    const float least = std::min(1500.0f, 0.4f * (gGround.high - gGround.low));
    for (;;) {
        const Vector3 p = OpenPoint();
        if (DemoWorld::FlatDistance(p, from) > least)
            return p;
    }
}

// The camera of the game at 640 x 480 (its field of view, near plane and the far plane that
// field of view allows), up and behind the point and looking at it, as the player's view of a
// fight. The terrain culls with it, so the objects out of that view are not posed.
void LookAt(DemoWorld& world, const Vector3& at) {
    constexpr float kFieldOfView = std::numbers::pi_v<float> / 4.0f;
    gRenderer.mFieldOfView = kFieldOfView;
    gRenderer.mAspect = 640.0f / 480.0f;
    gRenderer.mAspectFactor = 1.0f;
    gRenderer.mNearPlane = 1.0f;
    gRenderer.mFarPlane = std::cos(kFieldOfView / 2.0f) * 1024.0f;
    TerrainEngine& terrain = world.GetTerrain();
    const Vector3 target(at.x, at.y, terrain.GetHeight(at.x, at.y));
    const Vector3 eye = target + Vector3(-300.0f, -300.0f, 560.0f);
    Matrix43 view;
    view.LookAt(eye, target, Vector3(0.0f, 0.0f, 1.0f));
    terrain.SetViewpointMatrix(eye, Matrix44(view));
    // As a drawn frame of a new view does: the culling then counts, and the ground's heights
    // follow the levels the view draws.
    terrain.AdvanceFrameStamp();
    terrain.SelectAllLevels();
}

// Creatures of the demo's fighting kinds at open points of the ground, of one army or of two
// taking turns, with the camera over the middle of the ground.
std::unique_ptr<DemoWorld> MakeWorld(int count, int armies = 1, Ground ground = Ground()) {
    gGround = ground;
    if (!EnterGameFolder())
        return nullptr;
    auto world = std::make_unique<DemoWorld>(".");
    // The scenario's own creatures draw their first idle motions while it is read: from a
    // seeded generator, not from the clock's seed or what an earlier world left.
    Random::Seed(26);
    if (!world->Load())
        return nullptr;
    const float middle = 0.5f * (ground.low + ground.high);
    LookAt(*world, Vector3(middle, middle, 0.0f));
    Random::Seed(26);
    for (int i = 0; i < count; ++i)
        world->Spawn(kFighters[i % 5], 1 + i % armies, OpenPoint());
    world->Run(1.0f); // every controller has thought once
    return world;
}

// Army 1's creatures by id: units pushed into the lake drown and leave the world.
std::vector<int32_t> ArmyOne(DemoWorld& world) {
    std::vector<int32_t> ids;
    for (Creature* creature : world.Creatures())
        if (creature->s.mPlayerId == 1)
            ids.push_back(creature->s.mId);
    return ids;
}

// Sends the creatures that are still there (the idle ones only, when asked) to far points.
void OrderAway(DemoWorld& world, const std::vector<int32_t>& ids, bool idleOnly, int32_t army = 1) {
    for (int32_t id : ids) {
        Creature* creature = world.Find(id);
        if (!creature || creature->s.mPlayerId != army ||
            (idleOnly && (!creature->mAI || creature->mAI->HasTasks())))
            continue;
        DemoWorld::OrderMove(army, {uint32_t(id)}, FarPoint(creature->s.mPosition));
    }
}

using Clock = std::chrono::steady_clock;

// The frame times' worst and 99th percentile, in milliseconds: a busy machine's stray spike
// shows in the first, the game's own in both.
void ReportFrames(benchmark::State& state, std::vector<double> frames, const char* name) {
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    state.counters[std::string("worst_") + name + "_ms"] = frames.back();
    state.counters[std::string("p99_") + name + "_ms"] = frames[frames.size() * 99 / 100];
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Times a frame on each pass of the benchmark's loop; after each, untimed, `watch` looks at what
// it did, and every 30 frames `between` sends the walkers on. Returns the frame times in
// milliseconds. Never inlined: profiles collect inside it (callgrind --toggle-collect).
template <typename Between, typename Watch>
[[gnu::noinline]] std::vector<double> TimeFrames(benchmark::State& state, DemoWorld& world,
                                                 Between between, Watch watch) {
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = Clock::now();
        world.Frame();
        frames.push_back(Milliseconds(Clock::now() - start));
        state.PauseTiming();
        watch();
        if (frames.size() % 30 == 0)
            between();
        state.ResumeTiming();
    }
    return frames;
}

// What the frames did to the objects: how many moved, and how many creatures were in view and
// posed (their animation playing while in view), summed over the frames watched.
class FrameWatch {
public:
    void operator()(DemoWorld& world) {
        std::unordered_map<int32_t, Vector3> now;
        now.reserve(mLast.size());
        for (const GameThing* object : world.GetObjects().GetAllObjects()) {
            const Vector3& at = object->s.mPosition;
            now.emplace(object->s.mId, at);
            const auto before = mLast.find(object->s.mId);
            if (before != mLast.end() && !(before->second == at))
                ++mMoved;
            if (!(object->ObjectTypeBits & type_bits::kCreature))
                continue;
            const auto& creature = static_cast<const VObject&>(*object);
            mInView += creature.mVisible ? 1 : 0;
            mPosed += creature.mVisible && creature.mAnimPlaying && creature.HasAnimator() ? 1 : 0;
        }
        mLast = std::move(now);
        ++mFrames;
    }
    void Report(benchmark::State& state) const {
        const double frames = double(std::max<int64_t>(mFrames, 1));
        state.counters["objects_moved_per_frame"] = double(mMoved) / frames;
        state.counters["creatures_in_view_per_frame"] = double(mInView) / frames;
        state.counters["creatures_posed_per_frame"] = double(mPosed) / frames;
    }

private:
    std::unordered_map<int32_t, Vector3> mLast;
    int64_t mMoved = 0, mInView = 0, mPosed = 0, mFrames = 0;
};

// 500 creatures walking; those that arrive are sent on again between timed frames.
void BM_FiveHundredWalking(benchmark::State& state) {
    auto world = MakeWorld(500);
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    const std::vector<int32_t> ids = ArmyOne(*world);
    OrderAway(*world, ids, false);
    world->Run(0.5f);
    const int64_t searchesBefore = world->GetPathSearches();
    std::vector<double> frames = TimeFrames(
        state, *world, [&] { OrderAway(*world, ids, true); }, [] {});
    const double gameSeconds = double(frames.size()) * DemoWorld::kFrameSeconds;
    ReportFrames(state, std::move(frames), "frame");
    state.counters["path_searches_per_game_s"] =
        double(world->GetPathSearches() - searchesBefore) / gameSeconds;
    state.counters["creatures_left"] = double(world->Creatures().size());
}
BENCHMARK(BM_FiveHundredWalking)->Unit(benchmark::kMillisecond);

// 100 units ordered across the map at once: the frame that takes the order plans every route.
void BM_HundredOrderedInOneFrame(benchmark::State& state) {
    auto world = MakeWorld(100);
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    const std::vector<int32_t> ids = ArmyOne(*world);
    int64_t searches = 0;
    std::vector<double> frames;
    double planning = 0.0;
    for (auto _ : state) {
        const int64_t before = world->GetPathSearches();
        const auto start = Clock::now();
        OrderAway(*world, ids, false);
        world->Frame();
        const double ms = Milliseconds(Clock::now() - start);
        frames.push_back(ms);
        planning += ms;
        searches += world->GetPathSearches() - before;
        state.PauseTiming();
        world->Run(0.3f); // the walk under way before the next order
        state.ResumeTiming();
    }
    ReportFrames(state, std::move(frames), "order_frame");
    state.counters["path_searches_per_s"] = double(searches) / (planning / 1000.0);
}
BENCHMARK(BM_HundredOrderedInOneFrame)->Unit(benchmark::kMillisecond);

// The world update as the armies grow: two armies mixed over a square that grows with them (the
// same crowding at every size, 8,000 filling the map), every other creature walking to far
// points (sent on again when it arrives), the rest standing and fighting the enemies that come
// into sight, each under its own controller.
void BM_WorldUpdate(benchmark::State& state) {
    const int count = int(state.range(0));
    const Ground ground = GroundFor(count);
    auto world = MakeWorld(count, 2, ground);
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    std::vector<int32_t> walkers;
    for (Creature* creature : world->Creatures())
        if (creature->s.mId % 2 == 0)
            walkers.push_back(creature->s.mId);
    for (int32_t army : {1, 2})
        OrderAway(*world, walkers, false, army);
    world->Run(0.5f); // the routes are planned
    const CollisionDetector& detector = world->GetObjects().GetCollisionDetector();
    const int64_t contactsBefore = detector.GetContactCount();
    const int64_t rebuildsBefore = detector.GetRebuildCount();
    const int64_t refreshesBefore = detector.GetRefreshCount();
    const size_t creaturesBefore = world->Creatures().size();
    double walked = 0.0;
    std::vector<std::pair<int32_t, Vector3>> last;
    const auto measure = [&] {
        for (const auto& [id, at] : last)
            if (const Creature* creature = world->Find(id))
                walked += DemoWorld::FlatDistance(creature->s.mPosition, at);
        last.clear();
        for (const Creature* creature : world->Creatures())
            last.emplace_back(creature->s.mId, creature->s.mPosition);
    };
    measure();
    FrameWatch watch;
    std::vector<double> frames = TimeFrames(
        state, *world,
        [&] {
            measure();
            for (int32_t army : {1, 2})
                OrderAway(*world, walkers, true, army);
        },
        [&] { watch(*world); });
    measure();
    const double frameCount = double(frames.size());
    double total = 0.0;
    for (double ms : frames)
        total += ms;
    state.counters["creatures"] = double(creaturesBefore);
    state.counters["creatures_left"] = double(world->Creatures().size());
    state.counters["contacts_per_frame"] =
        double(detector.GetContactCount() - contactsBefore) / frameCount;
    state.counters["distance_walked_per_frame"] = walked / frameCount;
    // The collision table: rebuilt once a frame at the end of the host's update (from what the
    // objects told of, or whole), and brought up to date after comings and goings.
    state.counters["rebuilds_per_frame"] =
        double(detector.GetRebuildCount() - rebuildsBefore) / frameCount;
    state.counters["tables_brought_up_to_date_per_frame"] =
        double(detector.GetRefreshCount() - refreshesBefore) / frameCount;
    state.counters["us_per_creature"] = total * 1000.0 / frameCount / double(creaturesBefore);
    state.counters["ground_side"] = ground.high - ground.low;
    state.counters["frames"] = frameCount;
    watch.Report(state);
    ReportFrames(state, std::move(frames), "frame");
}
// The same five seconds of game time at every size, so that every run and every size measures
// the same stretch of the walk and the fights (a run of fixed real time saw 60 s of play at 500
// and under one at 8,000).
BENCHMARK(BM_WorldUpdate)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

} // namespace
