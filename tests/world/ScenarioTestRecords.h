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

// The visible-object part of a scenario record (296 bytes); the fields tests vary are named.
struct VObjectPartFields {
    float heading = 0.0f;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 bboxScale{1.0f, 1.0f, 1.0f};
    int32_t current = 100;
    int32_t total = 100;
    int32_t numRsrc = 1;
    float heightOffset = 0.0f;
    int32_t follow = 0, orient = 0, floats = 0;
    std::string shadow;
    float shadowScale = 1.0f;
    int32_t lightMode = 0;
    int32_t shadowMode = 0;
    std::string icon;
    int32_t killClass = 0;
    std::string display, remains, motionSet;
    int32_t param = 0;
    float lod[3] = {100.0f, 200.0f, 300.0f};
    float resistance[11] = {};
    int32_t selectable = 0;
};

inline Bytes VObjectPart(const VObjectPartFields& f = {}) {
    Bytes b;
    b.F32(f.heading).Vec(f.scale).Vec(f.bboxScale).I32(f.current).I32(f.total).I32(f.numRsrc);
    b.F32(f.heightOffset).I32(f.follow).I32(f.orient).I32(f.floats).Field(f.shadow);
    b.F32(f.shadowScale).I32(f.lightMode).I32(f.shadowMode).Field(f.icon).I32(f.killClass);
    b.Field(f.display).Field(f.remains).Field(f.motionSet).I32(f.param);
    for (float d : f.lod)
        b.F32(d);
    for (float r : f.resistance)
        b.F32(r);
    return b.I32(f.selectable);
}

// The scenery part (104 bytes).
inline Bytes SceneryPart(uint32_t spray = 0, uint32_t gibs = 0, const std::string& ambient = "",
                         const std::string& owner = "", const std::string& event = "") {
    return Bytes().U32(spray).U32(gibs).Field(ambient).Field(owner).Field(event);
}
