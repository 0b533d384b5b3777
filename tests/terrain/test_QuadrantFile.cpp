#include "terrain/NormalTable.h"
#include "terrain/QuadrantFile.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>

using namespace terrain_format;

namespace {

// Opens a private copy of exactly these bytes, so that any read past them is caught.
struct OpenedCopy {
    explicit OpenedCopy(const std::vector<std::uint8_t>& bytes, size_t size)
        : data(new std::uint8_t[size ? size : 1]) {
        std::memcpy(data.get(), bytes.data(), size);
        ok = file.OpenMemory(data.get(), size);
    }
    std::unique_ptr<std::uint8_t[]> data;
    QuadrantFile file;
    bool ok = false;
};

const size_t kSectionStart = RecordOffset(9);

// Quadrant (1, 1) holds one hand-set cell at (10, 20); (0, 0) and (2, 2) mark the map's corners.
TerrainFileBuilder HandMadeMap() {
    TerrainFileBuilder map = MakeFlatMap();
    QuadrantRecord& middle = map.records[4];
    middle.SetHeightByte(10, 20, 10);
    middle.SetHeightByte(11, 20, 20);
    middle.SetHeightByte(11, 21, 30);
    middle.SetHeightByte(10, 21, 40);
    middle.SetLightMask(10, 20, 0xA5);
    middle.SetHeightByte(30, 30, 0); // a cliff: cell (30, 30) rises 510 units along x
    middle.SetHeightByte(31, 30, 255);
    middle.SetHeightByte(31, 31, 255);
    middle.SetHeightByte(30, 31, 0);
    map.records[0].SetHeightByte(0, 0, 50);
    map.records[8].SetHeightByte(64, 64, 70);
    map.header.lightDirections[3][0] = 0.6f;
    map.header.lightDirections[3][2] = 0.8f;
    AddSquareObstacles(map.obstacleSetA);
    AddSquareObstacles(map.obstacleSetB);
    map.waterLevel = 30.0f;
    map.waterPatches.resize(9);
    map.waterPatches[4] = {{1100.0f, 1200.0f, 0}, {1300.0f, 1200.0f, 2}};
    return map;
}

// Every vertex of every quadrant at a height of its own, no two neighbours alike.
TerrainFileBuilder UnevenMap(int columns, int rows) {
    TerrainFileBuilder builder = MakeFlatMap(columns, rows);
    for (int q = 0; q < columns * rows; ++q)
        for (int r = 0; r <= kQuadrantCells; ++r)
            for (int c = 0; c <= kQuadrantCells; ++c)
                builder.records[size_t(q)].SetHeightByte(
                    c, r, std::uint8_t((c * 37 + r * 91 + q * 13) % 251));
    return builder;
}

float CellX(float fx) {
    return 1024.0f + 10 * 16.0f + fx;
}
float CellY(float fy) {
    return 1024.0f + 20 * 16.0f + fy;
}

// Points on the 4 x 3 uneven map and off it: each cell, quadrant and map edge, the float just
// below it and the float just above it, points inside cells, and NaN.
std::vector<Vector3> PointsAtTheEdges() {
    std::vector<float> along = {-40.0f,  -0.0f,   5.0f,    21.0f,
                                1029.0f, 1030.5f, 5000.0f, std::nanf("")};
    for (float edge : {16.0f, 32.0f, 1024.0f, 2048.0f, 3072.0f, 4096.0f})
        along.insert(along.end(), {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 9e3f)});
    std::vector<Vector3> points;
    for (float x : along)
        for (float y : along)
            points.emplace_back(x, y, 0.0f);
    return points;
}

bool OnTheUnevenMap(const Vector3& p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x < 4096.0f && p.y < 3072.0f;
}

} // namespace

