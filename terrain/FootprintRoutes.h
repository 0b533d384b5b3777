#pragma once
// Obstacles that come and go with the game (the footprints of standing buildings), laid over a
// terrain's obstacle sets for the route search. Footprints that touch are merged into the
// convex hull of their corners; each footprint becomes one more hole of the region that holds
// it, and that region's visibility graph gains its corners. The overlay is rebuilt lazily, on
// the first route after the footprints changed.

#include "common/math/Vector2.h"
#include "terrain/ObstacleSet.h"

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
    // still ends at its wall. When the footprints leave no way round, the file's own route is
    // taken: the walk then steps round the buildings it meets.
    bool FindPath(const QuadrantFile& file, const Vector2& from, const Vector2& to, Polyline2& path,
                  bool useSetA);

    // The overlaid set (built on demand); for tests and the debug view.
    const ObstacleSet& GetOverlay(const QuadrantFile& file, bool useSetA);

private:
    void Rebuild(const QuadrantFile& file);

    std::vector<Footprint> mFootprints;
    ObstacleSet mOverlay[2];         // set A, set B
    int mFirstFootprint[2] = {0, 0}; // polygons from this index on are footprints
    const QuadrantFile* mBuiltFor = nullptr;
    bool mStale = true;
};

// The footprint polygons (counter-clockwise, closed) of the circles, touching ones merged into
// their convex hull.
std::vector<Polyline2> MergeFootprints(const std::vector<Footprint>& footprints);
