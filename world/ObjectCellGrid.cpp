/*
 * Keeps object ids in one chain per cell, all threaded through a shared node array, and walks the
 * chains of a cell and its eight neighbours. Heads and links are indices, so they stay valid when
 * the array grows. A walk begins with BeginNeighbourhood, then alternates GetId and Next until
 * IsDone, with the same grid passed each time.
 */
#include "world/ObjectCellGrid.h"

#include "world/GameThing.h"
#include "world/ObjectList.h"
#include "world/WorldLinks.h"

namespace {

struct Offset {
    int32_t column, row;
};

// The centre, then the ring starting at (-1, -1).
constexpr Offset kNeighbourhood[9] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                      {1, 1}, {0, 1},   {-1, 1}, {-1, 0}};

} // namespace

void ObjectCellGrid::Clear() {
    mHeads.fill(-1);
    mNodes.clear();
}

void ObjectCellGrid::Insert(int32_t column, int32_t row, int32_t id) {
    if (column < 0 || column >= kSide || row < 0 || row >= kSide)
        return;
    int32_t& head = mHeads[size_t(column * kSide + row)];
    // The node takes the old head before the head moves on: ids 7 then 9 in an empty grid's cell
    // give nodes {-1, 7} and {0, 9}, head 1.
    mNodes.push_back({head, id});
    head = int32_t(mNodes.size()) - 1;
}

void ObjectCellGrid::Rebuild(const ObjectList& objects, const WorldTerrain& terrain) {
    Clear();
    mQuadrantsPerSide = terrain.GetQuadrantsPerSide();
    for (const GameThing* object : objects) {
        Insert(terrain.WorldToQuadrant(object->s.mPosition.x),
               terrain.WorldToQuadrant(object->s.mPosition.y), object->s.mId);
    }
}

int32_t ObjectCellGrid::GetCell(int32_t column, int32_t row) const {
    // The terrain may have fewer quadrants than kSide or more; the second limit keeps the index
    // inside mHeads.
    if (column < 0 || row < 0 || column >= mQuadrantsPerSide || row >= mQuadrantsPerSide ||
        column >= kSide || row >= kSide)
        return -1;
    return mHeads[size_t(column * kSide + row)];
}

void ObjectCellGrid::BeginNeighbourhood(int32_t column, int32_t row, CellIterator& it) const {
    it.mColumn = uint8_t(column);
    it.mRow = uint8_t(row);
    it.FindFrom(*this, 0);
}

void CellIterator::Reset() {
    *this = CellIterator();
}

int32_t CellIterator::GetId(const ObjectCellGrid& grid) const {
    return mNode < 0 ? 0 : grid.mNodes[size_t(mNode)].id;
}

bool CellIterator::FindFrom(const ObjectCellGrid& grid, int32_t index) {
    for (mIndex = index; mIndex < 9; ++mIndex) {
        const Offset& offset = kNeighbourhood[mIndex];
        mNode = grid.GetCell(mColumn + offset.column, mRow + offset.row);
        if (mNode >= 0)
            return true;
    }
    mNode = -1;
    return false;
}

void CellIterator::Next(const ObjectCellGrid& grid) {
    if (mNode < 0)
        return;
    // A walk left over from before a Clear ends instead of reading freed nodes.
    if (size_t(mNode) >= grid.mNodes.size()) {
        mNode = -1;
        return;
    }
    // At a chain's end the search resumes one cell on; after index 8 it starts at 9 and ends the
    // walk.
    const int32_t next = grid.mNodes[size_t(mNode)].next;
    if (next >= 0)
        mNode = next;
    else
        FindFrom(grid, mIndex + 1);
}
