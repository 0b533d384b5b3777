#pragma once
// Pockets of open ground that buildings and cliffs close round, away from a formation's target
// point: a unit sent into one could not walk in from the target.

#include "common/math/Vector3.h"
#include "ui/Formation.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// For one order. Ground is looked at in cells of the unit's radius round the target point. A
// flood over the open cells from a place that runs out before it meets the target's cell has
// found a pocket; one that grows past kOpenCountryCells has found the open country. The verdict
// depends only on which cells the flood can reach, so it goes nearest the target first: from
// open country it meets the target after a few cells. Every cell asked keeps whether it is open
// and every cell a flood reached keeps its verdict, for units of its radius.
class FormationPockets {
public:
    static constexpr std::size_t kOpenCountryCells = 400;

    FormationPockets(const Vector3& target, OpenGroundTest isOpen)
        : mTarget(target), mIsOpen(std::move(isOpen)) {}

    bool InPocket(const Vector3& place, float radius);

private:
    using Cell = std::pair<int, int>; // column and row round the target point
    enum Answer : int8_t { kUnknown, kYes, kNo };

    // What is known of one cell, for units of one width.
    struct CellState {
        uint64_t key = 0;   // 0: an empty slot
        uint32_t flood = 0; // the last flood that reached it
        Answer open = kUnknown;
        Answer inPocket = kUnknown;
    };
    // Open addressing: a node per cell made the bookkeeping dearer than the ground's answers.
    class CellTable {
    public:
        // Adds the cell when it is not there yet; good until the next call.
        CellState& Find(uint64_t key);

    private:
        std::size_t SlotOf(uint64_t key) const;
        void Grow();

        std::vector<CellState> mSlots;
        std::size_t mUsed = 0;
        int mShift = 64;
    };
    struct Waiting {
        int64_t apart; // squared, in cells, from the target's cell
        Cell cell;
    };

    bool IsOpen(CellState& state, const Cell& cell, float radius) const;
    uint64_t KeyOf(float radius, const Cell& cell);
    Cell CellOf(const Vector3& point, float size) const;

    Vector3 mTarget;
    OpenGroundTest mIsOpen;
    std::vector<float> mWidths;
    CellTable mCells;
    uint32_t mFlood = 0;
    std::vector<Waiting> mFrontier;
    std::vector<uint64_t> mReached;
};