TEST(QuadrantFileHeader, ReportsEveryMismatchAndRefusesTheFile) {
    struct Case {
        int columns, rows, quadrantSize, recordSize;
        float version;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {3,
         3,
         32,
         60000,
         1.1f,
         {"quadrant size has changed since this file was created",
          "quadrant format has changed since this file was created",
          "this file was created from version number 1.1"}},
        {65, 3, 64, 60604, 1.2f, {" this file has 65 quadrants per row "}},
        {3, 2, 64, 60604, 1.2f, {" this file has 2 rows"}},
        {3, 3, 64, 60604, 1.2f, {}},
    };
    for (const Case& c : cases) {
        TerrainFileHeader header = TerrainFileBuilder::MakeHeader(c.columns, c.rows);
        header.quadrantSize = c.quadrantSize;
        header.recordSize = c.recordSize;
        header.version = c.version;
        ContainerTestLog log;
        EXPECT_EQ(QuadrantFile::CheckHeader(header), c.lines.empty());
        ASSERT_EQ(log.GetRecords().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(log.GetRecords()[i], c.lines[i] + "\n");
    }
}

TEST(QuadrantFile, AHandMadeMapOpensWithItsSectionsAndPatches) {
    const std::vector<std::uint8_t> bytes = HandMadeMap().Build();
    ContainerTestLog log;
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    EXPECT_NE(log.GetText().find("...file initialized"), std::string::npos);
    EXPECT_EQ(map.file.GetWorldSize(), 3072.0f);
    EXPECT_EQ(map.file.GetCellsPerRow(), 192);
    EXPECT_EQ(map.file.GetWaterLevel(), 30.0f);
    EXPECT_EQ(map.file.mObstacleSetA.GetPolygonCount(), 2);
    EXPECT_EQ(map.file.mObstacleSetB.GetRootCount(), 1);
    EXPECT_EQ(map.file.mObstacleSetA.GetPolygon(0).GetGraphNodeCount(), 3);
    ASSERT_NE(map.file.GetWaterPatches(4), nullptr);
    EXPECT_EQ(map.file.GetWaterPatches(4)->GetCount(), 2);
    EXPECT_EQ(map.file.GetWaterPatches(0)->GetCount(), 0);
    EXPECT_EQ(map.file.GetWaterPatches(9), nullptr);
    EXPECT_EQ(map.file.GetWaterPatches(-1), nullptr);
}

TEST(QuadrantFile, HeightsFollowTheCellTrianglesTheEdgesAndTheCliffs) {
    const std::vector<std::uint8_t> bytes = HandMadeMap().Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    struct Case {
        float x, y, height;
    };
    const Case cases[] = {
        {CellX(12), CellY(4), 40.0f}, // low-y triangle
        {CellX(4), CellY(12), 60.0f}, // high-y triangle
        {CellX(8), CellY(8), 40.0f},  // on the diagonal
        {CellX(0), CellY(0), 20.0f},  // a corner
        {-500.0f, 0.0f, 100.0f},      // off the map: the edge quadrant's edge
        {-1e30f, -3.0f, 100.0f},      // far off the map
        {5000.0f, 5000.0f, 140.0f},   // beyond the far corner
        {1024.0f + 30 * 16 + 15, 1024.0f + 30 * 16 + 1, 478.125f}, // nearly vertical
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(map.file.GetHeight(c.x, c.y), c.height) << c.x << ", " << c.y;
}

TEST(QuadrantFile, NormalsTakeTheHighYTriangleOnTheDiagonal) {
    const std::vector<std::uint8_t> bytes = HandMadeMap().Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    const Vector3 lowY = Normalized(Vector3(-320.0f, -320.0f, 256.0f));
    const Vector3 highY = Normalized(Vector3(320.0f, -960.0f, 256.0f));
    const Vector3 flat(0.0f, 0.0f, 1.0f);
    struct Case {
        float x, y;
        Vector3 normal;
    };
    const Case cases[] = {{CellX(12), CellY(4), lowY},
                          {CellX(8), CellY(8), highY},
                          {CellX(4), CellY(12), highY},
                          {-100.0f, 5000.0f, flat}};
    for (const Case& c : cases) {
        const Vector3 n = map.file.GetNormal(c.x, c.y);
        EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
    }
}

// A facet stands for one normal: points that share one share the normal, bit for bit, and the
// two triangles of every cell, each cell and each file read have facets of their own.
TEST(QuadrantFile, PointsOfOneFacetShareTheirNormal) {
    const std::vector<std::uint8_t> bytes = UnevenMap(3, 3).Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    std::map<std::uint64_t, Vector3> normals;
    const float edges[] = {-40.0f, 0.0f, 1008.0f, 1023.99f, 1024.0f, 3071.9f, 3072.0f, 4000.0f};
    std::vector<float> along(std::begin(edges), std::end(edges));
    for (float v = 990.0f; v < 1060.0f; v += 1.75f)
        along.push_back(v);
    for (float x : along)
        for (float y : along) {
            const std::uint64_t facet = map.file.GetFacet(x, y);
            ASSERT_NE(facet, 0u);
            const Vector3 normal = map.file.GetNormal(x, y);
            const auto [kept, added] = normals.emplace(facet, normal);
            EXPECT_EQ(std::memcmp(&kept->second, &normal, sizeof normal), 0)
                << x << ", " << y << " shares facet " << facet << " with another normal";
        }
    // The middle of each triangle of a block of cells across a quadrant's corner.
    std::set<std::uint64_t> distinct;
    for (int r = 62; r < 66; ++r)
        for (int c = 62; c < 66; ++c)
            for (const auto& [fx, fy] : {std::pair(12.0f, 4.0f), std::pair(4.0f, 12.0f)})
                distinct.insert(map.file.GetFacet(16.0f * float(c) + fx, 16.0f * float(r) + fy));
    EXPECT_EQ(distinct.size(), 32u);

    OpenedCopy again(bytes, bytes.size());
    ASSERT_TRUE(again.ok);
    EXPECT_NE(again.file.GetFacet(100.0f, 100.0f), map.file.GetFacet(100.0f, 100.0f));
    again.file.Close(true);
    EXPECT_EQ(again.file.GetFacet(100.0f, 100.0f), 0u);
}

// A normal kept at one point holds, by its own test, at exactly the points of the same file on
// the map that share the point's facet; off the map (clamped onto the edge cells) nothing is
// kept. Points on and either side of cell, diagonal, quadrant and map edges, and NaN.
TEST(QuadrantFile, AKeptNormalHoldsExactlyWhereTheFacetIsTheKeptOnes) {
    const std::vector<std::uint8_t> bytes = UnevenMap(4, 3).Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    const std::vector<Vector3> points = PointsAtTheEdges();
    const std::uint32_t serial = map.file.GetSerial();
    ASSERT_NE(serial, 0u);
    for (const Vector3& p : points) {
        KeptFileNormal kept;
        map.file.KeepNormal(p.x, p.y, kept);
        const Vector3 normal = map.file.GetNormal(p.x, p.y);
        ASSERT_EQ(std::memcmp(&kept.normal, &normal, sizeof normal), 0) << p;
        ASSERT_EQ(kept.file, OnTheUnevenMap(p) ? serial : 0u) << p;
        for (const Vector3& q : points) {
            const bool sameFacet = map.file.GetFacet(q.x, q.y) == map.file.GetFacet(p.x, p.y);
            ASSERT_EQ(kept.Holds(serial, q.x, q.y),
                      OnTheUnevenMap(p) && OnTheUnevenMap(q) && sameFacet)
                << "kept at " << p << ", asked at " << q;
            ASSERT_FALSE(kept.Holds(serial + 1, q.x, q.y));
        }
    }
    // A middle point stays in its triangle along the diagonal's near side, not across it.
    KeptFileNormal kept;
    map.file.KeepNormal(1100.0f, 1090.0f, kept);
    EXPECT_TRUE(kept.Holds(serial, 1103.9f, 1088.1f));
    EXPECT_FALSE(kept.Holds(serial, 1100.0f, 1100.0f)); // on the diagonal: the other triangle
    map.file.Close(true);
    EXPECT_EQ(map.file.GetSerial(), 0u);
}

// A height kept at one point answers every other point as the file's own look-up does, the
// bits the same, whether the kept cell holds it or not; the cell is kept for points on the map
// alone. Points on and either side of cell, diagonal, quadrant and map edges, and NaN.
TEST(QuadrantFile, AKeptHeightAnswersAsTheLookUp) {
    const std::vector<std::uint8_t> bytes = UnevenMap(4, 3).Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    const std::vector<Vector3> points = PointsAtTheEdges();
    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Vector3& p : points) {
        KeptFileHeight kept;
        ASSERT_TRUE(sameBits(map.file.GetKeptHeight(p.x, p.y, kept), map.file.GetHeight(p.x, p.y)))
            << p;
        ASSERT_EQ(kept.file != 0, OnTheUnevenMap(p)) << p;
        for (const Vector3& q : points) {
            KeptFileHeight carried = kept;
            ASSERT_TRUE(
                sameBits(map.file.GetKeptHeight(q.x, q.y, carried), map.file.GetHeight(q.x, q.y)))
                << "kept at " << p << ", asked at " << q;
        }
    }
    KeptFileHeight kept;
    map.file.GetKeptHeight(1100.0f, 1090.0f, kept);
    EXPECT_TRUE(kept.Holds(map.file.GetSerial(), 1103.9f, 1100.0f));
    map.file.Close(true);
    EXPECT_EQ(map.file.GetKeptHeight(1100.0f, 1090.0f, kept), 0.0f); // nothing loaded
    EXPECT_EQ(kept.file, 0u);
}

// Every point of the map falls in the cell below it and in the triangle its place in the cell
// names, on either side of every cell's and quadrant's edge, and its height lies on that
// triangle's plane. The map is wider than high, so that columns and rows are told apart.
TEST(QuadrantFile, EveryPointOnTheMapFindsItsCellAndItsPlaceInIt) {
    const int columns = 4, rows = 3;
    const std::vector<std::uint8_t> bytes = UnevenMap(columns, rows).Build();
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    std::vector<float> along = {-0.0f, 1e-30f, 7.3f};
    for (int k = 1; k < columns * kQuadrantCells; ++k) {
        const float edge = 16.0f * float(k);
        along.insert(along.end(), {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1e9f)});
    }
    along.push_back(std::nextafter(float(columns) * 1024.0f, 0.0f));
    for (float y : along) {
        if (y >= float(rows) * 1024.0f)
            continue;
        for (float x : along) {
            const int cellX = int(std::floor(double(x) / 16.0)),
                      cellY = int(std::floor(double(y) / 16.0));
            const double fx = double(x) - 16.0 * cellX, fy = double(y) - 16.0 * cellY;
            const int record = cellY / kQuadrantCells * columns + cellX / kQuadrantCells;
            const int cx = cellX % kQuadrantCells, cy = cellY % kQuadrantCells;
            const std::uint64_t facet = std::uint64_t(record) << 13 | std::uint64_t(cy) << 7 |
                                        std::uint64_t(cx) << 1 | (fx > fy);
            ASSERT_EQ(map.file.GetFacet(x, y) & ((std::uint64_t(1) << 40) - 1), facet)
                << x << ", " << y;
            // The corners of the cell, from its own quadrant's record.
            const auto h = [&](int dx, int dy) {
                return double(map.file.GetVertex(cx + dx, cy + dy, record).z);
            };
            const double u = fx / 16.0, v = fy / 16.0;
            const double expected =
                fx > fy ? h(0, 0) + (h(1, 0) - h(0, 0)) * u + (h(1, 1) - h(1, 0)) * v
                        : h(0, 0) + (h(0, 1) - h(0, 0)) * v + (h(1, 1) - h(0, 1)) * u;
            ASSERT_NEAR(map.file.GetHeight(x, y), expected, 1e-3) << x << ", " << y;
        }
    }
}

