/*
 * Checks a grid that files object ids by column and row and walks a cell together with its ring of
 * neighbours. The walk tests fill a small grid with ids that encode their own cell, so the ids met
 * turn back into a path. The rest cover chains, refused cells, cleared grids, the step from world
 * coordinates to quadrants, and the database's own grid after an object has gone.
 */
#include "world/ObjectCellGrid.h"

#include "WorldTestSupport.h"

#include <utility>

namespace {

using Cell = std::pair<int32_t, int32_t>;

// Cell of each id is encoded as column * 100 + row + 1, so a walk tells which cells it saw.
std::vector<Cell> WalkCells(const ObjectCellGrid& grid, int32_t column, int32_t row) {
    std::vector<Cell> cells;
    CellIterator it;
    for (grid.BeginNeighbourhood(column, row, it); !it.IsDone(); it.Next(grid)) {
        // Undoes FullGrid's numbering: id 203 less one is 202, so column 2, row 2.
        const int32_t id = it.GetId(grid) - 1;
        const Cell cell{id / 100, id % 100};
        if (cells.empty() || cells.back() != cell)
            cells.push_back(cell);
    }
    return cells;
}

ObjectCellGrid FullGrid(int32_t quadrantsPerSide) {
    ObjectCellGrid grid;
    grid.SetQuadrantsPerSide(quadrantsPerSide);
    for (int32_t column = 0; column < quadrantsPerSide; ++column)
        for (int32_t row = 0; row < quadrantsPerSide; ++row)
            grid.Insert(column, row, column * 100 + row + 1);
    return grid;
}

struct WalkCase {
    Cell centre;
    std::vector<Cell> visited;
};

class NeighbourhoodWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(NeighbourhoodWalk, VisitsTheCentreThenTheRingInsideTheMap) {
    const ObjectCellGrid grid = FullGrid(4);
    EXPECT_EQ(WalkCells(grid, GetParam().centre.first, GetParam().centre.second),
              GetParam().visited);
}

// The ring starts one column and one row below the centre, runs along that row and goes on round.
// Cells off the 4 by 4 map drop out without changing the order: from (0, 3) only (0, 2), (1, 2)
// and (1, 3) remain.
INSTANTIATE_TEST_SUITE_P(
    MapEdges, NeighbourhoodWalk,
    ::testing::Values(
        WalkCase{{0, 3}, {{0, 3}, {0, 2}, {1, 2}, {1, 3}}},
        WalkCase{{0, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        WalkCase{{3, 0}, {{3, 0}, {3, 1}, {2, 1}, {2, 0}}},
        WalkCase{{1, 1}, {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        WalkCase{{-1, 2}, {}}, // the centre is kept as a byte: 255 is outside
        WalkCase{{5, 5}, {}}));

TEST(ObjectCellGrid, ChainsAreNewestFirstAndHoldRepeats) {
    ObjectCellGrid grid;
    grid.Insert(2, 2, 7);
    grid.Insert(2, 2, 8);
    grid.Insert(2, 2, 7);
    std::vector<int32_t> ids;
    CellIterator it;
    for (grid.BeginNeighbourhood(2, 2, it); !it.IsDone(); it.Next(grid))
        ids.push_back(it.GetId(grid));
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8, 7}));
}

TEST(ObjectCellGrid, EmptyWalkEndsAtOnceAndOutOfRangeInsertsAreIgnored) {
    ObjectCellGrid grid;
    grid.Insert(64, 0, 1);
    grid.Insert(0, 64, 2);
    grid.Insert(-1, 3, 3);
    EXPECT_EQ(grid.GetNodeCount(), 0);
    CellIterator it;
    grid.BeginNeighbourhood(10, 10, it);
    EXPECT_TRUE(it.IsDone());
    it.Next(grid);
    EXPECT_TRUE(it.IsDone());
    it.Reset();
    EXPECT_TRUE(it.IsDone());
}

TEST(ObjectCellGrid, WalkStartedBeforeAClearEndsSafely) {
    ObjectCellGrid grid = FullGrid(4);
    CellIterator it;
    grid.BeginNeighbourhood(1, 1, it);
    grid.Clear();
    it.Next(grid);
    EXPECT_TRUE(it.IsDone());
}

// Four quadrants that wrap at 4096 are 1024 wide each, so 2100 falls in 2. A negative coordinate
// gives 0 instead of wrapping to 3.
TEST(ObjectCellGrid, NegativeCoordinatesFileInColumnZero) {
    FlatWorldTerrain terrain(4);
    EXPECT_EQ(terrain.WorldToQuadrant(-50.0f), 0);
    EXPECT_EQ(terrain.WorldToQuadrant(2100.0f), 2);
    EXPECT_EQ(terrain.WorldToQuadrant(4096.0f), 0); // wraps at the side, as the atlas does
    EXPECT_EQ(terrain.WorldToQuadrant(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(terrain.WorldToQuadrant(1e30f), int32_t(2000000000 % 4));
}

using CellGridInDatabase = WorldFixture;

TEST_F(CellGridInDatabase, RemovedObjectsLeaveStaleIdsThatLookupsSkip) {
    FlatWorldTerrain terrain(4);
    mObjects.SetTerrain(&terrain);
    ProbeThing* kept = AddProbe(1, Vector3(-50.0f, 2100.0f, 0.0f));
    ProbeThing* gone = AddProbe(2, Vector3(100.0f, 3000.0f, 0.0f));
    mObjects.MarkForRemoval(gone);
    mObjects.PurgeRemoved(true);
    std::vector<int32_t> ids, found;
    CellIterator it;
    const ObjectCellGrid& grid = mObjects.GetCellGrid();
    // From (0, 3) the walk reaches both objects in row 2, as y 2100 and 3000 both lie between 2048
    // and 3072. The purge leaves the grid as it was, so an id from a walk has to go through Find
    // before it is used.
    for (grid.BeginNeighbourhood(0, 3, it); !it.IsDone(); it.Next(grid)) {
        ids.push_back(it.GetId(grid));
        if (GameThing* object = mObjects.Find(it.GetId(grid)))
            found.push_back(object->s.mId);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(found, (std::vector<int32_t>{1}));
    mObjects.RebuildCellGrid();
    EXPECT_EQ(grid.GetNodeCount(), 1);
    (void)kept;
    // The terrain is local to the test and the database outlives it, so the pointer is dropped
    // first.
    mObjects.SetTerrain(nullptr);
}

} // namespace
