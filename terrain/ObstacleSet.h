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

    DynamicArray<Polyline2> mPolygons{1};
    DynamicArray<int> mRoots{1};

private:
    bool IndicesAreSound() const;
};

// ".pts" text: a polygon count, then each polygon's point count and x y pairs.
bool ReadPolylineArray(std::istream& stream, DynamicArray<Polyline2>& polygons);
