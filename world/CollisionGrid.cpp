#include "world/CollisionGrid.h"

#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

uint32_t CollisionGrid::ClassTraitsOf(const GameThing& object) {
    uint32_t traits = 0;
    if (object.ObjectTypeBits & type_bits::kVObject)
        traits |= kVisible;
    if (object.ObjectTypeBits & type_bits::kMover)
        traits |= kMoving;
    return traits;
}

CollisionGrid::Member CollisionGrid::MemberOf(GameThing& object) {
    return MemberOf(object, object.GetCollisionRadius(), object.IsCollidable());
}

CollisionGrid::Member CollisionGrid::MemberOf(GameThing& object, float radius, bool collidable) {
    const CollisionFiling& filing = object.mFiling;
    uint32_t traits = collidable ? kCollidable : 0;
    if (object.s.mCollisionType & collision_bits::kActiveCollider)
        traits |= kActiveCollider;
    traits |= ClassTraitsOf(object);
    return {&object,
            object.mWorldCollisionCenter.x,
            object.mWorldCollisionCenter.y,
            radius,
            filing.order,
            filing.bottomStrip,
            filing.topStrip,
            object.s.mId,
            traits,
            filing.cell,
            object.ObjectTypeBits};
}

CollisionGrid::Member CollisionGrid::GetMember(const GameThing& object) const {
    return MemberAt(object.mFiling.place);
}

CollisionGrid::CollisionGrid(float extent)
    : mSide(std::clamp(int32_t(std::max(extent, 0.0f)) >> kCellShift, 0, 4096)),
      mExtent(float(mSide << kCellShift)), mOuter(mSide * mSide),
      mRanges(2 * (size_t(mOuter) + 1) + 1, Range{0, -1}), mRows(2 * (size_t(mSide) + 1)),
      mBlockSide(std::max(((mSide - 1) >> kBlockShift) + 1, 1)),
      mBlockWords((size_t(mBlockSide) + 63) / 64),
      mBlockCopies(2 * size_t(mBlockSide) * size_t(mBlockSide)),
      mBlockBits(2 * size_t(mBlockSide) * mBlockWords), mSettledCopies(mRanges.size()),
      mSquaresHeld(mBlockCopies.size()) {}

int32_t CollisionGrid::RowOf(int32_t slot) const {
    const int32_t size = slot / (mOuter + 1), cell = slot - size * (mOuter + 1);
    return RowSlotOf(size, mSide > 0 ? cell / mSide : 0);
}

void CollisionGrid::CountMove(int32_t fromSlot, int32_t toSlot, uint32_t classBits) {
    const int32_t settled = !(classBits & type_bits::kCreature);
    if (fromSlot >= 0) {
        --mRows[size_t(RowOf(fromSlot))].copies;
        CountInBlock(fromSlot, -1);
        mSettledCopies[size_t(fromSlot)] -= settled;
    }
    if (toSlot >= 0) {
        ++mRows[size_t(RowOf(toSlot))].copies;
        CountInBlock(toSlot, 1);
        mSettledCopies[size_t(toSlot)] += settled;
    }
}

void CollisionGrid::CountInBlock(int32_t slot, int32_t change) {
    const int32_t size = slot / (mOuter + 1), cell = slot - size * (mOuter + 1);
    if (cell == mOuter)
        return; // counted by its row
    const int32_t row = (cell / mSide) >> kBlockShift, column = (cell % mSide) >> kBlockShift;
    const size_t block =
        (size_t(size) * size_t(mBlockSide) + size_t(row)) * size_t(mBlockSide) + size_t(column);
    int32_t& copies = mBlockCopies[block];
    const bool held = copies != 0;
    copies += change;
    if (held == (copies != 0))
        return;
    uint64_t& word = mBlockBits[(size_t(size) * size_t(mBlockSide) + size_t(row)) * mBlockWords +
                                size_t(column >> 6)];
    word ^= uint64_t(1) << (column & 63);
    const int32_t step = copies != 0 ? 1 : -1;
    int32_t* squares = mSquaresHeld.data() + size_t(size) * size_t(mBlockSide) * size_t(mBlockSide);
    for (int32_t top = std::max(row - 1, 0); top <= row; ++top)
        for (int32_t left = std::max(column - 1, 0); left <= column; ++left)
            squares[size_t(top) * size_t(mBlockSide) + size_t(left)] += step;
}

CollisionGrid::~CollisionGrid() {
    Clear();
}

