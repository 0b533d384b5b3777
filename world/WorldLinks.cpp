#include "world/WorldLinks.h"

#include "foundation/Buffer.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <algorithm>

namespace {

StandaloneServerFront gStandaloneFront;
WorldShell gQuietShell;

} // namespace

namespace world_links {

WorldServerFront* gServerFront = &gStandaloneFront;
WorldShell* gWorldShell = &gQuietShell;

} // namespace world_links

void StandaloneServerFront::RemoveObject(int32_t, int32_t id) {
    if (mObjects)
        mObjects->MarkForRemoval(mObjects->Find(id));
}

void StandaloneServerFront::Broadcast(std::unique_ptr<Buffer> message) {
    if (message)
        ++mBroadcasts;
}

int32_t FlatWorldTerrain::WorldToQuadrant(float coordinate) const {
    if (mQuadrantsPerSide <= 0)
        return 0;
    // Negative and NaN coordinates count as 0; huge ones saturate instead of overflowing.
    const float quadrant =
        coordinate > 0.0f ? std::min(coordinate * (1.0f / kQuadrantSize), 2.0e9f) : 0.0f;
    // With 64 quadrants a coordinate of 70000 gives 68.36, cut to 68, and wraps to 4. The cap of
    // 2.0e9 still fits an int32_t, which keeps the cast defined.
    return int32_t(quadrant) % mQuadrantsPerSide;
}

bool FlatWorldTerrain::GetWorldSize(float& x, float& y) const {
    if (mQuadrantsPerSide <= 0)
        return false;
    x = y = float(mQuadrantsPerSide) * kQuadrantSize;
    return true;
}

void SetServerFront(WorldServerFront* front) {
    world_links::gServerFront = front ? front : &gStandaloneFront;
}

void SetWorldShell(WorldShell* shell) {
    world_links::gWorldShell = shell ? shell : &gQuietShell;
}
