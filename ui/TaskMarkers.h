#pragma once
// The markers the interface stands in the world, while Shift is held, over where the first
// selected unit's running tasks and pending orders lead: which sprite goes where, and the sprites.

#include "common/math/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AnimatedSprite;
class UnitAI;

struct TaskMarker {
    int number; // a task's type number, or the number an order kind shows
    Vector3 point;
};

constexpr int kTaskMarkerCount = 25;

// The marker of an order kind; -1 for the kinds that show none.
int MarkerForOrderKind(int32_t kind);
// The sprite file of a marker number; null outside 0..24.
const char* TaskMarkerSpriteName(int number);
// Every task that reports a target position (a patrol at each of its points), then every
// pending order of a kind that shows a marker, in list order.
std::vector<TaskMarker> CollectTaskMarkers(const UnitAI& controller);
// Where a marker over `point` is drawn: 5 units beyond it along the line from the eye, at
// `groundHeight` there plus 5.
Vector3 TaskMarkerPlace(const Vector3& eye, const Vector3& point, float groundHeight);
// The point `TaskMarkerPlace` takes the ground height of.
Vector3 TaskMarkerGroundPoint(const Vector3& eye, const Vector3& point);

class TaskMarkerSprites {
public:
    TaskMarkerSprites();
    ~TaskMarkerSprites();
    TaskMarkerSprites(const TaskMarkerSprites&) = delete;
    TaskMarkerSprites& operator=(const TaskMarkerSprites&) = delete;

    // Loads the sprite of every marker number; returns how many loaded.
    int Load();
    void Free();
    // Null when the number's sprite is not loaded.
    AnimatedSprite* Get(int number) const;

private:
    std::array<std::unique_ptr<AnimatedSprite>, kTaskMarkerCount> mSprites;
};