void CollisionGrid::Clear() {
    for (GameThing* object : mFiled)
        object->mFiling = CollisionFiling();
    mFiled.clear();
    mRests.clear();
    mSpots.clear();
    mPairsBelow.clear();
    mOrders.clear();
    std::fill(mRanges.begin(), mRanges.end(), Range{0, -1});
    mRangesOccupied.clear();
    mArrivedSlots.clear();
    mArrivals.clear();
    std::fill(mRows.begin(), mRows.end(), RowCount{0, 0});
    std::fill(mBlockCopies.begin(), mBlockCopies.end(), 0);
    std::fill(mSettledCopies.begin(), mSettledCopies.end(), 0);
    std::fill(mBlockBits.begin(), mBlockBits.end(), 0);
    std::fill(mSquaresHeld.begin(), mSquaresHeld.end(), 0);
    mEmptyPlaces = 0;
    mWide.clear();
    mReach[kSmall] = mReach[kBig] = 0.0f;
    mRefiledReach[kSmall] = mRefiledReach[kBig] = 0.0f;
    mMadeWide = false;
    mLost = true;
}

void CollisionGrid::Watch() {
    mWatching = true;
    mLost = false;
    ForgetMoves();
}

// This and Place are worked out where they are called: every filing of the rebuild at each
// frame's end goes through both, and the copy is then built where it is written.
[[gnu::always_inline]] inline void CollisionGrid::NoteReach(GameThing& object, float radius) {
    CollisionFiling& filing = object.mFiling;
    if (filing.wide)
        return; // listed until the next rebuild, a wider search is safe
    const float reach = ReachOf(object, radius);
    if (reach <= kSmallReach && !filing.big) {
        mReach[kSmall] = std::max(mReach[kSmall], reach);
        return;
    }
    if (reach <= kSearchMargin) {
        filing.big = true; // until the next rebuild, as the wide
        mReach[kBig] = std::max(mReach[kBig], reach);
        return;
    }
    filing.wide = true;
    mMadeWide = true;
    mWide.push_back(&object);
}

[[gnu::always_inline]] inline void CollisionGrid::Place(GameThing& object, int32_t slot,
                                                        const Member& copy) {
    mRests[size_t(object.mFiling.place)] = RestOf(copy);
    SetPairing(object.mFiling.place, PairingOf(copy));
    PlaceSpot(object, slot, copy.x, copy.y, copy.radius);
}

void CollisionGrid::PlaceSpot(GameThing& object, int32_t slot, float x, float y, float radius) {
    // The filing holds the copy's cell (an empty place's -1 while the object is not filed): the
    // copy is written without being read.
    CollisionFiling& filing = object.mFiling;
    const bool arrived = filing.cell != slot;
    if (arrived)
        CountMove(filing.cell, slot, mRests[size_t(filing.place)].classBits);
    mSpots.Set(size_t(filing.place), {x, y, radius, slot});
    filing.cell = slot;
    if (arrived) {
        NoteArrival(slot, filing.place);
        LayOutIfScattered();
    }
}

void CollisionGrid::NoteArrival(int32_t slot, int32_t place) {
    Range& range = mRanges[size_t(slot)];
    if (place >= range.first && place < mRanges[size_t(slot) + 1].first)
        return; // back where it was laid out
    for (int32_t at = range.arrived; at >= 0; at = mArrivals[size_t(at)].next)
        if (mArrivals[size_t(at)].place == place)
            return; // listed when it came here before
    if (range.arrived < 0)
        mArrivedSlots.push_back(slot);
    mArrivals.push_back({place, range.arrived});
    range.arrived = int32_t(mArrivals.size()) - 1;
    ++mRows[size_t(RowOf(slot))].arrivals;
}

void CollisionGrid::LayOutIfScattered() {
    // A layout costs a write to every filed object; the chains and empty places it clears cost
    // the searches little while they are few.
    if (mArrivals.size() + size_t(mEmptyPlaces) > mRests.size() / 16 + 64)
        LayOut();
}

