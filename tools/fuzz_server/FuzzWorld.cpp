/*
 * Fills an ObjectDatabase with a small fixed set of templates and, on request, copies of them for
 * three players, and cuts raw input into messages. Templates are added first because the instances
 * are cloned from them by name. Debug output is switched off during static initialisation, before
 * either function runs.
 */
#include "tools/fuzz_server/FuzzWorld.h"

#include "foundation/Debugger.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>

namespace {

const bool kQuietLog = [] {
    gDebugger.SetDebugOutputEnabled(false);
    return true;
}();

struct Kind {
    const char* name;
    uint32_t bits;
};

constexpr Kind kKinds[] = {
    {"Spectre", type_bits::kSpectre},
    {"Grunt", type_bits::kCreature | type_bits::kActor | type_bits::kVObject},
    {"HiveBld1", type_bits::kBuilding | type_bits::kHiveBld | type_bits::kVObject},
    {"Rune", type_bits::kRune},
};

} // namespace

void BuildFuzzWorld(ObjectDatabase& objects, bool withInstances) {
    (void)kQuietLog;
    for (const Kind& kind : kKinds) {
        auto* pattern = new GameThing;
        pattern->mName = kind.name;
        pattern->ObjectTypeBits |= kind.bits;
        objects.AddTemplate(pattern);
    }
    if (!withInstances)
        return;
    // Three owners times three kinds take the ids 10 to 18. The position uses the id after its
    // increment, so object 10 stands at (11, 11) and no two share a spot.
    int32_t id = 10;
    for (int32_t owner = 1; owner <= 3; ++owner)
        for (const Kind& kind : {kKinds[1], kKinds[2], kKinds[3]}) {
            GameThing* object = objects.FindTemplate(kind.name)->Clone();
            object->s.mId = id++;
            object->SetPlayerId(owner);
            object->SetPosition(Vector3(float(id), float(id), 0.0f));
            if (!objects.AddObject(object))
                delete object;
        }
    objects.UpdateNextId();
}

std::vector<std::vector<uint8_t>> SplitMessages(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> messages;
    size_t at = 0;
    // Requiring two bytes here keeps size - at - 2 from wrapping below zero. The length is low
    // byte first: 05 00 AA BB asks for five bytes and gets the two that remain. A zero length
    // yields an empty message and still advances.
    while (at + 2 <= size && messages.size() < 64) {
        const size_t length =
            std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2);
        messages.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    return messages;
}