TEST(QuadrantFile, LightMasksDirectionsVerticesAndRecordsClampToTheMap) {
    const std::vector<std::uint8_t> bytes = HandMadeMap().Build();
    QuadrantFile closed;
    EXPECT_EQ(closed.GetRecord(0, 0), nullptr);
    EXPECT_EQ(closed.GetLightDirection(0).z, 1.0f);
    EXPECT_EQ(closed.GetWaterLevel(), -1.0f);
    OpenedCopy map(bytes, bytes.size());
    ASSERT_TRUE(map.ok);
    EXPECT_EQ(map.file.GetLightMask(CellX(15.9f), CellY(0.1f)), 0xA5);
    EXPECT_EQ(map.file.GetLightMask(CellX(16.1f), CellY(0.1f)), 0);
    EXPECT_FLOAT_EQ(map.file.GetLightDirection(3).x, 0.6f);
    EXPECT_EQ(map.file.GetLightDirection(8).z, 1.0f);
    EXPECT_EQ(map.file.GetLightDirection(-1).z, 1.0f);
    EXPECT_EQ(map.file.GetRecord(-4, 1), map.file.GetRecord(0, 1));
    EXPECT_EQ(map.file.GetRecord(7, 9), map.file.GetRecord(2, 2));
    const Vector3 v = map.file.GetVertex(11, 21, 4);
    EXPECT_EQ(v.x, 1024.0f + 176.0f);
    EXPECT_EQ(v.y, 1024.0f + 336.0f);
    EXPECT_EQ(v.z, 60.0f);
    EXPECT_EQ(map.file.GetVertex(64, 64, 99).z, 140.0f); // the quadrant number clamps too
    EXPECT_EQ(map.file.GetVertex(-5, 0, 0).z, 100.0f);
}