void CollisionGrid::LayOut() {
    // Most cells are empty: only the occupied ones are counted and put in order, and the runs
    // of empty cells between them take the start of the next in one fill each.
    mNextPlace.resize(mRanges.size()); // zero between layouts
    mOccupied.clear();
    for (size_t place = 0; place < mSpots.size(); ++place) {
        const int32_t cell = mSpots.CellAt(place);
        if (cell >= 0 && mNextPlace[size_t(cell)]++ == 0)
            mOccupied.push_back(cell);
    }
    std::sort(mOccupied.begin(), mOccupied.end());
    const int32_t first = LayOutRanges();
    mLaidOut.resize(size_t(first));
    mLaidOutSpots.resize(size_t(first));
    // A search weighs whole quads of places.
    mLaidOutPairsBelow.resize(mLaidOutSpots.RoundedSize());
    mLaidOutOrders.resize(size_t(first));
    for (size_t from = 0; from < mSpots.size(); ++from) {
        const Spot spot = mSpots[from];
        if (spot.cell < 0)
            continue;
        const int32_t place = mNextPlace[size_t(spot.cell)]++;
        mLaidOut[size_t(place)] = mRests[from];
        mLaidOutSpots.Set(size_t(place), spot);
        mLaidOutPairsBelow[size_t(place)] = mPairsBelow[from];
        mLaidOutOrders[size_t(place)] = mOrders[from];
        mRests[from].object->mFiling.place = place;
    }
    for (const int32_t slot : mOccupied)
        mNextPlace[size_t(slot)] = 0;
    mOccupied.swap(mRangesOccupied);
    mRests.swap(mLaidOut);
    mSpots.swap(mLaidOutSpots);
    mPairsBelow.swap(mLaidOutPairsBelow);
    mOrders.swap(mLaidOutOrders);
    mArrivals.clear();
    for (RowCount& row : mRows)
        row.arrivals = 0;
    mEmptyPlaces = 0;
    mLost = true; // the places a search gave before hold other copies now
}

void CollisionGrid::FillRanges(Range* ranges, size_t count, const Range& range) {
    // The runs after a cell whose count changed are rewritten, up to the whole of both sizes'
    // cells: written one at a time, a layout's fill cost more than the rest of it.
    size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(Range) == 8);
    const __m128i two = _mm_set_epi32(range.arrived, range.first, range.arrived, range.first);
    for (; i + 8 <= count; i += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(ranges + i);
        _mm_storeu_si128(at, two);
        _mm_storeu_si128(at + 1, two);
        _mm_storeu_si128(at + 2, two);
        _mm_storeu_si128(at + 3, two);
    }
#endif
    for (; i < count; ++i)
        ranges[i] = range;
}

int32_t CollisionGrid::LayOutRanges() {
    // A cell's range begins where the copies of the cells before it end: the same figure for
    // every cell from one occupied cell to the next, at this layout as at the last. Most cells
    // are empty, and most runs of them begin where they did: only the runs whose beginning
    // moved, and the cells that listed arrivals, are written.
    for (const int32_t slot : mArrivedSlots)
        mRanges[size_t(slot)].arrived = -1;
    mArrivedSlots.clear();
    const auto write = [this](int32_t from, int32_t through, int32_t first) {
        if (mRanges[size_t(from)].first != first)
            FillRanges(mRanges.data() + from, size_t(through - from) + 1, Range{first, -1});
    };
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    const auto before = mRangesOccupied.begin(), beforeEnd = mRangesOccupied.end();
    const auto now = mOccupied.begin(), nowEnd = mOccupied.end();
    auto was = before;
    auto is = now;
    int32_t from = 0, first = 0;
    for (;;) {
        const int32_t wasNext = was != beforeEnd ? *was : kNone;
        const int32_t isNext = is != nowEnd ? *is : kNone;
        const int32_t next = std::min(wasNext, isNext);
        if (next == kNone)
            break;
        write(from, next, first);
        from = next + 1;
        if (wasNext == next)
            ++was;
        if (isNext == next) {
            ++is;
            const int32_t count = mNextPlace[size_t(next)];
            mNextPlace[size_t(next)] = first;
            first += count;
        }
    }
    write(from, int32_t(mRanges.size()) - 1, first);
    return first;
}

bool CollisionGrid::HoldsOnlyCreaturesAround(Size size, float x1, float y1, float x2,
                                             float y2) const {
    // As HoldsNoneAround, of the copies that are not creatures', cell by cell.
    if (mSide == 0 || mSettledCopies[size_t(SlotOf(size, mOuter))] != 0 ||
        MayNotSearchCells(x1, y1, x2, y2))
        return false;
    int32_t column1 = 0, column2 = 0, row1 = 0, row2 = 0;
    CellRange(x1 - kRoundingSlack, x2 + kRoundingSlack, mSide, column1, column2);
    CellRange(y1 - kRoundingSlack, y2 + kRoundingSlack, mSide, row1, row2);
    for (int32_t row = row1; row <= row2; ++row)
        for (int32_t column = column1; column <= column2; ++column)
            if (mSettledCopies[size_t(SlotOf(size, row * mSide + column))] != 0)
                return false;
    return true;
}

