/*
 * Builds point lists, derives bounds, length and convex hull from them, reads and writes them, and
 * answers containment and crossing questions. The tests rely on what Recompute last left: Contains
 * goes from the bounds to the hull and only then to the edges. Both binary forms run through the
 * same ReadFields and WriteFields templates, with small adapters giving a Buffer the interface of
 * the byte reader and writer. The visibility graph is shared between copies and lives apart from
 * the points, so clearing one leaves the other.
 */
#include "terrain/Polyline2.h"

#include "common/math/Geometry2.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "terrain/TerrainBytes.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace {

constexpr std::size_t kPointBytes = 8; // f32 x, f32 y
constexpr std::size_t kNodeBytes = 12; // polygon, vertex, link count
constexpr std::size_t kLinkBytes = 8;  // node, cost
constexpr float kNoLinkCost = 1e10f;

void LogGraphFound(int count) {
    gDebugger << "visibility info found, creating visibility graph with " << count << " nodes"
              << '\n'
              << std::flush;
    gDebugger.Flush();
}

// The Buffer seen through the reader's and the writer's interfaces, so that the stream and the
// Buffer forms share one reading and one writing.
class BufferFields {
public:
    explicit BufferFields(Buffer& buffer) : mBuffer(buffer) {}
    bool I32(std::int32_t& value) { return Check(mBuffer.ReadI32(value)); }
    bool F32(float& value) { return Check(mBuffer.ReadF32(value)); }
    bool CanHold(std::int64_t count, std::size_t itemSize) {
        return Check(count >= 0 && std::uint64_t(count) * itemSize <= mBuffer.GetRemaining());
    }
    bool HasFailed() const { return mFailed; }
    void Fail() { mFailed = true; }

private:
    // Failure sticks: once one read has failed, later ones return false too, so a loop may read
    // several fields and test HasFailed once at the end.
    bool Check(bool ok) {
        mFailed = mFailed || !ok;
        return !mFailed;
    }
    Buffer& mBuffer;
    bool mFailed = false;
};

struct BufferSink {
    Buffer& buffer;
    void I32(std::int32_t value) { buffer.WriteI32(value); }
    void F32(float value) { buffer.WriteF32(value); }
};

// Links must lead to nodes of the same graph.
template <class Source>
bool ReadNode(VisibilityGraphNode& node, Source& source, int nodeCount) {
    std::int32_t links = 0;
    if (!source.I32(node.mPolygon) || !source.I32(node.mVertex) || !source.I32(links) ||
        !source.CanHold(links, kLinkBytes))
        return false;
    node.mLinks.SetSize(0);
    for (int i = 0; i < links; ++i) {
        VisibilityGraphLink link;
        source.I32(link.node);
        source.F32(link.cost);
        // The target is checked against the size of the whole graph, so a link may point to a node
        // that has not been read yet.
        if (link.node < 0 || link.node >= nodeCount) {
            source.Fail();
            return false;
        }
        node.mLinks.Append(link);
    }
    return !source.HasFailed();
}

template <class Sink>
void WriteNode(const VisibilityGraphNode& node, Sink& sink) {
    sink.I32(node.mPolygon);
    sink.I32(node.mVertex);
    sink.I32(node.GetLinkCount());
    for (int i = 0; i < node.GetLinkCount(); ++i) {
        sink.I32(node.mLinks.GetData()[i].node);
        sink.F32(node.mLinks.GetData()[i].cost);
    }
}

} // namespace

// --- VisibilityGraphNode ------------------------------------------------------------------

int VisibilityGraphNode::GetLinkTarget(int i) const {
    return i >= 0 && i < mLinks.GetCount() ? mLinks.GetData()[i].node : 0;
}

float VisibilityGraphNode::GetLinkCost(int target) const {
    for (int i = 0; i < mLinks.GetCount(); ++i) {
        if (mLinks.GetData()[i].node == target)
            return mLinks.GetData()[i].cost;
    }
    return kNoLinkCost;
}

bool VisibilityGraphNode::Read(ByteReader& reader, int nodeCount) {
    return ReadNode(*this, reader, nodeCount);
}

void VisibilityGraphNode::Write(ByteWriter& writer) const {
    WriteNode(*this, writer);
}

void VisibilityGraphNode::Save(Buffer& buffer) const {
    BufferSink sink{buffer};
    WriteNode(*this, sink);
}

