/*
 * Turns a height grid, a layout and a list of hole polygons into the parts held by a
 * TerrainFileBuilder. BuildTerrain drives the work: header and light directions first, then
 * quadrant records, obstacles and water patches, stopping early if the obstacle graph fails. Each
 * record gets its vertices and then its tree of nodes, both read from the one global grid. The
 * grid must come from the same layout that is passed here, because column and row times 16 are
 * taken as world positions throughout.
 */
#include "tools/mkdemo/TerrainRecords.h"

#include "common/math/Geometry2.h"
#include "terrain/NormalTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace terrain_format;

namespace mkdemo {
namespace {

constexpr float kErrorScale = 256.0f; // node error per unit of height left out

// Bit k set when nothing of the ground rises above the ray toward light direction k.
std::uint8_t LightMask(const DemoLayout& layout, const HeightGrid& grid, int column, int row) {
    std::uint8_t mask = 0;
    const float x = float(column) * 16.0f, y = float(row) * 16.0f;
    const float start = grid.Height(column, row) + 1.0f;
    const float world = layout.WorldSize();
    for (int k = 0; k < kLightDirections; ++k) {
        const Vector3 d = layout.LightDirection(k);
        // Dividing by the horizontal length makes t count ground units and rise the climb per
        // unit. The direction therefore needs a horizontal part; a light straight overhead would
        // make this zero.
        const float across = std::hypot(d.x, d.y);
        const float dx = d.x / across, dy = d.y / across, rise = d.z / across;
        bool lit = true;
        // At 35 degrees each step of 16 climbs about 11.2 units. The first sample already rounds
        // to another vertex, so a vertex never shades itself. Past the highest vertex or the map's
        // edge nothing more can block the ray, and those exits also end the loop.
        for (float t = 16.0f;; t += 16.0f) {
            const float z = start + t * rise;
            const float px = x + t * dx, py = y + t * dy;
            if (z > grid.MaxHeight() || px < 0.0f || py < 0.0f || px > world || py > world)
                break;
            if (grid.HeightAt(px, py) > z) {
                lit = false;
                break;
            }
        }
        if (lit)
            mask = std::uint8_t(mask | (1u << k));
    }
    return mask;
}

// The corners must run counter-clockwise seen from above for the normal to point up: (0, 0), (16,
// 0), (16, 16) on flat ground gives a cross product of (0, 0, 256).
std::uint16_t TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return QuantizeNormal(Normalized(CrossProduct(b - a, c - a)));
}

// Largest height left out when the node's square is drawn as its two triangles.
float NodeError(const HeightGrid& grid, int baseColumn, int baseRow, int x0, int y0, int size) {
    const float h00 = grid.Height(baseColumn + x0, baseRow + y0);
    const float h10 = grid.Height(baseColumn + x0 + size, baseRow + y0);
    const float h11 = grid.Height(baseColumn + x0 + size, baseRow + y0 + size);
    const float h01 = grid.Height(baseColumn + x0, baseRow + y0 + size);
    float worst = 0.0f;
    for (int j = 0; j <= size; ++j) {
        for (int i = 0; i <= size; ++i) {
            const float u = float(i) / float(size), v = float(j) / float(size);
            // The square is split along the diagonal from h00 to h11, the same split BuildNodes
            // uses for its normals. On the diagonal both formulas agree, so i == j may go to
            // either. With all corners at 100 and an inner vertex at 120 the result is 20, which
            // BuildNodes scales to 5120.
            const float plane = i > j ? h00 + (h10 - h00) * u + (h11 - h10) * v
                                      : h00 + (h01 - h00) * v + (h11 - h01) * u;
            worst = std::max(worst,
                             std::fabs(grid.Height(baseColumn + x0 + i, baseRow + y0 + j) - plane));
        }
    }
    return worst;
}

// Writes one node and then recurses into its four quarters, halving the square at each level. The
// index counts within a level and kLevelStart shifts it to that level's first slot, so the
// children of node 5 are 20 to 23 of the next level.
void BuildNodes(QuadrantRecord& record, const HeightGrid& grid, int baseColumn, int baseRow,
                int level, int index, int x0, int y0) {
    const int size = kQuadrantCells >> level;
    auto corner = [&](int x, int y) {
        return Vector3(float(x) * 16.0f, float(y) * 16.0f,
                       grid.Height(baseColumn + x, baseRow + y));
    };
    const Vector3 c0 = corner(x0, y0), c1 = corner(x0 + size, y0);
    const Vector3 c2 = corner(x0 + size, y0 + size), c3 = corner(x0, y0 + size);
    // The last level has no children to refine into, so its error is zero without being measured.
    const float error = level == kLevels - 1
                            ? 0.0f
                            : NodeError(grid, baseColumn, baseRow, x0, y0, size) * kErrorScale;
    record.SetNode(kLevelStart[level] + index, TriangleNormal(c0, c2, c3),
                   TriangleNormal(c0, c1, c2), error);
    if (level == kLevels - 1)
        return;
    const int half = size / 2;
    // Children go round the square from its low corner, not row by row: child 2 is the one
    // diagonally opposite child 0. The index formula bakes this order into the record.
    const int childX[4] = {x0, x0 + half, x0 + half, x0};
    const int childY[4] = {y0, y0, y0 + half, y0 + half};
    for (int child = 0; child < 4; ++child)
        BuildNodes(record, grid, baseColumn, baseRow, level + 1, index * 4 + child, childX[child],
                   childY[child]);
}

Polyline2 RegularPolygon(float cx, float cy, float radius, int corners) {
    std::vector<Vector2> points;
    // The first corner is repeated at the end to close the outline, so 10 corners give 11 points.
    // The modulo makes the last point exactly equal to the first, which an angle of a full turn
    // might not.
    for (int i = 0; i <= corners; ++i) {
        const float angle = 2.0f * float(M_PI) * float(i % corners) / float(corners);
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    Polyline2 polygon;
    polygon.SetPoints(points);
    return polygon;
}

bool SegmentBlocked(const Vector2& a, const Vector2& b, const std::vector<Polyline2>& holes) {
    for (const Polyline2& hole : holes) {
        for (int i = 0; i + 1 < hole.GetPointCount(); ++i) {
            // Any non-zero result counts as blocked, whatever kind of contact it stands for.
            if (SegmentsIntersect(a, b, hole.GetPoint(i), hole.GetPoint(i + 1)) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

std::vector<QuadrantRecord> BuildQuadrantRecords(const DemoLayout& layout, const HeightGrid& grid) {
    std::vector<QuadrantRecord> records(size_t(layout.quadrants * layout.quadrants));
    for (int qr = 0; qr < layout.quadrants; ++qr) {
        for (int qc = 0; qc < layout.quadrants; ++qc) {
            // Records are stored row by row: with 6 quadrants a side, column 2 of row 1 is record
            // 8.
            QuadrantRecord& record = records[size_t(qr * layout.quadrants + qc)];
            const int baseColumn = qc * kQuadrantCells, baseRow = qr * kQuadrantCells;
            record.SetOrigin(float(baseColumn) * 16.0f, float(baseRow) * 16.0f);
            for (int r = 0; r < kVertexSide; ++r) {
                for (int c = 0; c < kVertexSide; ++c) {
                    const int column = baseColumn + c, row = baseRow + r;
                    record.SetHeightByte(c, r, grid.Byte(column, row));
                    record.SetNormalIndex(c, r, QuantizeNormal(grid.Normal(column, row)));
                    record.SetLightMask(c, r, LightMask(layout, grid, column, row));
                }
            }
            BuildNodes(record, grid, baseColumn, baseRow, 0, 0, 0, 0);
        }
    }
    return records;
}

namespace {

std::vector<Polyline2> DemoHoles(const DemoLayout& layout) {
    // The margins keep the polygons' flat sides clear of the shapes, not just their corners. The
    // plateau's decagon has radius 450, so its sides come as close as 450 * cos(18 degrees), about
    // 428, still outside the cliff's foot at 410.
    return {RegularPolygon(layout.plateauX, layout.plateauY, layout.plateauRadius + 70.0f, 10),
            RegularPolygon(layout.lakeX, layout.lakeY, layout.lakeRadius + 40.0f, 10)};
}

} // namespace

bool BuildObstacles(const DemoLayout& layout, ObstacleSet& set) {
    return BuildObstacles(layout, DemoHoles(layout), set);
}

bool BuildObstacles(const DemoLayout& layout, const std::vector<Polyline2>& holes,
                    ObstacleSet& set) {
    // Six quadrants put the region between 1040 and 5104 on both axes. At least three a side are
    // needed: with two, far would be 1008, below inset.
    const float inset = 1040.0f, far = layout.WorldSize() - inset;
    Polyline2 region;
    region.SetPoints({{inset, inset}, {far, inset}, {far, far}, {inset, far}, {inset, inset}});
    region.mRegion = true;
    // Graph nodes sit on the hole corners inside the region; a link joins two corners whose
    // points 16 units out see each other past every hole and the region's edge.
    std::vector<VisibilityGraphNode> nodes;
    std::vector<Vector2> offsets;
    for (size_t h = 0; h < holes.size(); ++h) {
        for (int v = 0; v + 1 < holes[h].GetPointCount(); ++v) {
            // The loop stops before the last point because it repeats the first; counting it would
            // give that corner two nodes.
            const Vector2 out = holes[h].OffsetVertex(v, 16.0f);
            if (out.x > inset && out.x < far && out.y > inset && out.y < far) {
                // Polygon numbers start at 1 for holes because the region takes slot 0 of the set
                // below. Nodes and offsets grow together, so one index serves both.
                nodes.emplace_back(int(h) + 1, v);
                offsets.push_back(out);
            }
        }
    }
    std::vector<Polyline2> walls = holes;
    walls.push_back(region);
    for (size_t a = 0; a < nodes.size(); ++a) {
        for (size_t b = 0; b < nodes.size(); ++b) {
            // Each ordered pair is tested, so a link is added from each end in its own right. The
            // walls include the region's outline as well as the holes.
            if (a != b && !SegmentBlocked(offsets[a], offsets[b], walls)) {
                const float cost = std::sqrt(DistanceSquared(offsets[a], offsets[b]));
                nodes[a].mLinks.Append({int(b), cost});
            }
        }
        // A lone node fails here, while no nodes at all passes with an empty graph. The caller's
        // set has not been touched yet, so a failure leaves it as it was.
        if (nodes[a].GetLinkCount() == 0) {
            std::fprintf(stderr, "mkdemo: graph node %zu has no link\n", a);
            return false;
        }
    }
    for (size_t h = 0; h < holes.size(); ++h)
        region.mChildren.Append(int(h) + 1);
    region.SetGraph(std::move(nodes));
    set.Clear();
    // The region must go in first, with its children and graph already set: the root index 0, the
    // child numbers and the polygon numbers in the graph nodes all count on this order.
    set.mPolygons.Append(region);
    for (const Polyline2& hole : holes)
        set.mPolygons.Append(hole);
    set.mRoots.Append(0);
    return true;
}

std::vector<std::vector<WaterPatch>> BuildWaterPatches(const DemoLayout& layout,
                                                       const HeightGrid& grid) {
    std::vector<std::vector<WaterPatch>> patches(size_t(layout.quadrants * layout.quadrants));
    // How many vertices of the tile of size cells at (column, row) lie under the water.
    auto wet = [&](int column, int row, int cells) {
        int count = 0;
        // Both edges of the tile are included, so 8 cells mean 81 vertices. A vertex exactly at
        // the water level counts as dry.
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
                count += grid.Height(column + i, row + j) < layout.waterLevel ? 1 : 0;
        return count;
    };
    // Whole tiles of 8 cells where all is water, else 4, else 2 where any is.
    auto place = [&](auto& self, std::vector<WaterPatch>& list, int column, int row, int cells,
                     std::uint8_t body) -> void {
        const int count = wet(column, row, cells);
        if (count == 0)
            return;
        // Here body is the size step: 0 for 8 cells, 1 for 4, 2 for 2. A tile with 30 of its 81
        // vertices wet splits into four of 4 cells; one of those with all 25 wet is placed whole,
        // and the others split again. At step 2 a single wet vertex is enough, so the water
        // reaches past the shoreline rather than stopping short.
        if (count == (cells + 1) * (cells + 1) || body == 2) {
            list.push_back({float(column) * 16.0f, float(row) * 16.0f, body});
            return;
        }
        const int half = cells / 2;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                self(self, list, column + i * half, row + j * half, half, std::uint8_t(body + 1));
    };
    for (int qr = 0; qr < layout.quadrants; ++qr)
        for (int qc = 0; qc < layout.quadrants; ++qc)
            for (int ty = 0; ty < 8; ++ty)
                for (int tx = 0; tx < 8; ++tx)
                    place(place, patches[size_t(qr * layout.quadrants + qc)],
                          qc * kQuadrantCells + tx * 8, qr * kQuadrantCells + ty * 8, 8, 0);
    return patches;
}

bool BuildDemoTerrain(const DemoLayout& layout, const HeightGrid& grid,
                      TerrainFileBuilder& builder) {
    return BuildTerrain(layout, grid, DemoHoles(layout), builder);
}

bool BuildTerrain(const DemoLayout& layout, const HeightGrid& grid,
                  const std::vector<Polyline2>& holes, TerrainFileBuilder& builder) {
    // On a false return the builder is already partly filled, with header, records and water level
    // set but no water patches.
    builder.header = TerrainFileBuilder::MakeHeader(layout.quadrants, layout.quadrants);
    for (int k = 0; k < kLightDirections; ++k) {
        const Vector3 d = layout.LightDirection(k);
        builder.header.lightDirections[k][0] = d.x;
        builder.header.lightDirections[k][1] = d.y;
        builder.header.lightDirections[k][2] = d.z;
    }
    builder.records = BuildQuadrantRecords(layout, grid);
    builder.reservedValue = 0.0f;
    builder.waterLevel = layout.waterLevel;
    if (!BuildObstacles(layout, holes, builder.obstacleSetA))
        return false;
    // Both sets get the same contents, so this copy has to wait until the first has been built.
    builder.obstacleSetB = builder.obstacleSetA;
    builder.waterPatches = BuildWaterPatches(layout, grid);
    return true;
}

} // namespace mkdemo
