/*
 * Tells whether a place is cut off from the target by flooding outwards over grid cells, and
 * remembers the answers. InPocket turns the place into a cell and looks up each neighbour in one
 * hash table, under a key that also carries the unit's width. The ground test runs only for cells
 * not asked before. A lookup may grow the table and move its states, so the flood lists keys, not
 * references.
 */
#include "ui/FormationPockets.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// No diagonal steps: the flood would otherwise slip between two closed cells that touch only at a
// corner.
constexpr std::pair<int, int> kSideways[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr std::size_t kFirstSlots = 4096; // an order of ten asks about half as many cells

// Half the closed band round any wall (the unit's width at least): a flood never steps across
// one.
float CellSize(float radius) {
    return std::max(radius, 1.0f);
}

int64_t ApartSquared(const std::pair<int, int>& a, const std::pair<int, int>& b) {
    const int64_t dx = a.first - b.first, dy = a.second - b.second;
    return dx * dx + dy * dy;
}

} // namespace

bool FormationPockets::InPocket(const Vector3& place, float radius) {
    const Cell start = CellOf(place, CellSize(radius));
    const uint64_t startKey = KeyOf(radius, start);
    CellState& first = mCells.Find(startKey);
    if (first.inPocket != kUnknown)
        return first.inPocket == kYes;
    first.flood = ++mFlood;
    const Cell goal = CellOf(mTarget, CellSize(radius));
    const auto fartherFromGoal = [](const Waiting& a, const Waiting& b) {
        return a.apart > b.apart;
    };
    mReached.assign(1, startKey);
    mFrontier.assign(1, {ApartSquared(start, goal), start});
    // A place in the target's own cell is no pocket, and the flood is skipped.
    bool pocket = start != goal;
    while (!mFrontier.empty() && pocket) {
        std::pop_heap(mFrontier.begin(), mFrontier.end(), fartherFromGoal);
        const auto [x, y] = mFrontier.back().cell;
        mFrontier.pop_back();
        for (const auto& [dx, dy] : kSideways) {
            const Cell next{x + dx, y + dy};
            const uint64_t key = KeyOf(radius, next);
            CellState& state = mCells.Find(key);
            if (state.flood == mFlood)
                continue;
            state.flood = mFlood;
            if (!IsOpen(state, next, radius))
                continue;
            // Meeting a kNo cell is enough, as its verdict holds for whatever connects to it. The
            // goal counts only if its cell is open, since closed cells are passed over above.
            if (next == goal || mReached.size() >= kOpenCountryCells || state.inPocket == kNo) {
                pocket = false;
                break;
            }
            mReached.push_back(key);
            mFrontier.push_back({ApartSquared(next, goal), next});
            std::push_heap(mFrontier.begin(), mFrontier.end(), fartherFromGoal);
        }
    }
    // One verdict serves the whole list; closed neighbours never enter it and get none.
    for (const uint64_t key : mReached)
        mCells.Find(key).inPocket = pocket ? kYes : kNo;
    return pocket;
}

bool FormationPockets::IsOpen(CellState& state, const Cell& cell, float radius) const {
    if (state.open == kUnknown) {
        const float size = CellSize(radius);
        const Vector3 centre =
            mTarget + Vector3(float(cell.first) * size, float(cell.second) * size, 0.0f);
        state.open = mIsOpen(centre, radius) ? kYes : kNo;
    }
    return state.open == kYes;
}

// Never 0, the empty slot's key: the width's index counts from 1.
uint64_t FormationPockets::KeyOf(float radius, const Cell& cell) {
    // Widths are matched exactly and only appended, so an index already used in a key stays valid.
    // Column and row keep 26 bits each: -1 becomes 67108863.
    auto width = std::find(mWidths.begin(), mWidths.end(), radius);
    if (width == mWidths.end())
        width = mWidths.insert(mWidths.end(), radius);
    constexpr uint64_t kMask = (uint64_t(1) << 26) - 1;
    return uint64_t(width - mWidths.begin() + 1) << 52 |
           (uint64_t(uint32_t(cell.first)) & kMask) << 26 |
           (uint64_t(uint32_t(cell.second)) & kMask);
}

FormationPockets::Cell FormationPockets::CellOf(const Vector3& point, float size) const {
    return {int(std::lround((point.x - mTarget.x) / size)),
            int(std::lround((point.y - mTarget.y) / size))};
}

FormationPockets::CellState& FormationPockets::CellTable::Find(uint64_t key) {
    // Growing first leaves at least half the slots empty, so the probe below always ends. It also
    // sets the shift before SlotOf first uses it.
    if (2 * (mUsed + 1) > mSlots.size())
        Grow();
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = SlotOf(key);; i = (i + 1) & mask) {
        if (mSlots[i].key == key)
            return mSlots[i];
        if (mSlots[i].key == 0) {
            ++mUsed;
            mSlots[i].key = key;
            return mSlots[i];
        }
    }
}

// The product's top bits, which every bit of the key stirs.
std::size_t FormationPockets::CellTable::SlotOf(uint64_t key) const {
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> mShift);
}

void FormationPockets::CellTable::Grow() {
    std::vector<CellState> old(std::max(2 * mSlots.size(), kFirstSlots));
    old.swap(mSlots);
    // The size is a power of two, as the mask needs: 4096 slots give a shift of 52, leaving 12
    // bits of index.
    mShift = 64 - std::countr_zero(mSlots.size());
    const std::size_t mask = mSlots.size() - 1;
    for (const CellState& cell : old) {
        if (cell.key == 0)
            continue;
        std::size_t i = SlotOf(cell.key);
        while (mSlots[i].key != 0)
            i = (i + 1) & mask;
        mSlots[i] = cell;
    }
}
