// The game's own frame with 200 creatures in view: the real program plays the demo scenario in a
// 640 x 480 window on the 16-bit device, two armies of 100 demo creatures fight in front of the
// camera, and each timed iteration is one whole picture as the program draws it (terrain, sky,
// shadows, animated models, effects, the interface over it, and the presentation). The world
// steps between the timed pictures, as the main loop runs it; the fight and the effects' own
// random numbers are seeded, so runs at a like speed draw the same pictures. Counters give the
// median and the worst picture (and the median of the thread's processor time) and what a
// picture drew: triangles, pixels, creatures in view, quadrants built. With QV_SCENE_PICTURES
// set to a folder, five of the pictures are kept there ("scene1.bmp" to "scene5.bmp"), to
// compare what two programs draw.
// Run from the build folder (the game's data in "game").

#include "app/Application.h"
#include "app/BackdropPacer.h"
#include "app/MainLoop.h"
#include "app/WinMain.h"
#include "bench/ThreadTime.h"
#include "common/renderer/Renderer.h"
#include "foundation/Random.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "platform/Ticks.h"
#include "platform/graphics/Device3D.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "tests/app/CameraHold.h"
#include "tests/app/GameDirectory.h"
#include "tests/platform/TempDirectory.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCreatures = 200;
constexpr uint32_t kFrameMilliseconds = 33;
constexpr int kWarmUpFrames = 40; // the armies meet and the first blows land
constexpr const char* kFighters[] = {"ABA", "BAA", "CAA", "Raider", "AAA"};
// Open ground east of army 1's hive, clear of the plateau and the lake.
const Vector3 kBattle(2300.0f, 1600.0f, 0.0f);
const Vector3 kCameraBack(-300.0f, -300.0f, 560.0f);

void IgnoreBox(const char*, const char*) {}

// Keeps pictures 10, 40, 70, 100 and 130 of a run in the folder named by QV_SCENE_PICTURES.
void KeepPicture(int picture) {
    const char* folder = std::getenv("QV_SCENE_PICTURES");
    if (!folder || picture % 30 != 10)
        return;
    const std::string file =
        std::string(folder) + "/scene" + std::to_string(picture / 30 + 1) + ".bmp";
    if (!gRenderer.SaveScreenshot(String(file.c_str())))
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
}

// Where each creature of the scene stands: rows across the ground inside the view, wider with
// the distance, army 1 in the near half and army 2 facing it in the far half.
struct Place {
    Vector3 at;
    int32_t army;
};
std::vector<Place> Formation() {
    constexpr int kRows = 10;
    constexpr float kNearest = 280.0f, kRowStep = 45.0f, kSpread = 0.34f;
    const Vector3 eye = kBattle + kCameraBack;
    const Vector3 ahead = Normalized(Vector3(-kCameraBack.x, -kCameraBack.y, 0.0f));
    const Vector3 right(ahead.y, -ahead.x, 0.0f);
    float total = 0.0f;
    for (int r = 0; r < kRows; ++r)
        total += kNearest + kRowStep * float(r);
    std::vector<Place> places;
    for (int r = 0; r < kRows; ++r) {
        const float distance = kNearest + kRowStep * float(r);
        const int count = r + 1 == kRows ? kCreatures - int(places.size())
                                         : int(std::lround(kCreatures * distance / total));
        for (int k = 0; k < count; ++k) {
            const float across = (float(k) + 0.5f) / float(count) * 2.0f - 1.0f;
            const Vector3 ground = Vector3(eye.x, eye.y, 0.0f) + ahead * distance +
                                   right * (across * kSpread * distance);
            places.push_back({ground, r < kRows / 2 ? 1 : 2});
        }
    }
    return places;
}

// Inside the view's frustum, by the renderer's view and projection (row vectors).
bool InView(const Vector3& p) {
    const auto& v = gRenderer.mViewMatrix.m;
    const auto& m = gRenderer.mProjectionMatrix.m;
    float view[4], clip[4];
    for (int c = 0; c < 4; ++c)
        view[c] = p.x * v[0][c] + p.y * v[1][c] + p.z * v[2][c] + v[3][c];
    for (int c = 0; c < 4; ++c)
        clip[c] = view[0] * m[0][c] + view[1] * m[1][c] + view[2] * m[2][c] + view[3] * m[3][c];
    const float w = clip[3];
    return w > 0.0f && std::fabs(clip[0]) <= w && std::fabs(clip[1]) <= w && clip[2] >= 0.0f &&
           clip[2] <= w;
}

// The scene's creatures still standing, and how many of them the view holds.
struct Army {
    std::vector<Place> places = Formation();
    std::vector<int32_t> ids;
    int spawned = 0;
    bool grounded = false;

