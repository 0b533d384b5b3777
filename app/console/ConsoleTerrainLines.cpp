// Console commands that draw diagnostic lines over the terrain: line of sight, point files,
// path searches, normals and placement tests.
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsolePointFile.h"
#include "app/console/ConsoleSupport.h"
#include "foundation/Debugger.h"
#include "platform/FileSystem.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "world/GameThing.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace console {

namespace {

// LOS adds this to the z of each object's position, so the sight lines run above the positions
// themselves.
constexpr float kEyeHeight = 10.0f;
constexpr float kNormalLength = 48.0f;
// The refusal text in PlaceTest spells out the 20, so the two have to be changed together.
constexpr float kPlacementRadius = 20.0f;

// Each call takes a new set from the terrain, so sets add up until ClearLineSets is called. With
// followGround the z of each point is dropped and only x and y are handed on; without it the
// points are used at their own heights.
void AddLineSet(TerrainEngine& terrain, const std::vector<Vector3>& points, bool followGround) {
    const int set = terrain.AllocLineSet();
    if (!followGround) {
        terrain.SetLineSet(set, int(points.size()), points.data());
        return;
    }
    std::vector<Vector2> ground;
    for (const Vector3& point : points)
        ground.emplace_back(point.x, point.y);
    terrain.SetGroundLineSet(set, int(ground.size()), ground.data());
}

float GroundDistance(const Vector3& a, const Vector3& b) {
    // Height is left out, so a path's length is measured on the map and not along the slope.
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The terrain engine and the ground point under the pointer, for the commands that act there.
TerrainEngine* TerrainAtPointer(Vector3& point) {
    TerrainEngine* terrain = GetTerrain();
    // The pick comes last, so a networked game or an absent terrain returns null without one. The
    // point may be used only when the result is not null.
    if (RefusedWhenNetworked() || !terrain || !PickGroundPoint(point))
        return nullptr;
    return terrain;
}

} // namespace

bool LOS() {
    TerrainEngine* terrain = GetTerrain();
    GameIntf* gameIntf = GetInterface();
    ObjectDatabase* objects = GetObjects();
    if (RefusedWhenNetworked() || !terrain || !gameIntf || !objects)
        return false;
    std::vector<const GameThing*> seen;
    // The first id without a live object ends the list instead of being skipped: with a selection
    // of 5, 9 and 12 where 9 is gone, only 5 is kept.
    for (int32_t id : gameIntf->mSelection) {
        const GameThing* object = FindLiveObject(id);
        if (!object)
            break;
        seen.push_back(object);
    }
    // The first object is the observer, so at least one more is needed as a target.
    if (seen.size() < 2)
        return false;
    std::vector<Vector3> points;
    for (const GameThing* object : seen)
        points.push_back(object->s.mPosition + Vector3(0.0f, 0.0f, kEyeHeight));
    // Every ray starts at the observer, points[0], which is never overwritten. With three objects
    // the tests are 0 to 1 and 0 to 2. A blocked target's point is replaced by the hit after its
    // own test, so the drawn line ends at the obstacle.
    for (size_t i = 1; i < points.size(); ++i) {
        Vector3 hit;
        const bool blocked = terrain->LineOfSight(points[0], points[i], hit);
        if (blocked)
            points[i] = hit;
        gDebugger << seen[0]->mName.GetText() << (blocked ? " can't see " : " can see ")
                  << seen[i]->mName.GetText() << '\n';
    }
    gDebugger << std::flush;
    gDebugger.Flush();
    // Old lines are cleared only after the tests succeed, so a refused command leaves the earlier
    // drawing in place.
    terrain->ClearLineSets();
    AddLineSet(*terrain, points, false);
    return true;
}

bool LineSet() {
    TerrainEngine* terrain = GetTerrain();
    const char* name = NextConsoleWord();
    if (RefusedWhenNetworked() || !terrain || !name)
        return false;
    const std::string fileName = std::string(name) + ".pts";
    std::ifstream stream(platform::ResolvePath(fileName));
    std::vector<PointFilePolygon> polygons;
    // A file that cannot be opened and one that cannot be parsed end in the same message. Both
    // return before ClearLineSets, so the lines shown so far remain.
    if (!stream || !ReadPointFile(stream, polygons)) {
        gDebugger << "problem with input from " << fileName << '\n' << std::flush;
        gDebugger.Flush();
        return false;
    }
    terrain->ClearLineSets();
    for (const PointFilePolygon& polygon : polygons) {
        std::vector<Vector3> points;
        // The z of 0 is only a filler, because AddLineSet drops it when the line follows the
        // ground.
        for (const Vector2& point : polygon)
            points.emplace_back(point.x, point.y, 0.0f);
        AddLineSet(*terrain, points, true);
    }
    return true;
}

bool PathTest() {
    const GameThing* selected = SelectedObject();
    Vector3 goal;
    // The pointer is consulted only when a live object is selected, since its position is the
    // start of the search.
    TerrainEngine* terrain = selected ? TerrainAtPointer(goal) : nullptr;
    if (!terrain)
        return false;
    const Vector3 start = selected->s.mPosition;
    gDebugger << "picked [" << goal.x << "," << goal.y << "," << goal.z << "]" << '\n';
    terrain->ShowObstacleSetB();
    // The straight line from start to goal is drawn before the search, so it shows even when no
    // path is found.
    AddLineSet(*terrain, {start, goal}, true);
    std::vector<Vector3> path;
    // A failed search does not end the command. FindPath may still have left points in the path,
    // and these are measured and drawn below.
    if (!terrain->FindPath(start, goal, path, false)) {
        gDebugger << "couldn't compute path, showing one with " << path.size() << " points." << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    if (path.empty()) {
        gDebugger << "path has no points" << '\n';
    } else {
        // The leg from the start to the first path point is added separately. From (0, 0) through
        // (3, 4) to (3, 10) the length is 5 + 6 = 11. An empty path never gets here, so front() is
        // valid.
        float length = GroundDistance(start, path.front());
        for (size_t i = 1; i < path.size(); ++i)
            length += GroundDistance(path[i - 1], path[i]);
        gDebugger << "this path is " << length << " metres long." << '\n';
        std::vector<Vector3> line{start};
        line.insert(line.end(), path.begin(), path.end());
        AddLineSet(*terrain, line, true);
    }
    gDebugger << std::flush;
    gDebugger.Flush();
    return true;
}

bool Normal() {
    Vector3 point;
    TerrainEngine* terrain = TerrainAtPointer(point);
    if (!terrain)
        return false;
    Vector3 fileNormal, meshNormal;
    terrain->GetFileNormal(point.x, point.y, fileNormal);
    terrain->GetNormal(point.x, point.y, meshNormal);
    // Both lines start at the picked point, so an angle between them shows where the two normals
    // differ.
    AddLineSet(*terrain, {point, point + fileNormal * kNormalLength}, false);
    AddLineSet(*terrain, {point, point + meshNormal * kNormalLength}, false);
    return true;
}

bool PlaceTest() {
    Vector3 point;
    TerrainEngine* terrain = TerrainAtPointer(point);
    if (!terrain)
        return false;
    // The obstacle display is switched on before the test, so it changes whichever answer follows.
    terrain->ShowObstacleSetB();
    if (terrain->IsPassable(point, kPlacementRadius, false))
        gDebugger << "ok, you can put it there" << '\n' << std::flush;
    else
        gDebugger << "sorry, that's too close (20 metre radius)" << '\n' << std::flush;
    gDebugger.Flush();
    return true;
}

} // namespace console
