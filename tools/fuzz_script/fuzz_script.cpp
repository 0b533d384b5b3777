// Feeds script sections and save sections to the scenario script over a small world.

#include "foundation/SaveGameFile.h"
#include "platform/DebugOutput.h"
#include "server/ScenarioScript.h"
#include "server/ScriptStandaloneGame.h"
#include "world/GameThing.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/VObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Tests the scenario script in two ways, chosen by whether the first input byte is even or odd.
// Even bytes read the rest as a script section, start it and run it for a few steps. Odd bytes
// read a fixed script and load the rest into it as a save section, through a file in the scratch
// folder made at start-up. Each input gets its own FuzzWorld, so no objects carry over.
void Quiet(const char*) {}

// A few objects of the kinds the actions look at, in groups -1, 0 and 1.
class FuzzWorld {
public:
    FuzzWorld() {
        for (int32_t id = 1; id <= 3; ++id)
            Add(new GameThing, id, id % 3);
        auto* rect = new KeyRect;
        rect->mCornerX = 500.0f;
        rect->mCornerY = 500.0f;
        Add(rect, 4, 0);
        Add(new VObject, 5, 2);
        auto* shape = new GameThing;
        shape->mName = "Thing";
        mObjects.AddTemplate(shape);
        // Spreads the groups by id: ids 1 and 4 get group 0, ids 2 and 5 group 1, and id 3 group
        // -1.
        for (GameThing* object : mObjects.GetAllObjects())
            object->mScriptIndex = object->s.mId % 3 - 1;
    }
    void Add(GameThing* object, int32_t id, int32_t player) {
        object->s.mId = id;
        object->s.mPlayerId = player;
        mObjects.AddObject(object);
    }

    // Must stay above mGame, which is constructed from it and destroyed before it.
    ObjectDatabase mObjects;
    ScriptStandaloneGame mGame{mObjects};
};

// A script of an integer, a float and a text variable, which a save section fills.
std::string ThreeVariables() {
    // The words are copied as raw bytes in the machine's own order. The explicit length matters,
    // because a zero byte would end a plain C string.
    const uint32_t words[] = {3, 1, 2, 3, 0, 0};
    return std::string(reinterpret_cast<const char*>(words), sizeof(words));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/qv-fuzz-script-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    std::filesystem::current_path(pattern);
    platform::SetDebugOutputSink(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // Declared before the script, so the attached game is still alive when the script is
    // destroyed.
    FuzzWorld world;
    ScenarioScript script;
    if (data[0] % 2 == 0) {
        std::istringstream in(bytes);
        // The remaining bits of the byte pick a value from -1 to 2: byte 2 gives 0, byte 6 gives 2
        // and byte 8 wraps back to -1.
        if (!script.Read(in, int32_t(data[0] / 2) % 4 - 1))
            return 0;
        script.Attach(&world.mGame);
        script.Start();
        for (int step = 0; step < 4; ++step)
            script.Process(1.7f);
        return 0;
    }
    std::istringstream in(ThreeVariables());
    // This text is fixed, not fuzzed, so a refusal means the reader and ThreeVariables disagree.
    if (!script.Read(in, -1))
        std::abort();
    if (FILE* file = std::fopen("save.bin", "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    SaveGameFile save;
    // The variables must exist before the load can fill them, and a refused save is never attached
    // or processed. Start is not called on this path.
    if (save.OpenForReading("save.bin") && script.Load(save)) {
        script.Attach(&world.mGame);
        script.Process(5.0f);
    }
    return 0;
}
