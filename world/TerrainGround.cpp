/*
 * Answers height, normal, visibility, passability and route questions from the terrain engine,
 * with the WorldGround answers or plain defaults when none is set. A route request picks a
 * footprint set by walker width, has SyncFootprints rebuild it if the database or its structure
 * revision has changed, then goes through FindPathOn to the memo and, on a miss, to SearchPathOn.
 * The standing tests use the same sets, so they agree with the routes on what stands where. The
 * sets and the memo are mutable: const queries update them.
 */
#include "world/TerrainGround.h"

#include "terrain/QuadrantFile.h"
#include "terrain/TerrainEngine.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>

float TerrainGround::GetFileHeight(float x, float y) const {
    return mEngine ? mEngine->GetFileHeight(x, y) : WorldGround::GetFileHeight(x, y);
}

float TerrainGround::GetHeight(float x, float y) const {
    return mEngine ? mEngine->GetHeight(x, y) : WorldGround::GetHeight(x, y);
}

float TerrainGround::GetKeptHeight(float x, float y, KeptLeaf& kept) const {
    return mEngine ? mEngine->GetHeight(x, y, kept) : WorldGround::GetKeptHeight(x, y, kept);
}

Vector3 TerrainGround::GetNormal(float x, float y) const {
    if (!mEngine)
        return WorldGround::GetNormal(x, y);
    // Straight up is the answer unless the engine's call overwrites it.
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

std::uint32_t TerrainGround::GetFileSerial() const {
    return mEngine ? mEngine->GetFileSerial() : WorldGround::GetFileSerial();
}

void TerrainGround::KeepFileNormal(float x, float y, KeptFileNormal& kept) const {
    if (!mEngine)
        return WorldGround::KeepFileNormal(x, y, kept);
    mEngine->KeepFileNormal(x, y, kept);
}

float TerrainGround::GetWaterLevel() const {
    return mEngine ? mEngine->GetWaterLevel() : WorldGround::GetWaterLevel();
}

bool TerrainGround::IsNight() const {
    const DayNightCycle* cycle = mEngine ? mEngine->GetDayNight() : nullptr;
    if (!cycle)
        return false;
    const float time = cycle->GetTime();
    // Sunset must be the smaller time on the cycle's clock: with sunset at 10 and sunrise at 14,
    // 12 is night, while 10 and 14 themselves are not. With the two the other way round no time
    // would pass.
    return time > cycle->GetSunsetTime() && time < cycle->GetSunriseTime();
}

bool TerrainGround::HasCulled() const {
    return mEngine && mEngine->GetFrameStamp() != 0;
}

bool TerrainGround::IsPointVisible(const Vector3& point) const {
    return HasCulled() ? mEngine->IsPointVisible(point) : true;
}

bool TerrainGround::IsAnyPointVisible(std::span<const Vector3> points) const {
    // An empty span has no point that could be in view, so it is false even before the first
    // culling.
    return HasCulled() ? mEngine->IsAnyPointVisible(points) : !points.empty();
}

bool TerrainGround::IsSquareVisible(const Vector3& centre, float r) const {
    return HasCulled() ? mEngine->IsSquareVisible(centre, r) : true;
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
                             bool useSetA, float walkerRadius) const {
    if (!mEngine)
        return WorldGround::FindPath(from, to, path, useSetA, walkerRadius);
    // Switched off, routes follow the engine's own search: no footprints, no memo, and the
    // walker's radius plays no part.
    if (!mRoundBuildings)
        return mEngine->FindPath(from, to, path, useSetA);
    return FindPathOn(SyncFootprints(ClearanceFor(walkerRadius)), from, to, path, useSetA,
                      walkerRadius);
}

bool TerrainGround::FindPathRoundRunes(const Vector3& from, const Vector3& to,
                                       std::vector<Vector3>& path, float walkerRadius) const {
    // Only the narrowest class leaves the runes out of its footprints, so a walker wider than 30
    // already goes round them by the ordinary route.
    if (!mEngine || !mRoundBuildings || ClearanceFor(walkerRadius) != 0)
        return FindPath(from, to, path, true, walkerRadius);
    return FindPathOn(SyncFootprints(kNarrowestRoundRunes), from, to, path, true, walkerRadius);
}

bool TerrainGround::FindPathOn(FootprintRoutes& routes, const Vector3& from, const Vector3& to,
                               std::vector<Vector3>& path, bool useSetA, float walkerRadius) const {
    // The caller has just laid the routes' footprints: their database and revision are now.
    const QuadrantFile* file = mEngine->GetLoadedFile();
    TerrainGroundRouteMemo::Question question;
    // Tells apart two questions that may agree in everything else: a narrow walker's ordinary
    // route and its route round the runes use different sets. Any new input to the search has to
    // join the question too, or a remembered route could be given for other conditions.
    question.routes = &routes;
    question.from = from;
    question.to = to;
    question.walkerRadius = walkerRadius;
    question.useSetA = useSetA;
    question.fileSerial = file ? file->GetSerial() : 0;
    question.useObstacles = file && file->mUseObstacles;
    question.objects = GetWorldGame().GetObjects();
    question.revision = ObjectDatabase::GetStructureRevision();
    bool found = false;
    if (mRouteMemo.Recall(question, path, found))
        return found;
    found = SearchPathOn(routes, from, to, path, useSetA, walkerRadius);
    // Failed searches are handed over as well, together with their result.
    mRouteMemo.Keep(question, path, found);
    return found;
}

bool TerrainGround::SearchPathOn(FootprintRoutes& routes, const Vector3& from, const Vector3& to,
                                 std::vector<Vector3>& path, bool useSetA,
                                 float walkerRadius) const {
    const bool found = mEngine->FindPathRound(routes, from, to, path, useSetA);
    std::vector<Vector3> way;
    // The first route stands unless the start is closed, its early legs do not fit the body and a
    // way out exists. The order matters: FindWayOut fills the way, so it must have succeeded
    // before the way's last point is used below.
    if (IsOpenFor(from, walkerRadius) || !LeavesClosedGroundBadly(from, path, walkerRadius) ||
        !FindWayOut(from, walkerRadius, way))
        return found;
    std::vector<Vector3> onward;
    // Searched into a separate vector, so that when no route leads on from the open ground, path
    // still holds the first answer and goes back with its own result.
    if (!mEngine->FindPathRound(routes, way.back(), to, onward, useSetA))
        return found;
    way.insert(way.end(), onward.begin(), onward.end());
    path = std::move(way);
    return true;
}

// Placement and standing creatures ask of the polygons of set A, the set the walks plan on.
bool TerrainGround::IsPassable(const Vector3& point, float radius) const {
    if (!mEngine)
        return WorldGround::IsPassable(point, radius);
    return mEngine->IsPassable(point, radius, true);
}

bool TerrainGround::IsOpenFor(const Vector3& point, float walkerRadius) const {
    if (!IsPassable(point, walkerRadius))
        return false;
    if (!mRoundBuildings)
        return true;
    const std::size_t clearance = ClearanceFor(walkerRadius);
    // A walker of radius 25 is in the class with clearance 20 and must keep 5 more; one of radius
    // 40 has clearance 54 and needs nothing extra.
    const float beyondMargin = MarginBeyondClearance(clearance, walkerRadius);
    FootprintRoutes& routes = SyncFootprints(clearance);
    // Closed as the routes see it: a point between two merged footprints is inside their hull,
    // and a walk sent there ends wherever the route search pushed its end out to.
    if (const QuadrantFile* file = mEngine ? mEngine->GetLoadedFile() : nullptr)
        return !routes.Closes(*file, Vector2(point.x, point.y), beyondMargin);
    // Without a loaded file there are no hulls to ask about, so each footprint is a bare circle,
    // and a point exactly on its edge counts as open.
    for (const Footprint& footprint : routes.GetFootprints()) {
        const float dx = point.x - footprint.centre.x, dy = point.y - footprint.centre.y;
        const float reach = footprint.radius + beyondMargin;
        if (dx * dx + dy * dy < reach * reach)
            return false;
    }
    return true;
}

bool TerrainGround::IsRoomToStand(const Vector3& point, float walkerRadius) const {
    if (!IsOpenFor(point, walkerRadius))
        return false;
    if (!mRoundBuildings)
        return true;
    // A narrow walker's routes pass by runes, and through scenery wedged between buildings: a
    // unit sent to stand on one would stand pressed against it, short of its place. The widest
    // walkers' footprints hold every such object, each its own body plus their clearance.
    for (const Footprint& footprint : SyncFootprints(kClearanceCount - 1).GetFootprints()) {
        const float dx = point.x - footprint.centre.x, dy = point.y - footprint.centre.y;
        // Adds the walker's own radius instead of the widest class's clearance of 142, which would
        // turn a narrow unit away from ground it fits on.
        const float reach = footprint.ObstacleRadius() + walkerRadius;
        if (dx * dx + dy * dy < reach * reach)
            return false;
    }
    return true;
}

std::size_t TerrainGround::ClearanceFor(float walkerRadius) {
    // Steps up while the class's widest walker is narrower than this one: 30 stays in class 0, 31
    // and 48 fall in class 1, 60 in class 2. The bound on c keeps any greater radius in the last
    // class.
    std::size_t c = 0;
    while (c + 1 < kClearanceCount && kWidestWalkers[c] < walkerRadius)
        ++c;
    return c;
}

const std::vector<Footprint>& TerrainGround::GetFootprints(float walkerRadius) const {
    return SyncFootprints(ClearanceFor(walkerRadius)).GetFootprints();
}

FootprintRoutes& TerrainGround::SyncFootprints(std::size_t set) const {
    FootprintRoutes& routes = mFootprints[set];
    Synced& synced = mSynced[set];
    // The set with the runes lies past the end of the clearance tables, so it borrows the
    // narrowest class's entries.
    const std::size_t clearance = set == kNarrowestRoundRunes ? 0 : set;
    const ObjectDatabase* objects = GetWorldGame().GetObjects();
    const uint32_t revision = ObjectDatabase::GetStructureRevision();
    // Both must match: the revision is not tied to one database, so another database with the same
    // number still forces a rebuild.
    if (objects == synced.objects && revision == synced.revision)
        return routes;
    synced = {objects, revision};
    std::vector<Footprint> footprints;
    if (objects) {
        for (const GameThing* object : objects->GetAllObjects()) {
            if (!ObjectDatabase::StandsInTheWay(*object))
                continue;
            // A narrow walker passes between any two runes; a wider one may not, nor one
            // that asks for the way round them.
            if (set == 0 && (object->ObjectTypeBits & type_bits::kRune))
                continue;
            // A building of collision radius 60 gets a footprint of 80, 114 or 202 by class. The
            // flag is true for whatever is not a building, and the clearance is stored beside the
            // sum so the two can be told apart.
            footprints.push_back({Vector2(object->s.mPosition.x, object->s.mPosition.y),
                                  object->GetCollisionRadius() + kWalkerClearances[clearance],
                                  !(object->ObjectTypeBits & type_bits::kBuilding),
                                  kWalkerClearances[clearance]});
        }
    }
    // With no database the list is empty, which clears what an earlier one had laid.
    routes.SetFootprints(std::move(footprints));
    // A class begins where the one below ends: its narrowest walker is taken as 30 for class 1, 48
    // for class 2 and 0 for both narrow sets.
    routes.SetNarrowestWalker(clearance > 0 ? kWidestWalkers[clearance - 1] : 0.0f);
    return routes;
}