TEST(QuadrantFile, EveryTruncationIsRefusedWithALogLine) {
    const std::vector<std::uint8_t> bytes = HandMadeMap().Build();
    std::vector<size_t> sizes = {0, 1, 123, 124, 125, kSectionStart - 1};
    for (size_t size = kSectionStart; size < bytes.size(); ++size)
        sizes.push_back(size);
    for (size_t size : sizes) {
        ContainerTestLog log;
        OpenedCopy map(bytes, size);
        EXPECT_FALSE(map.ok) << size;
        EXPECT_FALSE(map.file.IsLoaded());
        EXPECT_NE(log.GetText().find("***"), std::string::npos) << size;
    }
}

TEST(QuadrantFile, SectionsThatPointOutsideThemselvesAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(TerrainFileBuilder&);
    };
    const Case cases[] = {
        {"child",
         [](TerrainFileBuilder& m) { m.obstacleSetA.mPolygons.GetData()[0].mChildren.Append(7); }},
        {"root", [](TerrainFileBuilder& m) { m.obstacleSetB.mRoots.Append(-1); }},
        {"node polygon",
         [](TerrainFileBuilder& m) {
             m.obstacleSetA.mPolygons.GetData()[0].SetGraph({{5, 0}, {1, 1}, {1, 2}});
         }},
        {"node vertex",
         [](TerrainFileBuilder& m) {
             m.obstacleSetA.mPolygons.GetData()[0].SetGraph({{1, 5}, {1, 1}, {1, 2}});
         }},
        {"link",
         [](TerrainFileBuilder& m) {
             std::vector<VisibilityGraphNode> nodes = {{1, 0}, {1, 1}, {1, 2}};
             nodes[2].mLinks.Append({3, 1.0f});
             m.obstacleSetB.mPolygons.GetData()[0].SetGraph(nodes);
         }},
    };
    for (const Case& c : cases) {
        TerrainFileBuilder map = HandMadeMap();
        c.spoil(map);
        const std::vector<std::uint8_t> bytes = map.Build();
        ContainerTestLog log;
        OpenedCopy opened(bytes, bytes.size());
        EXPECT_FALSE(opened.ok) << c.what;
        EXPECT_NE(log.GetText().find("***"), std::string::npos) << c.what;
    }
}

