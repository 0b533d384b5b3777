// Feeds whole scenario files to the reader over a small flat terrain written at start-up.

#include "foundation/Debugger.h"
#include "platform/DebugOutput.h"
#include "terrain/TerrainEngine.h"
#include "terrain/TerrainFileBuilder.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ScenarioFile.h"
#include "world/WorldGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Prepares a scratch folder once per process, then for each input writes the scenario file, reads
// it into a fresh database and plays the resulting world briefly. The paths are relative, so
// everything depends on the initializer having changed the current folder first. The world game
// and ground are process-wide settings, put in place only for a world that was read and cleared
// again before the next input.
void Quiet(const char*) {}

// A 4 x 4 quadrant map at a fixed height.
void WriteTerrain() {
    TerrainFileBuilder builder;
    builder.header = TerrainFileBuilder::MakeHeader(4, 4);
    builder.records.resize(16);
    // Records are stored row by row, 1024 units apart: row 1, column 2 is record 6, with its
    // origin at (2048, 1024).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            builder.records[size_t(r * 4 + c)].SetOrigin(float(c) * 1024.0f, float(r) * 1024.0f);
    builder.WriteTo("Terrain/demo.ter");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/qv-fuzz-scenario-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the pattern is a writable array. A folder of
    // its own keeps parallel fuzzing processes from overwriting each other's files.
    if (!mkdtemp(pattern))
        std::abort();
    std::filesystem::current_path(pattern);
    std::filesystem::create_directories("Terrain");
    std::filesystem::create_directories("Scenarios");
    WriteTerrain();
    platform::SetDebugOutputSink(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner block closes the file, flushing it before the reader opens it; trunc drops the
        // tail of a longer earlier input.
        std::ofstream file("Scenarios/f.kav", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    ObjectDatabase database;
    std::unique_ptr<TerrainEngine> terrain;
    std::unique_ptr<ScenarioScriptSection> script;
    ScenarioReadContext context;
    int32_t victory = 3;
    context.victorySetting = &victory;
    if (ReadScenarioFile("f.kav", &database, terrain, &script, true, true, context)) {
        // A read world goes on as a game would: visuals, a tick, then every object removed.
        DatabaseWorldGame game(&database);
        // Both globals point at locals of this function, so they must be reset before those go out
        // of scope.
        SetWorldGame(&game);
        SetWorldGround(&context.ground);
        database.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
        float elapsed = 1.5f;
        database.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
        for (GameThing* object : database.GetAllObjects())
            database.MarkForRemoval(object);
        // Runs after the marking loop, while the game and ground are still set for objects being
        // removed.
        database.Update(0.0f);
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
    }
    // The terrain is declared after the database and so destroyed before it; this detaches it
    // first, on failed reads too.
    database.SetTerrain(nullptr);
    return 0;
}