bool CollisionGrid::File(GameThing& object, CollisionDetector* owner, int32_t order,
                         int32_t bottomStrip, int32_t topStrip) {
    return File(object, owner, order, bottomStrip, topStrip, object.GetCollisionRadius(),
                object.IsCollidable());
}

bool CollisionGrid::File(GameThing& object, CollisionDetector* owner, int32_t order,
                         int32_t bottomStrip, int32_t topStrip, float radius, bool collidable) {
    CollisionFiling& filing = object.mFiling;
    const bool filed = filing.owner != nullptr;
    // Listed twice (its first place counts), or another detector's.
    if (filed && (filing.owner != owner || filing.pass == mPass))
        return false;
    filing.owner = owner;
    filing.order = order;
    filing.bottomStrip = bottomStrip;
    filing.topStrip = topStrip;
    filing.wide = false;
    filing.big = false;
    filing.pass = mPass;
    NoteReach(object, radius);
    const int32_t slot = SlotOf(filing.big, CellOf(object));
    if (!filed) {
        filing.index = int32_t(mFiled.size());
        mFiled.push_back(&object);
        filing.place = int32_t(mRests.size());
        mRests.push_back(Rest{});
        mSpots.push_back({0.0f, 0.0f, 0.0f, -1});
        mPairsBelow.resize(mSpots.RoundedSize()); // a search weighs whole quads of places
        mOrders.push_back(0);
    }
    Place(object, slot, MemberOf(object, radius, collidable));
    return true;
}

void CollisionGrid::BeginRefiling() {
    ++mPass;
    mWide.clear();
    mReach[kSmall] = mReach[kBig] = 0.0f;
    mLost = true;
}

void CollisionGrid::EndRefiling() {
    for (size_t i = mFiled.size(); i-- > 0;) {
        GameThing& object = *mFiled[i];
        if (object.mFiling.pass != mPass)
            Remove(object);
    }
    mRefiledReach[kSmall] = mReach[kSmall];
    mRefiledReach[kBig] = mReach[kBig];
    mMadeWide = false;
}

void CollisionGrid::Move(GameThing& object, bool reweigh) {
    const float radius = object.GetCollisionRadius();
    NoteReach(object, radius);
    if (mWatching)
        mMovers.push_back(&object);
    const int32_t slot = SlotOf(object.mFiling.big, CellOf(object));
    if (reweigh) {
        Place(object, slot, MemberOf(object, radius, object.IsCollidable()));
        return;
    }
    // The id and what the pair tests weigh change only with their own word.
    PlaceSpot(object, slot, object.mWorldCollisionCenter.x, object.mWorldCollisionCenter.y, radius);
}

void CollisionGrid::Restrip(GameThing& object, int32_t bottomStrip, int32_t topStrip) {
    CollisionFiling& filing = object.mFiling;
    filing.bottomStrip = bottomStrip;
    filing.topStrip = topStrip;
    // The copy's centre and cell are written together, even after a move without word.
    NoteReach(object, object.GetCollisionRadius());
    Place(object, SlotOf(filing.big, CellOf(object)), MemberOf(object));
}

void CollisionGrid::Remove(GameThing& object) {
    mLost = true;
    CollisionFiling& filing = object.mFiling;
    CountMove(mSpots.CellAt(size_t(filing.place)), -1, mRests[size_t(filing.place)].classBits);
    mRests[size_t(filing.place)] = Rest{};
    mSpots.Set(size_t(filing.place), {0.0f, 0.0f, 0.0f, -1});
    SetPairing(filing.place, PairingOf(Member{}));
    ++mEmptyPlaces;
    GameThing* last = mFiled.back();
    mFiled[size_t(filing.index)] = last;
    last->mFiling.index = filing.index;
    mFiled.pop_back();
    if (filing.wide)
        mWide.erase(std::remove(mWide.begin(), mWide.end(), &object), mWide.end());
    // The detector of its world still follows it.
    CollisionFiling unfiled;
    unfiled.tracker = filing.tracker;
    unfiled.recheck = filing.recheck;
    filing = unfiled;
    LayOutIfScattered();
}

void CollisionGrid::Gather(float x1, float y1, float x2, float y2,
                           std::vector<GameThing*>& out) const {
    const auto append = [&](const Rest& rest) { out.push_back(rest.object); };
    VisitNear(x1, y1, x2, y2, AllColumns(), append, 3);
}

void CollisionGrid::GatherInDisk(float x, float y, float reach, std::vector<GameThing*>& out,
                                 int32_t sizes) const {
    VisitInDisk(
        x, y, reach, [&](const Rest& rest) { out.push_back(rest.object); }, sizes);
}