TEST(QuadrantFile, HugeCountsAreRefusedBeforeUse) {
    const std::vector<std::uint8_t> good = HandMadeMap().Build();
    const size_t offsets[] = {kSectionStart + 4,         // polygon count of set A
                              kSectionStart + 8,         // point count of its first polygon
                              good.size() - 9 * 4 - 18}; // patch count of the last quadrant
    for (size_t offset : offsets) {
        for (std::int32_t value : {0x7FFFFFFF, 0x40000000, 100000}) {
            std::vector<std::uint8_t> bytes = good;
            PutI32(bytes, offset, value);
            OpenedCopy map(bytes, bytes.size());
            EXPECT_FALSE(map.ok) << offset << " " << value;
        }
    }
}

TEST(QuadrantFile, EmptyOrNegativePatchListsAndStrayBodiesAreSkipped) {
    TerrainFileBuilder map = HandMadeMap();
    map.waterPatches[7] = {{10.0f, 20.0f, 3}, {30.0f, 40.0f, 1}};
    std::vector<std::uint8_t> bytes = map.Build();
    // The counts of quadrants 0..3 lead the patch lists: make quadrant 0's negative.
    const size_t patchBytes = 4 * 9 + 2 * 9 + 2 * 9;
    PutI32(bytes, bytes.size() - patchBytes, -5);
    ContainerTestLog log;
    OpenedCopy opened(bytes, bytes.size());
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.file.GetWaterPatches(0)->GetCount(), 0);
    EXPECT_EQ(opened.file.GetWaterPatches(4)->GetCount(), 2);
    ASSERT_EQ(opened.file.GetWaterPatches(7)->GetCount(), 1);
    EXPECT_EQ(opened.file.GetWaterPatches(7)->GetData()[0].body, 1);
    EXPECT_NE(log.GetText().find("*** water patch of quadrant 7 names water body 3; dropped"),
              std::string::npos);
}

