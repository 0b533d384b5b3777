#pragma once
// An order to a unit: what to do, where, to what, and the way points of a patrol.

#include "common/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class Buffer;

struct Order {
    enum Kind : uint32_t {
        kStop = 0,
        kAttack = 1,
        kAcquireRune = 2,
        kBuild = 3,
        kCollectCrystal = 4,
        kNoTask = 5,
        kGuardPoint = 6,
        kGuardObject = 7,
        kHeal = 8,
        kMove = 9,
        kPatrol = 10,
        kScatter = 11,
        kAbortTask = 12,
        kFrozen = 13,
        kDistracted = 14,
        kTraitor = 15,
        kTerrify = 16,
        kTerrified = 17,
        kHoldPosition = 18,
    };
    // The fixed part of a record: kind, point, target, flag, point count.
    static constexpr std::size_t kFixedRecordSize = 4 + 12 + 4 + 1 + 2;

    uint32_t kind = kStop;
    Vector3 point = Vector3::Zero();
    uint32_t target = 0;
    std::vector<Vector3> points;
    uint8_t flag = 0;

    void Save(Buffer& buffer) const;
    // Null, with a log line, when the record is cut short.
    static std::unique_ptr<Order> Load(Buffer& buffer);
};