bool VisibilityGraphNode::Load(Buffer& buffer, int nodeCount) {
    BufferFields fields(buffer);
    return ReadNode(*this, fields, nodeCount);
}

// --- Polyline2: building -------------------------------------------------------------------

void Polyline2::Clear() {
    mPoints.SetSize(0);
    mChildren.SetSize(0);
    mRegion = false;
    Recompute();
}

void Polyline2::ClearGraph() {
    mGraph.reset();
}

void Polyline2::AddPoint(const Vector2& point) {
    mPoints.Append(point);
    Recompute();
}

void Polyline2::SetPoints(const std::vector<Vector2>& points) {
    mPoints.SetSize(0);
    for (const Vector2& point : points)
        mPoints.Append(point);
    Recompute();
}

void Polyline2::SetGraph(std::vector<VisibilityGraphNode> nodes) {
    if (nodes.empty()) {
        mGraph.reset();
        return;
    }
    // A new graph is made instead of changing the old one, because copies of this polygon may
    // still hold that one.
    mGraph = std::make_shared<VisibilityGraph>();
    mGraph->nodes = std::move(nodes);
    if (mGraph->nodes.size() >= 3)
        mGraph->records.resize(mGraph->nodes.size());
}

void Polyline2::Recompute() {
    const int n = mPoints.GetCount();
    const Vector2* p = mPoints.GetData();
    mMinX = mMinY = mMaxX = mMaxY = 0.0f;
    mLength = 0.0f;
    if (n > 0) {
        mMinX = mMaxX = p[0].x;
        mMinY = mMaxY = p[0].y;
    }
    for (int i = 1; i < n; ++i) {
        mMinX = std::min(mMinX, p[i].x);
        mMaxX = std::max(mMaxX, p[i].x);
        mMinY = std::min(mMinY, p[i].y);
        mMaxY = std::max(mMaxY, p[i].y);
        const float squared = DistanceSquared(p[i], p[i - 1]);
        // Steps of 0.001 or less add nothing to the length, since the test is on the square.
        if (squared > 1e-6f)
            mLength += std::sqrt(squared);
    }
    ComputeHull();
}

// Gift wrapping over the points before the closing copy, starting at the lowest point and
// always turning by the smallest angle from the previous direction.
void Polyline2::ComputeHull() {
    mHull.SetSize(0);
    // The last point is left out as the closing copy, without a check that it equals the first:
    // five points of a closed square give n = 4.
    const int n = mPoints.GetCount() - 1;
    if (n < 1)
        return;
    const Vector2* p = mPoints.GetData();
    int start = 0;
    for (int i = 1; i < n; ++i) {
        if (p[i].y < p[start].y)
            start = i;
    }
    mHull.Append(start);
    // A lone point (a straight route's first, its last read as the closing copy) is its own
    // hull: there is nothing to wrap round, and nothing went wrong.
    if (n == 1)
        return;
    // From the lowest point the others lie level or above, so turning from +x gives angles between
    // 0 and pi, and the wrap runs counterclockwise with y up.
    Vector2 previous(1.0f, 0.0f);
    int current = start;
    for (int appended = 0; appended < n; ++appended) {
        int best = -1;
        float bestAngle = 10.0f;
        for (int j = 0; j < n; ++j) {
            const Vector2 step = p[j] - p[current];
            // A point at the same place gives no direction to normalise. If this leaves no
            // candidate, best stays -1 and the wrap stops.
            if (j == current || step.LengthSquared() == 0.0f)
                continue;
            const float dot = previous.Dot(Normalized(step));
            // Rounding can push the product of two unit vectors just past 1 or -1, where acos
            // gives NaN.
            const float angle = dot > 1.0f ? 0.0f : (dot < -1.0f ? float(M_PI) : std::acos(dot));
            if (angle < bestAngle) {
                bestAngle = angle;
                best = j;
            }
        }
        if (best < 0)
            break;
        mHull.Append(best);
        // The start has been appended a second time, so the hull is closed like the points. The
        // square (0,0), (4,0), (4,4), (0,4), (0,0) gives 0, 1, 2, 3, 0: five entries for five
        // points, which Contains uses.
        if (best == start)
            return;
        previous = Normalized(p[best] - p[current]);
        current = best;
    }
    LogLine("uh-oh -- convex hull is bad");
}

// --- Polyline2: forms -----------------------------------------------------------------------

