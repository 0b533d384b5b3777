#pragma once
// The base part of a scenario record, for the tests of the classes and the scenario reader.

#include "tests/world/WorldTestSupport.h"

// 92 bytes: id, player, script index, position, collision type and radius, centre offset,
// flags, resource name, duration, two words.
inline Bytes ThingRecord(int32_t id, float x, float y, int32_t collision = 0) {
    return Bytes()
        .I32(id)
        .I32(1)
        .I32(-1)
        .Vec({x, y, 0.0f})
        .I32(collision)
        .F32(8.0f)
        .Vec({0.0f, 0.0f, 4.0f})
        .I32(0)
        .Field("")
        .F32(0.0f)
        .I32(0)
        .I32(1);
}
