#pragma once
// The order kinds a unit's controller knows, and an order's record in saves.

#include "server/Order.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class Buffer;

namespace order_kind {
enum : int32_t {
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
} // namespace order_kind

// The fixed part of a record: kind, point, target, flag, point count.
constexpr std::size_t kOrderFixedRecordSize = 4 + 12 + 4 + 1 + 2;

void SaveOrder(Buffer& buffer, const Order& order);
// Null, with a log line, when the record is cut short.
std::unique_ptr<Order> LoadOrder(Buffer& buffer);
