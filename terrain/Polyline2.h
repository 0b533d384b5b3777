#pragma once
// A 2D point list on the ground plane: a closed polygon repeats its first point as its last.
// Regions are open ground that lists its holes (obstacles) by index into the owning set; a
// region may carry a visibility graph over its corners for the path search. A Polyline2 is
// also the container of a computed route, saved in a Buffer by the unit AI.

#include "common/math/Vector2.h"
#include "foundation/DynamicArray.h"

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Buffer;
class ByteReader;
class ByteWriter;

struct VisibilityGraphLink {
    std::int32_t node = 0; // index of the target node in the same graph
    float cost = 0.0f;
    friend bool operator==(const VisibilityGraphLink&, const VisibilityGraphLink&) = default;
};

class VisibilityGraphNode {
public:
    VisibilityGraphNode(int polygon = -1, int vertex = -1) : mPolygon(polygon), mVertex(vertex) {}

    int GetLinkCount() const { return mLinks.GetCount(); }
    int GetLinkTarget(int i) const;      // 0 when i is not a link
    float GetLinkCost(int target) const; // 1e10 when no link leads there

    // Stream form; false (the reader failed) when the links do not fit in what is left or a
    // link leads outside the graph of nodeCount nodes.
    bool Read(ByteReader& reader, int nodeCount);
    void Write(ByteWriter& writer) const;
    void Save(Buffer& buffer) const;
    bool Load(Buffer& buffer, int nodeCount);

    std::int32_t mPolygon;
    std::int32_t mVertex;
    DynamicArray<VisibilityGraphLink> mLinks{1};
};

// Scratch space of the path search, one per graph node.
struct VisibilitySearchRecord {
    float cost = 0.0f;
    std::int32_t parent = -1;
    std::uint8_t visited = 0;
};

struct VisibilityGraph {
    std::vector<VisibilityGraphNode> nodes;
    std::vector<VisibilitySearchRecord> records; // only with 3 nodes or more
    // Where each node's waypoint stands, for graphs built at run time: the search then heads
    // for the target first (the straight distance never exceeds a link's cost there). Empty
    // for a file's graph, which is searched as stored.
    std::vector<Vector2> positions;
};

class Polyline2 {
public:
    Polyline2() = default;
    // Copies share the graph: it lives while any copy holds it, so a route kept by the AI
    // never dangles after the terrain file frees its graphs.
    Polyline2(const Polyline2& other) = default;
    Polyline2& operator=(const Polyline2& other) = default;

    void Clear();      // points and children emptied, region flag cleared; the graph stays
    void ClearGraph(); // this polygon lets go of its graph

    void AddPoint(const Vector2& point); // for builders: appends and recomputes
    void SetPoints(const std::vector<Vector2>& points);

    // Stream form. Checks every count against the bytes left; indices into the owning set are
    // checked by the set once all its polygons are read.
    bool Read(ByteReader& reader);
    void Write(ByteWriter& writer) const;
    // ".pts" text: a point count and that many x y pairs.
    bool ReadText(std::istream& stream);
    void Save(Buffer& buffer) const;
    bool Load(Buffer& buffer);

    // Inline, with SegmentMissesBounds: the loops over a region's holes turn most away on it.
    bool InBounds(const Vector2& p) const {
        return mMinX <= p.x && p.x <= mMaxX && mMinY <= p.y && p.y <= mMaxY;
    }
    bool InHull(const Vector2& p) const;
    bool Contains(const Vector2& p) const;
    bool FirstCrossing(const Vector2& start, const Vector2& end, float& t, int& edge,
                       Vector2& point) const;
    bool CrossesInside(const Vector2& start, const Vector2& end) const;
    // How far inside the polygon the segment reaches at its deepest: the distance from the
    // nearest edge, found at evenly spaced points along it (0 when it stays outside).
    float DepthReached(const Vector2& start, const Vector2& end) const;
    // The segment's box and the polygon's bounds do not meet: it crosses no edge.
    bool SegmentMissesBounds(const Vector2& start, const Vector2& end) const {
        return std::max(start.x, end.x) < mMinX || std::min(start.x, end.x) > mMaxX ||
               std::max(start.y, end.y) < mMinY || std::min(start.y, end.y) > mMaxY;
    }
    Vector2 OffsetVertex(int vertex, float distance) const;

    int GetPointCount() const { return mPoints.GetCount(); }
    const Vector2& GetPoint(int i) const { return mPoints.GetData()[i]; }
    int GetChildCount() const { return mChildren.GetCount(); }
    int GetChild(int i) const { return mChildren.GetData()[i]; }
    int GetHullCount() const { return mHull.GetCount(); }
    int GetHullIndex(int i) const { return mHull.GetData()[i]; }
    int GetGraphNodeCount() const { return mGraph ? int(mGraph->nodes.size()) : 0; }
    const VisibilityGraphNode& GetGraphNode(int i) const { return mGraph->nodes[size_t(i)]; }
    const std::shared_ptr<VisibilityGraph>& GetGraph() const { return mGraph; }
    void SetGraph(std::vector<VisibilityGraphNode> nodes);

    bool mRegion = false;
    DynamicArray<int> mChildren{1};
    float mMinX = 0.0f, mMinY = 0.0f, mMaxX = 0.0f, mMaxY = 0.0f;
    float mLength = 0.0f;

private:
    template <class Source>
    bool ReadFields(Source& source);
    template <class Sink>
    void WriteFields(Sink& sink, bool logGraph) const;
    void Recompute(); // bounds, hull and length after the points changed
    void ComputeHull();

    DynamicArray<Vector2> mPoints{1};
    DynamicArray<int> mHull{1};
    std::shared_ptr<VisibilityGraph> mGraph;
};
