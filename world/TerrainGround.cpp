#include "world/TerrainGround.h"

#include "terrain/TerrainEngine.h"

float TerrainGround::GetFileHeight(float x, float y) const {
    return mEngine ? mEngine->GetFileHeight(x, y) : WorldGround::GetFileHeight(x, y);
}

float TerrainGround::GetHeight(float x, float y) const {
    return mEngine ? mEngine->GetHeight(x, y) : WorldGround::GetHeight(x, y);
}

Vector3 TerrainGround::GetNormal(float x, float y) const {
    if (!mEngine)
        return WorldGround::GetNormal(x, y);
    Vector3 normal(0.0f, 0.0f, 1.0f);
    mEngine->GetNormal(x, y, normal);
    return normal;
}

Vector3 TerrainGround::GetFileNormal(float x, float y) const {
    if (!mEngine)
        return WorldGround::GetFileNormal(x, y);
    Vector3 normal(0.0f, 0.0f, 1.0f);
    mEngine->GetFileNormal(x, y, normal);
    return normal;
}

float TerrainGround::GetWaterLevel() const {
    return mEngine ? mEngine->GetWaterLevel() : WorldGround::GetWaterLevel();
}

bool TerrainGround::IsNight() const {
    const DayNightCycle* cycle = mEngine ? mEngine->GetDayNight() : nullptr;
    if (!cycle)
        return false;
    const float time = cycle->GetTime();
    return time > cycle->GetSunsetTime() && time < cycle->GetSunriseTime();
}

bool TerrainGround::HasCulled() const {
    return mEngine && mEngine->GetFrameStamp() != 0;
}

bool TerrainGround::IsPointVisible(const Vector3& point) const {
    return HasCulled() ? mEngine->IsPointVisible(point) : true;
}

bool TerrainGround::IsSegmentVisible(const Vector3& a, const Vector3& b) const {
    return HasCulled() ? mEngine->IsSegmentVisible(a, b) : true;
}

bool TerrainGround::LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const {
    if (!mEngine)
        return WorldGround::LineOfSight(from, to, hit);
    // The engine's query only remembers its last hit, for its debug drawing.
    return const_cast<TerrainEngine*>(mEngine)->LineOfSight(from, to, hit);
}

bool TerrainGround::FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                             bool useSetA) const {
    if (!mEngine)
        return WorldGround::FindPath(from, to, path, useSetA);
    return mEngine->FindPath(from, to, path, useSetA);
}
