#pragma once
// Obstacles that come and go with the game (the footprints of standing buildings and scenery),
// laid over a terrain's obstacle sets for the route search. Footprints that touch are merged
// into the convex hull of their corners unless kept apart; each footprint becomes one more hole
// of the region that holds it, and that region's visibility graph gains its corners. Each set's
// overlay is rebuilt lazily, on the first route over it after the footprints changed.

#include "common/math/Vector2.h"
#include "terrain/BoxGrid.h"
#include "terrain/FootprintRegionGraph.h"
#include "terrain/ObstacleSet.h"
#include "terrain/PolygonMemo.h"

#include <functional>
#include <vector>

class QuadrantFile;

struct Footprint {
    Vector2 centre;
    float radius = 0.0f; // the footprint's polygon keeps every walker's centre this far off
    // Never merged with another, though they overlap: a hull round scenery scattered through a
    // base would close the ways between its buildings.
    bool apart = false;
    float clearance = 0.0f; // the walkers' margin the radius holds over the obstacle's own
    float ObstacleRadius() const { return radius - clearance; } // its body alone
    friend bool operator==(const Footprint& a, const Footprint& b) {
        return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.radius == b.radius &&
               a.apart == b.apart && a.clearance == b.clearance;
    }
};

class FootprintRoutes {
public:
    static constexpr int kCorners = 8;         // of a footprint's polygon
    static constexpr float kCornerGap = 16.0f; // the route search's waypoints stand this far off

    // Replaces the footprints; nothing is rebuilt when they did not change.
    void SetFootprints(std::vector<Footprint> footprints);
    const std::vector<Footprint>& GetFootprints() const { return mFootprints; }
    // No walker whose routes these are is narrower (0 when any may be): a way nearer what
    // stands than that is no way for any of them.
    void SetNarrowestWalker(float radius) { mNarrowestWalker = radius; }

    // The file's route (QuadrantFile::FindPath), round the footprints as well. A goal inside a
    // footprint is reached by a last straight leg from just outside it, so a walk to a building
    // still ends at its wall. Where the search finds no way, the way back from the goal or a
    // way by one footprint corner is tried, then the shortest way through every corner;
    // failing that the file's own route is taken, and the walk steps round what it meets. A
    // way round far longer than the file's own route stands where that route runs through
    // what stands.
    bool FindPath(const QuadrantFile& file, const Vector2& from, const Vector2& to, Polyline2& path,
                  bool useSetA);

    // Whether a walker's centre at the point stands inside a footprint as the route search lays
    // them (touching ones merged into their hull), or nearer one than the margin.
    bool Closes(const QuadrantFile& file, const Vector2& point, float margin = 0.0f);
    // Whether Closes holds nowhere along the segment, shown at once by every footprint's
    // polygon lying beyond its box by more than the margin; false when not shown so.
    bool IsOpenAlong(const QuadrantFile& file, const Vector2& a, const Vector2& b, float margin);

    // The overlaid set (built on demand); for tests and the debug view.
    const ObstacleSet& GetOverlay(const QuadrantFile& file, bool useSetA);
    // What the set's last laying found and how much of it anew, over all its regions.
    FootprintRegionGraph::Counts GetLayingCounts(bool useSetA) const;

private:
    // The footprints merged and laid clear of the file's obstacles, shared by both sets.
    void Merge(const QuadrantFile& file);
    void Rebuild(const QuadrantFile& file, int set);
    struct Laying {
        const Polyline2* polygon; // merged
        int region;
    };
    // Whether the set's overlay holds those polygons, laid in those regions.
    bool LaidAsBefore(int set, const std::vector<Laying>& laying) const;
    // Where the search finds no way (a corner it needs lies inside another obstacle): the way
    // found from the goal back, or else the shortest by one footprint corner the start sees.
    static bool RouteBackwards(const ObstacleSet& set, const Vector2& from, const Vector2& to,
                               Polyline2& path);
    static bool RouteByACorner(const ObstacleSet& set, int region, int firstFootprint,
                               const Vector2& from, const Vector2& to, Polyline2& path);
    // Failing those: the shortest way through the region's corners, from those the start sees
    // to those that see the goal (out of an obstacle the start stands in first).
    static bool RouteThroughCorners(const ObstacleSet& set, int region, const Vector2& from,
                                    const Vector2& to, Polyline2& path);
    // Whether a leg of the route runs nearer an obstacle's centre than its own radius and the
    // narrowest walker's: through what stands, where none of the walkers fits.
    bool RunsThroughWhatStands(const Vector2& from, const Polyline2& route) const;

    std::vector<Footprint> mFootprints;
    float mNarrowestWalker = 0.0f;
    ObstacleSet mOverlay[2];         // set A, set B
    int mFirstFootprint[2] = {0, 0}; // polygons from this index on are footprints
    std::vector<FootprintRegionGraph> mRegionGraphs[2];
    std::vector<Polyline2> mMerged;
    // Closes finds the polygons near a point at once for a margin no wider: the narrowest
    // walkers keep at most 10 beyond their footprints, the wider ones none.
    static constexpr float kNearMargin = 16.0f;
    BoxGrid mMergedBoxes;                                  // of mMerged
    PolygonMemo mShapes;                                   // the rings and hulls of the last merge
    const QuadrantFile* mMergedFor = nullptr;              // null: merge again
    const QuadrantFile* mBuiltFor[2] = {nullptr, nullptr}; // null: lay that set again
    // What each overlay was last laid with, kept while the footprints change.
    const QuadrantFile* mLaidOn[2] = {nullptr, nullptr};
    bool mLaidAlongEveryEdge[2] = {false, false};
    std::vector<int> mLaidRegions[2]; // of each footprint polygon laid
};

// The footprint polygons (counter-clockwise, closed) of the circles, touching ones merged into
// their convex hull but for those kept apart.
// A merge whose hull mayMerge refuses is not made: those two stay apart (and may overlap).
// With a memo, the rings and hulls made before are taken from it.
std::vector<Polyline2> MergeFootprints(const std::vector<Footprint>& footprints,
                                       const std::function<bool(const Polyline2&)>& mayMerge = {},
                                       PolygonMemo* memo = nullptr);
