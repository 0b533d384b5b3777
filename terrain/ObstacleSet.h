#pragma once
// A forest of polygons: root regions of open ground, each listing the holes inside it by
// index into the same set.

#include "foundation/DynamicArray.h"
#include "terrain/Polyline2.h"

#include <iosfwd>

class ByteReader;
class ByteWriter;

class ObstacleSet {
public:
    void Clear();
    void ClearGraphs();

    // Stream form. Refuses (false, with a log line) a set whose counts do not fit in the bytes
    // left, or whose child, root, graph-node or link indices lie outside the set.
    bool Read(ByteReader& reader);
    void Write(ByteWriter& writer) const;

    int GetPolygonCount() const { return mPolygons.GetCount(); }
    const Polyline2& GetPolygon(int i) const { return mPolygons.GetData()[i]; }
    int GetRootCount() const { return mRoots.GetCount(); }
    int GetRoot(int i) const { return mRoots.GetData()[i]; }

    // Helpers of the path search and the passability test (PathSearch.cpp). A region is a
    // polygon index; its holes are its children.
    bool FindRegion(const Vector2& point, int& root) const;
    bool FindHole(const Vector2& point, int region, int& hole) const;
    bool IsClear(int region, float radius, const Vector2& point) const;
    // Whether every point of the segment from a to b stands in a region, in none of its holes and
    // clear of their edges by the radius, shown at once: a lies so, and each edge of the regions
    // up to a's and of its holes lies farther off the segment's box than the radius on one axis.
    // False when that does not show it; the points may still stand so.
    bool IsClearAlong(const Vector2& a, const Vector2& b, float radius) const;
    // Just off the nearest edge: 0.5 into open ground, kept away from the edge's ends.
    bool PushOutOfRegions(const Vector2& point, int& root, Vector2& out) const;
    bool PushOutOfPolygon(const Vector2& point, int polygon, Vector2& out) const;
    bool FirstCrossingInRegion(int region, const Vector2& start, const Vector2& end, float& t,
                               int& polygon, int& edge, Vector2& point) const;
    bool SegmentClear(int region, const Vector2& start, const Vector2& end) const;
    // The first crossing of from -> to, moved on by distance along the segment.
    bool ClipToRoots(const Vector2& from, const Vector2& to, int& root, Vector2& point,
                     float distance) const;
    bool ClipToPolygon(const Vector2& from, const Vector2& to, int polygon, Vector2& point,
                       float distance) const;

    DynamicArray<Polyline2> mPolygons{1};
    DynamicArray<int> mRoots{1};

private:
    bool IndicesAreSound() const;
};

// ".pts" text: a polygon count, then each polygon's point count and x y pairs.
bool ReadPolylineArray(std::istream& stream, DynamicArray<Polyline2>& polygons);