template <class Source>
bool Polyline2::ReadFields(Source& source) {
    // Clear keeps the graph, so it is dropped separately; copies that share it still hold it. On a
    // false return points may be in place without bounds and hull, so only a true result leaves a
    // usable polygon.
    Clear();
    ClearGraph();
    std::int32_t points = 0;
    if (!source.I32(points) || !source.CanHold(points, kPointBytes))
        return false;
    for (int i = 0; i < points; ++i) {
        Vector2 point;
        source.F32(point.x);
        source.F32(point.y);
        mPoints.Append(point);
    }
    std::int32_t children = 0;
    if (!source.I32(children))
        return false;
    // The child count doubles as the region flag: 0 is a plain polygon, 3 a region with three
    // holes, and a negative count, written as -1, a region with none.
    mRegion = children != 0;
    if (children > 0) {
        if (!source.CanHold(children, 4))
            return false;
        for (int i = 0; i < children; ++i) {
            std::int32_t child = 0;
            source.I32(child);
            mChildren.Append(child);
        }
    }
    std::int32_t nodes = 0;
    if (!source.I32(nodes) || (nodes > 0 && !source.CanHold(nodes, kNodeBytes)))
        return false;
    if (nodes >= 1) {
        LogGraphFound(nodes);
        std::vector<VisibilityGraphNode> graph(static_cast<std::size_t>(nodes));
        for (VisibilityGraphNode& node : graph) {
            if (!ReadNode(node, source, nodes))
                return false;
        }
        SetGraph(std::move(graph));
    }
    Recompute();
    return !source.HasFailed();
}

template <class Sink>
void Polyline2::WriteFields(Sink& sink, bool logGraph) const {
    sink.I32(mPoints.GetCount());
    for (int i = 0; i < mPoints.GetCount(); ++i) {
        sink.F32(GetPoint(i).x);
        sink.F32(GetPoint(i).y);
    }
    sink.I32(mRegion && mChildren.GetCount() == 0 ? -1 : mChildren.GetCount());
    for (int i = 0; i < mChildren.GetCount(); ++i)
        sink.I32(GetChild(i));
    const int nodes = GetGraphNodeCount();
    sink.I32(nodes);
    if (nodes >= 1 && logGraph) {
        gDebugger << "writing visibility graph with " << nodes << " nodes." << '\n' << std::flush;
        gDebugger.Flush();
    }
    for (int i = 0; i < nodes; ++i)
        WriteNode(GetGraphNode(i), sink);
}

bool Polyline2::Read(ByteReader& reader) {
    return ReadFields(reader);
}

void Polyline2::Write(ByteWriter& writer) const {
    WriteFields(writer, false);
}

void Polyline2::Save(Buffer& buffer) const {
    BufferSink sink{buffer};
    WriteFields(sink, true);
}

bool Polyline2::Load(Buffer& buffer) {
    BufferFields fields(buffer);
    return ReadFields(fields) && !buffer.HasFailed();
}

