#pragma once
// Obstacles that come and go with the game (the footprints of standing buildings), laid over a
// terrain's obstacle sets for the route search. Footprints that touch are merged into the
// convex hull of their corners; each footprint becomes one more hole of the region that holds
// it, and that region's visibility graph gains its corners. The overlay is rebuilt lazily, on
// the first route after the footprints changed.

#include "common/math/Vector2.h"
#include "terrain/ObstacleSet.h"

#include <functional>
#include <vector>

class QuadrantFile;

struct Footprint {
    Vector2 centre;
    float radius = 0.0f; // the footprint's polygon keeps every walker's centre this far off
    friend bool operator==(const Footprint& a, const Footprint& b) {
        return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.radius == b.radius;
    }
};

class FootprintRoutes {
public:
    static constexpr int kCorners = 8; // of a footprint's polygon

    // Replaces the footprints; nothing is rebuilt when they did not change.
    void SetFootprints(std::vector<Footprint> footprints);
    const std::vector<Footprint>& GetFootprints() const { return mFootprints; }

    // The file's route (QuadrantFile::FindPath), round the footprints as well. A goal inside a
    // footprint is reached by a last straight leg from just outside it, so a walk to a building
    // still ends at its wall. Where the search finds no way, the way back from the goal or a
    // way by one footprint corner is tried; failing that the file's own route is taken, and
    // the walk steps round the buildings it meets.
    bool FindPath(const QuadrantFile& file, const Vector2& from, const Vector2& to, Polyline2& path,
                  bool useSetA);

    // The overlaid set (built on demand); for tests and the debug view.
    const ObstacleSet& GetOverlay(const QuadrantFile& file, bool useSetA);

private:
    void Rebuild(const QuadrantFile& file);
    // Where the search finds no way (a corner it needs lies inside another obstacle): the way
    // found from the goal back, or else the shortest by one footprint corner the start sees.
    static bool RouteBackwards(const ObstacleSet& set, const Vector2& from, const Vector2& to,
                               Polyline2& path);
    static bool RouteByACorner(const ObstacleSet& set, int region, int firstFootprint,
                               const Vector2& from, const Vector2& to, Polyline2& path);

    std::vector<Footprint> mFootprints;
    ObstacleSet mOverlay[2];         // set A, set B
    int mFirstFootprint[2] = {0, 0}; // polygons from this index on are footprints
    const QuadrantFile* mBuiltFor = nullptr;
    bool mStale = true;
};

// The footprint polygons (counter-clockwise, closed) of the circles, touching ones merged into
// their convex hull.
// A merge whose hull mayMerge refuses is not made: those two stay apart (and may overlap).
std::vector<Polyline2> MergeFootprints(const std::vector<Footprint>& footprints,
                                       const std::function<bool(const Polyline2&)>& mayMerge = {});
