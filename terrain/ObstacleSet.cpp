/*
 * Loads, checks and writes a set of polygons and the list of its roots. Read tests the indices
 * only after everything is loaded, since a child or graph node may name a polygon that comes later
 * in the stream. GetPolygon and GetRoot test no bounds, so lookups rely on that check. Write must
 * keep the order in which Read takes things.
 */
#include "terrain/ObstacleSet.h"

#include "foundation/Debugger.h"
#include "terrain/TerrainBytes.h"

#include <istream>

namespace {

// The smallest stream form of a polygon: point count, child field, node count.
constexpr std::size_t kMinPolygonBytes = 12;

} // namespace

void ObstacleSet::Clear() {
    mPolygons.SetSize(0);
    mRoots.SetSize(0);
}

void ObstacleSet::ClearGraphs() {
    for (int i = 0; i < mPolygons.GetCount(); ++i)
        mPolygons.GetData()[i].ClearGraph();
}

bool ObstacleSet::Read(ByteReader& reader) {
    Clear();
    std::int32_t polygons = 0;
    // A polygon takes at least 12 bytes, so a count of 11 needs 132 or more; testing this first
    // keeps a corrupt count from driving the loop.
    bool ok = reader.I32(polygons) && reader.CanHold(polygons, kMinPolygonBytes);
    for (int i = 0; ok && i < polygons; ++i) {
        Polyline2 polygon;
        ok = polygon.Read(reader);
        mPolygons.Append(polygon);
    }
    std::int32_t roots = 0;
    ok = ok && reader.I32(roots) && reader.CanHold(roots, 4);
    for (int i = 0; ok && i < roots; ++i) {
        std::int32_t root = 0;
        ok = reader.I32(root);
        mRoots.Append(root);
    }
    // The set is not emptied on failure: it still holds what was read up to then.
    if (!ok) {
        LogLine("*** obstacle set is cut short or its counts are too large");
        return false;
    }
    if (!IndicesAreSound()) {
        LogLine("*** obstacle set refers outside itself");
        reader.Fail();
        return false;
    }
    return true;
}

bool ObstacleSet::IndicesAreSound() const {
    const int count = mPolygons.GetCount();
    for (int r = 0; r < mRoots.GetCount(); ++r) {
        if (GetRoot(r) < 0 || GetRoot(r) >= count)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const Polyline2& polygon = GetPolygon(i);
        for (int c = 0; c < polygon.GetChildCount(); ++c) {
            if (polygon.GetChild(c) < 0 || polygon.GetChild(c) >= count)
                return false;
        }
        for (int n = 0; n < polygon.GetGraphNodeCount(); ++n) {
            const VisibilityGraphNode& node = polygon.GetGraphNode(n);
            // mPolygon is tested first because the vertex test looks that polygon up.
            if (node.mPolygon < 0 || node.mPolygon >= count || node.mVertex < 0 ||
                node.mVertex >= GetPolygon(node.mPolygon).GetPointCount())
                return false;
        }
    }
    return true;
}

void ObstacleSet::Write(ByteWriter& writer) const {
    writer.I32(mPolygons.GetCount());
    for (int i = 0; i < mPolygons.GetCount(); ++i)
        GetPolygon(i).Write(writer);
    writer.I32(mRoots.GetCount());
    for (int i = 0; i < mRoots.GetCount(); ++i)
        writer.I32(GetRoot(i));
}

bool ReadPolylineArray(std::istream& stream, DynamicArray<Polyline2>& polygons) {
    polygons.SetSize(0);
    int count = 0;
    if (!(stream >> count) || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        Polyline2 polygon;
        const bool ok = polygon.ReadText(stream);
        // Appended before the test, so a failed read leaves the incomplete polygon last in the
        // array.
        polygons.Append(polygon);
        if (!ok)
            return false;
    }
    return true;
}
