#pragma once
// One region's visibility graph with the footprints laid in it as holes: the file's corners no
// footprint covers and the footprints' own corners, linked where they see each other. It keeps
// what it found of each pair of corners, so that when the footprints change only what the
// footprints gone or come can have touched is tested again: a link that no new edge cuts
// stands, a blocked way that no edge gone blocked stays blocked, and only the corners that are
// new are paired with every other. The graph laid is the one a first build lays, bit for bit.

#include "common/math/Vector2.h"

#include <memory>
#include <vector>

class ObstacleSet;
struct VisibilityGraph;

class FootprintRegionGraph {
public:
    // What the last build laid and how much of it was found anew.
    struct Counts {
        int footprints = 0;
        int corners = 0;
        int freshCorners = 0; // corners that were not in the build before
        int linksKept = 0;    // pairs of corners taken over from the build before
        int linksTested = 0;  // pairs whose sight was tested again
    };

    // Lays the graph into the set's region, whose holes from firstFootprint on are footprints;
    // alongEveryEdge links every two neighbouring corners of a footprint.
    void Build(ObstacleSet& set, int region, int firstFootprint, bool alongEveryEdge);
    int GetRegion() const { return mRegion; }
    const Counts& GetCounts() const { return mCounts; }

    // A corner of the graph and the point its waypoint stands on.
    struct Corner {
        int polygon = -1;
        int vertex = -1;
        Vector2 at;
        int original = -1;     // its index in the file's graph, -1 for a footprint's corner
        int footprint = -1;    // its footprint's place among the region's, -1 for the file's
        int sides = 0;         // of its polygon
        Vector2 before, after; // along its polygon's edges, away from it, of unit length
    };

private:
    struct Pair {
        int a, b; // corners, a < b, that keep their polygons on one side when linked
        bool clear;
    };
    struct Change;

    void LayCorners(const ObstacleSet& set, Change& change);
    void LinkCorners(const Change& change, std::vector<std::vector<int>>& partners);

    // The ground built over: a build of another region, file or linking rule starts afresh.
    int mRegion = -1;
    std::shared_ptr<VisibilityGraph> mOriginal;
    bool mAlongEveryEdge = false;
    int mFirst = 0;

    std::vector<std::vector<Vector2>> mFootprints; // the region's, as laid
    std::vector<int> mFirstVertex;                 // of each footprint in mCornerAtVertex
    std::vector<int> mCornerAtVertex;              // the corner of each footprint vertex, or -1
    std::vector<int> mCornerOfOriginal;            // the corner of each file node, or -1
    std::vector<Corner> mCorners;
    std::vector<Pair> mPairs;
    std::vector<std::vector<int>> mPartners; // of each corner: the corners it sees, while built
    // Whether each link of the file's graph was clear of the footprints: -1 not tested, 0, 1.
    std::vector<signed char> mOriginalClear;
    std::vector<int> mFirstLink; // of each file node in mOriginalClear
    Counts mCounts;
};