    // Replaces the fallen in the ranks and brings back those pushed out of the view, so that
    // the scene stays as full.
    void TopUp(ObjectDatabase& objects, const TerrainEngine& terrain) {
        if (!grounded) {
            for (Place& place : places)
                place.at.z = terrain.GetFileHeight(place.at.x, place.at.y);
            grounded = true;
        }
        std::erase_if(ids, [&](int32_t id) { return !dynamic_cast<Creature*>(objects.Find(id)); });
        for (size_t i = 0; i < ids.size(); ++i)
            if (GameThing* creature = objects.Find(ids[i]); !InView(creature->s.mPosition))
                creature->SetPosition(places[i % places.size()].at);
        while (int(ids.size()) < kCreatures) {
            const GameThing* prototype = objects.FindTemplate(String(kFighters[spawned % 5]));
            const Place& place = places[size_t(spawned % kCreatures)];
            GameThing* made = SpawnObjectForArmy(place.army, prototype, &place.at, false);
            ++spawned;
            if (!made)
                return;
            ids.push_back(made->s.mId);
        }
    }
    int InViewCount(ObjectDatabase& objects) const {
        int count = 0;
        for (int32_t id : ids)
            if (const GameThing* creature = objects.Find(id);
                creature && InView(creature->s.mPosition))
                ++count;
        return count;
    }
};

void BM_SceneWith200Creatures(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string game = FindGameDirectory();
    if (game.empty()) {
        state.SkipWithError("no game folder beside the program: build the data");
        return;
    }
    TempDirectory dir(true);
    namespace fs = std::filesystem;
    fs::copy(game, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(dir.Path() + "/Scenarios/Vorlanx.kav", dir.Path() + "/Scenarios/first.kav");
    platform::SetInstanceLockDirectory(dir.Path().c_str());
    platform::SetMessageBoxSink(IgnoreBox);
    platform::SetSteppedTicksForTesting(true);
    SetMainMenuBackdropPacing(false);

    using Clock = std::chrono::steady_clock;
    std::vector<double> pictures, cpuPictures;
    double triangles = 0, pixels = 0, inView = 0, quadrants = 0;
    int frames = 0;
    Army army;
    bool done = false;
    int screenWidth = 0, screenHeight = 0;
    bool hardware = false;
    SetMainLoopHook([&](uint32_t) {
        platform::AdvanceTicksForTesting(kFrameMilliseconds);
        Application& app = gApplication;
        if (done || !app.mLocalSpectre || !gGameIntf || !app.mObjects || !app.mTerrain ||
            !gRenderer.mDevice)
            return;
        ObjectDatabase& objects = *app.mObjects;
        LookFromAbove(*app.mLocalSpectre, kBattle, kCameraBack);
        army.TopUp(objects, *app.mTerrain);
        if (++frames <= kWarmUpFrames)
            return;
        if (!state.KeepRunning()) {
            done = true;
            RequestQuit();
            return;
        }
        platform::raster::RasterStats& stats = gRenderer.mDevice->Stats();
        const platform::raster::RasterStats before = stats;
        const uint32_t builtBefore = app.mTerrain ? app.mTerrain->GetQuadrantBuildCount() : 0;
        const double cpuStart = ThreadMilliseconds();
        const auto start = Clock::now();
        gRenderer.Render();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpuPictures.push_back(ThreadMilliseconds() - cpuStart);
        KeepPicture(int(pictures.size()));
        state.SetIterationTime(seconds);
        pictures.push_back(seconds * 1000.0);
        triangles += double(stats.triangles - before.triangles);
        pixels += double(stats.pixels - before.pixels);
        inView += army.InViewCount(objects);
        if (app.mTerrain)
            quadrants += app.mTerrain->GetQuadrantBuildCount() - builtBefore;
        screenWidth = app.GetScreenWidth();
        screenHeight = app.GetScreenHeight();
        hardware = gRenderer.IsHardwareDevice();
    });
    // The same fight and the same sparks every run, so that runs and programs compare.
    Random::Seed(50);
    gPresentationRandom.Seed(50u);
    const int exitCode = WinMain("window kav=first.kav");
    SetMainLoopHook(nullptr);
    SetMainMenuBackdropPacing(true);
    platform::SetSteppedTicksForTesting(false);
    platform::SetMessageBoxSink(nullptr);
    platform::SetInstanceLockDirectory(nullptr);
    if (exitCode != kExitNormal || pictures.empty()) {
        state.SkipWithError("the program did not play the demo");
        return;
    }
    const double n = double(pictures.size());
    std::sort(pictures.begin(), pictures.end());
    state.counters["median_ms"] = pictures[pictures.size() / 2];
    state.counters["worst_ms"] = pictures.back();
    std::sort(cpuPictures.begin(), cpuPictures.end());
    state.counters["cpu_median_ms"] = cpuPictures[cpuPictures.size() / 2];
    state.counters["triangles"] = triangles / n;
    state.counters["pixels"] = pixels / n;
    state.counters["creatures_in_view"] = inView / n;
    state.counters["quadrants_built"] = quadrants;
    state.counters["creatures_spawned"] = army.spawned;
    state.counters["width"] = screenWidth;
    state.counters["height"] = screenHeight;
    state.counters["hardware_16bit"] = hardware ? 1 : 0;
}
BENCHMARK(BM_SceneWith200Creatures)
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

} // namespace
