#pragma once
// The ids of the world's objects filed by terrain quadrant, so that the draw passes and the game
// interface walk only the 3 x 3 quadrants around a point. Coarse and lazily kept: an object is
// filed where it stood when added or at the last rebuild, an id may stand in a cell more than
// once and may outlive its object; users look ids up and skip the missing ones.

#include <array>
#include <cstdint>
#include <vector>

class ObjectList;
class WorldTerrain;

class ObjectCellGrid;

// The state of a neighbourhood walk: the centre cell first, then the ring from (-1, -1); within
// a cell the most recently filed ids first.
class CellIterator {
public:
    void Reset();
    bool IsDone() const { return mNode < 0; }
    int32_t GetId(const ObjectCellGrid& grid) const;
    void Next(const ObjectCellGrid& grid);

private:
    friend class ObjectCellGrid;
    bool FindFrom(const ObjectCellGrid& grid, int32_t index);

    int32_t mIndex = 0;    // 0..9 into the offset table
    uint8_t mColumn = 255; // centre
    uint8_t mRow = 255;
    int32_t mNode = -1; // current node, -1 when the walk is over
};

class ObjectCellGrid {
public:
    static constexpr int32_t kSide = 64;

    ObjectCellGrid() { Clear(); }

    void Clear();
    // Files the id at the front of the cell's chain; cells outside 0..63 are ignored.
    void Insert(int32_t column, int32_t row, int32_t id);
    // Files every object of the list again, in list order, by the terrain's quadrants.
    void Rebuild(const ObjectList& objects, const WorldTerrain& terrain);
    // The first node of the cell, or -1 outside the terrain's quadrants or for an empty cell.
    int32_t GetCell(int32_t column, int32_t row) const;
    void BeginNeighbourhood(int32_t column, int32_t row, CellIterator& it) const;

    void SetQuadrantsPerSide(int32_t count) { mQuadrantsPerSide = count; }
    int32_t GetNodeCount() const { return int32_t(mNodes.size()); }

private:
    friend class CellIterator;
    struct Node {
        int32_t next; // -1 ends the chain
        int32_t id;
    };

    std::array<int32_t, kSide * kSide> mHeads;
    std::vector<Node> mNodes; // released all at once by Clear
    int32_t mQuadrantsPerSide = kSide;
};