bool Polyline2::ReadText(std::istream& stream) {
    Clear();
    int count = 0;
    if (!(stream >> count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        Vector2 point;
        // A short or malformed list keeps the points read so far and still gets its bounds and
        // hull, but the failed stream makes the result false.
        if (!(stream >> point.x >> point.y))
            break;
        mPoints.Append(point);
    }
    Recompute();
    return bool(stream);
}

// --- Polyline2: tests -------------------------------------------------------------------

bool Polyline2::InHull(const Vector2& p) const {
    if (!InBounds(p))
        return false;
    const int count = mHull.GetCount();
    if (count < 2)
        return true;
    for (int i = 0; i + 1 < count; ++i) {
        const Vector2& a = GetPoint(GetHullIndex(i));
        const Vector2& b = GetPoint(GetHullIndex(i + 1));
        // Positive means right of the edge from a to b, outside a counterclockwise hull; a point
        // on the edge counts as inside. With a = (4,0), b = (0,4) and p = (3,3) it is 3 * 4 + (-1)
        // * 4 = 8, so p is out.
        if ((p.y - a.y) * (a.x - b.x) + (p.x - a.x) * (b.y - a.y) > 0.0f)
            return false;
    }
    return true;
}

bool Polyline2::Contains(const Vector2& p) const {
    if (!InHull(p))
        return false;
    // Both lists carry a closing entry, so equal counts mean that no corner lies inside the hull:
    // the polygon is convex and the hull test was enough.
    if (mHull.GetCount() == mPoints.GetCount())
        return true;
    // Beyond both maxima, so certainly outside: a line from here to p that crosses an odd number
    // of edges ends inside.
    const Vector2 outside(mMaxX + 0.5f, mMaxY + 0.75f);
    int crossings = 0;
    for (int i = 0; i + 1 < mPoints.GetCount(); ++i) {
        float t = 0.0f;
        if (SegmentsMeetAt(outside, p, GetPoint(i), GetPoint(i + 1), t))
            ++crossings;
    }
    return crossings % 2 == 1;
}

bool Polyline2::FirstCrossing(const Vector2& start, const Vector2& end, float& t, int& edge,
                              Vector2& point) const {
    // A crossing counts up to t = 1, so 1.1 stands for none; it is what t holds when nothing is
    // met, and point is then left untouched.
    float best = 1.1f;
    if (SegmentMissesBounds(start, end)) {
        t = best;
        return false;
    }
    for (int i = 0; i + 1 < mPoints.GetCount(); ++i) {
        float at = 0.0f;
        if (SegmentsMeetAt(start, end, GetPoint(i), GetPoint(i + 1), at) && at < best) {
            best = at;
            edge = i;
        }
    }
    if (best <= 1.0f)
        point = PointAlong(start, end, best);
    t = best;
    return best <= 1.0f;
}

bool Polyline2::CrossesInside(const Vector2& start, const Vector2& end) const {
    if (SegmentMissesBounds(start, end))
        return false;
    for (int i = 0; i + 1 < mPoints.GetCount(); ++i) {
        // Only an edge the segment meets needs its length.
        float t = 0.0f;
        if (!SegmentsMeetAt(start, end, GetPoint(i), GetPoint(i + 1), t))
            continue;
        const float edgeLength = std::sqrt(DistanceSquared(GetPoint(i), GetPoint(i + 1)));
        if (edgeLength > 0.0f && t > 1.0f / edgeLength && t < 1.0f - 1.0f / edgeLength)
            return true;
    }
    return false;
}

float Polyline2::DepthReached(const Vector2& start, const Vector2& end) const {
    constexpr int kSteps = 32;
    float deepest = 0.0f;
    for (int step = 0; step <= kSteps; ++step) {
        // Both ends are sampled, 33 points in all. A segment 64 long is tested every 2 units, so
        // the result is the deepest sample, not the exact maximum.
        const Vector2 point = start + (end - start) * (float(step) / float(kSteps));
        if (!Contains(point))
            continue;
        float nearest = 3.4e38f;
        for (int i = 0; i + 1 < mPoints.GetCount(); ++i)
            nearest =
                std::min(nearest, PointSegmentDistanceSquared(point, GetPoint(i), GetPoint(i + 1)));
        deepest = std::max(deepest, std::sqrt(nearest));
    }
    return deepest;
}

// Out of an obstacle, or into the open ground of a region, along the corner's bisector.
Vector2 Polyline2::OffsetVertex(int vertex, float distance) const {
    const int n = mPoints.GetCount();
    if (n < 3 || vertex < 0 || vertex >= n)
        return n > 0 && vertex >= 0 && vertex < n ? GetPoint(vertex) : Vector2(0.0f, 0.0f);
    // Neighbours wrap over the n - 1 distinct corners. With n = 5, corner 3 is followed by 0,
    // corner 0 is preceded by 3, and the closing copy 4 gets the same neighbours as 0, namely 3
    // and 1.
    const int next = (vertex + 1) % (n - 1);
    const int previous = vertex == 0 ? n - 2 : vertex - 1;
    const Vector2 e0 = Normalized(GetPoint(vertex) - GetPoint(previous));
    const Vector2 e1 = Normalized(GetPoint(next) - GetPoint(vertex));
    // The sum of both edges' right-hand normals points out of a counterclockwise polygon. At
    // corner (4,0) of a square from (0,0) to (4,4), e0 = (1,0) and e1 = (0,1) give (1,-1). The
    // distance runs along this bisector, so 2 there moves the point about 1.41 away from each edge
    // line.
    Vector2 direction(e0.y + e1.y, -(e0.x + e1.x));
    if (mRegion)
        direction = direction * -1.0f;
    return GetPoint(vertex) + distance * Normalized(direction);
}