TEST(QuadrantFile, OpensAMappedFileAndLogsAMissingOne) {
    TempDirectory directory;
    const std::string path = directory.Path() + "/hand.ter";
    ASSERT_TRUE(HandMadeMap().WriteTo(path));
    {
        ContainerTestLog log;
        QuadrantFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_EQ(log.GetRecords().front(), "opening memory mapped file: " + path + "\n");
        EXPECT_EQ(log.GetRecords()[1], "creating mapping... \n");
        EXPECT_FLOAT_EQ(file.GetHeight(CellX(12), CellY(4)), 40.0f);
        file.Close(true);
        EXPECT_EQ(file.GetRecord(0, 0), nullptr);
        EXPECT_EQ(file.mObstacleSetA.GetPolygon(0).GetGraphNodeCount(), 0);
    }
    ContainerTestLog log;
    QuadrantFile file;
    EXPECT_FALSE(file.Open((directory.Path() + "/none.ter").c_str()));
    EXPECT_NE(log.GetText().find("*** error opening file: "), std::string::npos);
}

TEST(NormalTable, EntriesFollowAzimuthAndElevationSteps) {
    const double step = 2.8125 * M_PI / 180.0;
    EXPECT_EQ(NormalTable(0).z, 1.0f);
    EXPECT_NEAR(NormalTable(33).x, std::cos(step), 1e-6);
    EXPECT_NEAR(NormalTable(33).y, std::sin(step), 1e-6);
    EXPECT_NEAR(NormalTable(33).z, 0.0, 1e-6);
    EXPECT_NEAR(NormalTable(32).z, std::sin(31 * step), 1e-6); // 87.1875 degrees up
    EXPECT_NEAR(NormalTable(32).x, std::cos(31 * step), 1e-6);
    EXPECT_NEAR(NormalTable(1).x, 1.0, 1e-6);
    EXPECT_EQ(NormalTable(4097).z, 1.0f); // beyond the table: straight up
    EXPECT_EQ(NormalTable(65535).z, 1.0f);
    for (std::uint16_t index : {0, 1, 33, 32, 700, 4096})
        EXPECT_EQ(QuantizeNormal(NormalTable(index)), index);
}
