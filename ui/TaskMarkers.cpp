/*
 * Turns a unit's tasks and orders into numbered markers, works out where each stands in the world
 * and owns the sprites that show them. One number links it all: a task's type or the number chosen
 * for an order kind indexes both the name table and the loaded sprites. Collecting gives only
 * numbers and target points; the place depends on the eye and the ground height, so it has to be
 * worked out again when the eye moves. Sprites must be loaded before Get can return them.
 */
#include "ui/TaskMarkers.h"

#include "ai/OrderRecord.h"
#include "ai/Task.h"
#include "ai/UnitAI.h"
#include "common/renderer/AnimatedSprite.h"
#include "foundation/String.h"

#include <cmath>

namespace {

// The position in this table is the marker number, so entries must stay in step with the task
// types and with MarkerForOrderKind. Several numbers share one picture.
constexpr const char* kSpriteNames[kTaskMarkerCount] = {
    "kMoveTo8.bmp",     "kMoveTo8.bmp",      "kHeal8.bmp",        "kGetRune8.bmp",
    "kAttack8.bmp",     "kGetRune8.bmp",     "kGetRune8.bmp",     "kSuicide8.bmp",
    "kCollect8.bmp",    "kAttack8.bmp",      "kMoveTo8.bmp",      "kGuard8.bmp",
    "kAttack8.bmp",     "kAttack8.bmp",      "kCollect8.bmp",     "kGuard8.bmp",
    "kMoveTo8.bmp",     "kMoveTo8.bmp",      "kPatrol8.bmp",      "kRuneDistraction8.bmp",
    "kRuneFreeze8.bmp", "kRuneTraitor8.bmp", "kRuneTerrify8.bmp", "kRuneTerrify8.bmp",
    "kStop8.bmp"};

constexpr float kBeyond = 5.0f;      // along the line from the eye
constexpr float kAboveGround = 5.0f; // over the ground there
// A marker's size in sprite units (1 is 50 world units a side).
constexpr float kSpriteSize = 0.6f;

} // namespace

int MarkerForOrderKind(int32_t kind) {
    switch (kind) {
    case order_kind::kAttack:
        return 4;
    case order_kind::kAcquireRune:
        return 3;
    case order_kind::kBuild:
        return 10;
    case order_kind::kCollectCrystal:
        return 14;
    case order_kind::kGuardPoint:
        return 15;
    case order_kind::kGuardObject:
        return 11;
    case order_kind::kHeal:
        return 2;
    case order_kind::kMove:
    case order_kind::kScatter:
        return 17;
    case order_kind::kPatrol:
        return 18;
    case order_kind::kHoldPosition:
        return 24;
    default:
        return -1;
    }
}

const char* TaskMarkerSpriteName(int number) {
    return number >= 0 && number < kTaskMarkerCount ? kSpriteNames[number] : nullptr;
}

std::vector<TaskMarker> CollectTaskMarkers(const UnitAI& controller) {
    std::vector<TaskMarker> markers;
    for (const auto& task : controller.GetTasks()) {
        // A patrol is marked at its route points alone; the continue keeps its target position
        // from adding another marker.
        if (task->GetType() == Task::kPatrol) {
            for (const Vector3& point : task->GetRoutePoints())
                markers.push_back({Task::kPatrol, point});
            continue;
        }
        Vector3 point;
        // The type number goes in unchecked; TaskMarkerSpriteName and Get answer null for one
        // outside the table.
        if (task->GetTargetPosition(point))
            markers.push_back({int(task->GetType()), point});
    }
    for (const auto& order : controller.GetOrders()) {
        const int number = MarkerForOrderKind(order->mKind);
        if (number >= 0)
            markers.push_back({number, order->mPoint});
    }
    return markers;
}

Vector3 TaskMarkerGroundPoint(const Vector3& eye, const Vector3& point) {
    Vector3 away = point - eye;
    const float length = away.Length();
    // An eye exactly on the point gives no direction, and the test avoids a division by zero. With
    // the eye at (0, 0, 100) and the point at (30, 0, 60), the 50 unit line is scaled to (3, 0,
    // -4), giving (33, 0, 56).
    if (length > 0.0f)
        away = away * (kBeyond / length);
    return point + away;
}

Vector3 TaskMarkerPlace(const Vector3& eye, const Vector3& point, float groundHeight) {
    Vector3 place = TaskMarkerGroundPoint(eye, point);
    // The height from the line of sight is dropped: over ground at 50 the marker stands at 55.
    place.z = groundHeight + kAboveGround;
    return place;
}

// Defined here, where AnimatedSprite is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TaskMarkerSprites::TaskMarkerSprites() = default;
TaskMarkerSprites::~TaskMarkerSprites() = default;

int TaskMarkerSprites::Load() {
    int loaded = 0;
    for (int number = 0; number < kTaskMarkerCount; ++number) {
        auto sprite = std::make_unique<AnimatedSprite>();
        // A sprite that fails to load leaves its slot as it was, so one missing file does not stop
        // the rest, and a repeated call keeps the earlier sprite.
        if (sprite->Load(String(kSpriteNames[number]), kSpriteSize, kSpriteSize, false)) {
            mSprites[std::size_t(number)] = std::move(sprite);
            ++loaded;
        }
    }
    return loaded;
}

// The slots remain, so Get answers null afterwards and Load can fill them again.
void TaskMarkerSprites::Free() {
    for (auto& sprite : mSprites)
        sprite.reset();
}

// The sprite still belongs to this object; the pointer is good until Free, a Load that replaces
// it, or destruction.
AnimatedSprite* TaskMarkerSprites::Get(int number) const {
    return number >= 0 && number < kTaskMarkerCount ? mSprites[std::size_t(number)].get() : nullptr;
}
