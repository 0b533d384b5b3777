// Feeds arbitrary bytes to the world's readers. The first byte chooses: a save's objects section
// (then saved again, loaded again, ticked, purged and dumped), a scenario's templates and
// instances, or one state record read into an object, which must then write back stably.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

const bool kQuietLog = [] {
    gDebugger.SetDebugOutputEnabled(false);
    return true;
}();

void AddTemplates(ObjectDatabase& objects) {
    for (const char* name : {"Rock", "Tree", "Spectre"}) {
        GameThing* object = CreateObjectByName(name[0] == 'R' ? "GameThing" : name);
        if (!object)
            object = CreateObjectByName("Scenery");
        object->mName = name;
        objects.AddTemplate(object);
    }
}

void Exercise(ObjectDatabase& objects) {
    float elapsed = 0.5f;
    objects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
    objects.Update(4.0f);
    objects.DumpObjects();
}

void LoadSave(const std::string& bytes) {
    ObjectDatabase objects;
    AddTemplates(objects);
    std::istringstream file(bytes, std::ios::binary);
    objects.LoadObjects(file);
    std::ostringstream saved(std::ios::binary);
    if (objects.SaveObjects(saved)) {
        ObjectDatabase again;
        AddTemplates(again);
        std::istringstream reread(saved.str(), std::ios::binary);
        if (!again.LoadObjects(reread))
            __builtin_trap(); // what we wrote must read back
    }
    Exercise(objects);
}

void ReadScenario(const std::string& bytes) {
    ObjectDatabase objects;
    std::istringstream file(bytes, std::ios::binary);
    if (objects.ReadTemplates(file))
        objects.ReadInstances(file, 0.0f, 1.0f);
    if (GameThing* first = objects.GetTemplateAt(0))
        objects.CreateFromTemplate(first, Vector3(1.0f, 2.0f, 3.0f));
    Exercise(objects);
}

std::string Written(GameThing& object, int id) {
    Buffer buffer(4096);
    object.HandleMessage(id, reinterpret_cast<intptr_t>(&buffer), 0);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}

// A record read once writes out the same bytes however often it goes round.
void ReadRecord(const std::string& bytes, int readId) {
    std::string input = bytes;
    GameThing first;
    Buffer buffer(reinterpret_cast<uint8_t*>(input.data()), input.size());
    first.HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
    std::string once = Written(first, readId - 1);
    GameThing second;
    Buffer again(reinterpret_cast<uint8_t*>(once.data()), once.size());
    second.HandleMessage(readId, reinterpret_cast<intptr_t>(&again), 0);
    if (Written(second, readId - 1) != once)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] & 3) {
    case 0:
        LoadSave(bytes);
        break;
    case 1:
        ReadScenario(bytes);
        break;
    case 2:
        ReadRecord(bytes, MsgReadState);
        break;
    default:
        ReadRecord(bytes, MsgReadNetworkState);
        break;
    }
    return 0;
}
