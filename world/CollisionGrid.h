#pragma once
// The collision detector's grid: square cells over the world, each holding the filed objects
// whose position lies in it, kept up to date as they move. Positions outside the world (or not
// numbers) share one extra cell. Area searches walk only the cells they cover, so their cost
// follows the crowd around the point instead of the whole world. Small and big objects have
// cells of their own: a search for what touches a body looks only as far around it as the
// objects of each size reach.

#include "world/CollisionFiling.h"
#include "world/CollisionSpots.h"
#include "world/GameThing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CollisionDetector;
class GameThing;

class CollisionGrid {
public:
    static constexpr int32_t kCellShift = 7; // 128 units a cell
    // How far an object's collision sphere may reach from its position, radius and centre
    // offset together, and still be found by a search widened by this margin; objects reaching
    // farther are kept as wide as well. Above the largest radius an animated body takes (just
    // under 128) with its centre offset: every wide object is tried by every collider.
    static constexpr float kSearchMargin = 192.0f;
    // The small objects' margin; the rest are big.
    static constexpr float kSmallReach = 48.0f;
    enum Size : int32_t { kSmall = 0, kBig = 1 };

    // A filed object with its collision centre and radius as they were when it was filed or
    // last told of a move (both change only with such word), its rank and strips from its
    // filing, and its id and whether it is collidable and an active collider as they were when
    // it was filed or last told of a change of those, and its class bits: a search can weigh,
    // order and sort out its members without reading the objects.
    struct Member {
        GameThing* object; // null: the place of an object gone since the cells were laid out
        float x, y, radius;
        int32_t order, bottomStrip, topStrip;
        int32_t id;
        uint32_t traits;    // the bits below
        int32_t cell;       // among the cells of its size, where it lies now
        uint32_t classBits; // the object's ObjectTypeBits, fixed once it is made
    };
    // What the cells keep of a copy besides its spot: half a line, never across two, so that
    // a pass reading the rests of the copies it found touches one line for each.
    struct alignas(32) Rest {
        GameThing* object;
        int32_t order, bottomStrip, topStrip;
        int32_t id;
        uint32_t traits;
        uint32_t classBits;
    };
    static_assert(sizeof(Rest) == 32);
    static Rest RestOf(const Member& copy) {
        return {copy.object, copy.order,  copy.bottomStrip, copy.topStrip,
                copy.id,     copy.traits, copy.classBits};
    }
    static constexpr uint32_t kCollidable = 1;
    static constexpr uint32_t kActiveCollider = 2;
    // Its class: a visible object, a mover (fixed once it is made).
    static constexpr uint32_t kVisible = 4;
    static constexpr uint32_t kMoving = 8;
    static uint32_t ClassTraitsOf(const GameThing& object);
    static Member MemberOf(GameThing& object);
    // The copy of a filed object kept in its cell.
    Member GetMember(const GameThing& object) const;

    explicit CollisionGrid(float extent);
    CollisionGrid(const CollisionGrid&) = delete;
    CollisionGrid& operator=(const CollisionGrid&) = delete;
    ~CollisionGrid();

    // Forgets every filed object.
    void Clear();
    // Files everything again between the two calls: an object filed again keeps its place in
    // the cells unless its cell or size changed, and the objects not filed again are let go.
    // The sizes and reaches are worked out afresh, as if the grid had been cleared.
    void BeginRefiling();
    void EndRefiling();
    // Files the object with its rank and strips, or files it again in a refiling pass; an
    // object already filed again in this pass stays as it is. Returns whether it was filed.
    bool File(GameThing& object, CollisionDetector* owner, int32_t order, int32_t bottomStrip,
              int32_t topStrip);
    // The same, with the object's collision radius and collidability as the caller found them.
    bool File(GameThing& object, CollisionDetector* owner, int32_t order, int32_t bottomStrip,
              int32_t topStrip, float radius, bool collidable);
    // Moves a filed object to the cell of its position; with `reweigh`, its id, collidability
    // or collision type may have changed as well.
    void Move(GameThing& object, bool reweigh = false);
    // The same as Move, its commonest case worked out where it is called.
    void Follow(GameThing& object) {
        if (!MoveWithinCell(object))
            Move(object);
    }
    // Gives a filed object new strips.
    void Restrip(GameThing& object, int32_t bottomStrip, int32_t topStrip);
    // What was gathered may no longer hold: a watch sees it as lost.
    void NoteLost() { mLost = true; }
    void Remove(GameThing& object);

    // Appends each filed object whose position may lie in the rectangle, once; a superset
    // (whole cells, a margin for positions changed without word, everything for a rectangle
    // that is huge or not a number).
    void Gather(float x1, float y1, float x2, float y2, std::vector<GameThing*>& out) const;
    // The same for the disk of radius `reach` round the point (everything where the disk's
    // square is huge or not a number): of each row only the cells that may hold a position in
    // the disk.
    // Both sizes when `sizes` is 3, else the one of bit 1 << size.
    void GatherInDisk(float x, float y, float reach, std::vector<GameThing*>& out,
                      int32_t sizes = 3) const;
    // The same, handing `visit` the rest of each object's copy gathered instead: its object,
    // rank, strips, id, traits and class bits as they stand.
    // A search that sorts out what it found by those reads no object it leaves out.
    template <typename Visit>
    void VisitInDisk(float x, float y, float reach, Visit&& visit, int32_t sizes = 3) const {
        VisitNear(x - reach, y - reach, x + reach, y + reach, DiskColumns{x, y, reach, mSide},
                  visit, sizes);
    }
    // The same for the objects of one size only, with their centres and radii: each whose
    // centre and radius `near` (x, y, radius) takes is handed on. A copy's cell and centre are
    // written together, so the cells searched need cover only where the copies' positions lay
    // when they were written (and a unit more, for rounding). A search of the cells weighs
    // the copies as they stand and writes the places of those taken from places[count] on
    // (room for GetPlaceRoom() from there), counting them in count; a walk of
    // everything filed (a rectangle huge or not a number) weighs members made from the objects
    // and appends those taken to walked. `near` is asked of every copy of the cells searched,
    // taken or not, and should not branch: which copies it takes follows no pattern.
    template <typename Near>
    [[gnu::always_inline]] void GatherOfSize(Size size, float x1, float y1, float x2, float y2,
                                             Near&& near, int32_t* places, size_t& count,
                                             std::vector<Member>& walked) const {
        // A crowd's small cells are seldom empty: only the big ones are worth the look.
        if (size == kBig && HoldsNoneAround(size, x1, y1, x2, y2))
            return;
        PlaceWriter take{places + count};
        const auto takeWalked = [&](const Member& member) { walked.push_back(member); };
        GatherSizes(1 << size, x1, y1, x2, y2, kRoundingSlack, near, take, takeWalked);
        count = size_t(take.next - places);
    }
    // The same, of the copies that are not creatures' only: of each row, only the cells from
    // the first to the last that holds one are searched, and no row where none does. Where
    // units crowd, such cells are few. Copies of creatures in those cells (and off the map, or
    // in a walk of everything filed) come as well.
    template <typename Near>
    void GatherSettledOfSize(Size size, float x1, float y1, float x2, float y2, Near&& near,
                             int32_t* places, size_t& count, std::vector<Member>& walked) const {
        PlaceWriter take{places + count};
        const auto takeWalked = [&](const Member& member) { walked.push_back(member); };
        const SettledColumns narrow{mSettledCopies.data() + SlotOf(size, 0), mSide};
        GatherSizes(1 << size, x1, y1, x2, y2, kRoundingSlack, near, take, takeWalked, narrow);
        count = size_t(take.next - places);
    }
    // A `near` a search of the cells weighs four copies at a time: the copies whose centres lie
    // less than the sum of the radii and the margin from its centre along both axes (and those
    // whose distances are not numbers).
    struct NearSquare {
        float x, y, radius, margin;
        bool operator()(float spotX, float spotY, float spotRadius) const {
            const float reach = std::fabs(radius + spotRadius) + margin;
            return int(!(std::fabs(x - spotX) >= reach)) & int(!(std::fabs(y - spotY) >= reach));
        }
    };
    // A copy's rank, and the colliders it may be paired with as it stands: those whose ids lie
    // below `pairsBelow`. A copy not collidable pairs with none, an active collider only with
    // those of smaller ids (a pair of colliders is left to the turn of the one with the smaller),
    // any other with every one. Kept apart from the rest of the copies, as the spots are: a pick
    // weighs the first half with the spots, and what it took is ranked by the second without a
    // read of the rests.
    struct Pairing {
        int32_t pairsBelow;
        int32_t order;
    };
    static Pairing PairingOf(const Member& copy) {
        if (!(copy.traits & kCollidable))
            return {std::numeric_limits<int32_t>::min(), copy.order};
        if (copy.traits & kActiveCollider)
            return {copy.id, copy.order};
        return {std::numeric_limits<int32_t>::max(), copy.order};
    }
    // GatherOfSize's, of the copies that may be paired with the collider of id `colliderId`
    // only (as Pairing says; with the largest id, those of that id too). A walk of everything
    // filed takes every copy `near` takes, as GatherOfSize's.
    [[gnu::always_inline]] void GatherPartnersOfSize(Size size, float x1, float y1, float x2,
                                                     float y2, const NearSquare& near,
                                                     int32_t colliderId, int32_t* places,
                                                     size_t& count,
                                                     std::vector<Member>& walked) const {
        const PartnerSquare partners{near, mPairsBelow.data(), PairingBar(colliderId)};
        GatherOfSize(size, x1, y1, x2, y2, partners, places, count, walked);
    }
    // Whether a pick of partners for the collider of id `colliderId` may take the copy at the
    // place.
    bool MayPairAt(int32_t place, int32_t colliderId) const {
        return mPairsBelow[size_t(place)] > PairingBar(colliderId);
    }
    // The room a search of the cells may write places into: every place of the quads weighed,
    // and the spill of a group of four written whole.
    int32_t GetPlaceRoom() const { return int32_t(mSpots.RoundedSize()) + 4; }
    // A copy's centre, radius and cell: what a search weighs it by.
    using Spot = CollisionSpot;
    // The copy at a place a search gave, while no object left and the copies were not laid out
    // again since (a watch sees either as lost): its spot as it stands, the rest (object, rank,
    // strips, id, traits; its centre, radius and cell are the spot's), and the whole.
    Spot SpotAt(int32_t place) const { return mSpots[size_t(place)]; }
    const Rest& RestAt(int32_t place) const { return mRests[size_t(place)]; }
    Pairing PairingAt(int32_t place) const {
        return {mPairsBelow[size_t(place)], mOrders[size_t(place)]};
    }
    Member MemberAt(int32_t place) const {
        const Rest& rest = mRests[size_t(place)];
        const Spot spot = mSpots[size_t(place)];
        return {rest.object,   spot.x,  spot.y,      spot.radius, rest.order,    rest.bottomStrip,
                rest.topStrip, rest.id, rest.traits, spot.cell,   rest.classBits};
    }
    const std::vector<GameThing*>& GetWide() const { return mWide; }
    // Whether every copy of the size that a search of the cells for the rectangle
    // (GatherOfSize's) could find is a creature's, and the search would not walk everything
    // filed instead. False when in doubt.
    bool HoldsOnlyCreaturesAround(Size size, float x1, float y1, float x2, float y2) const;
    // Asks for the lines of a filed object's copy, which a filing writes.
    [[gnu::always_inline]] void FetchCopy(const GameThing& object) const {
        const size_t place = size_t(object.mFiling.place);
        __builtin_prefetch(&mSpots.QuadOf(place), 1);
        __builtin_prefetch(&mRests[place], 1);
    }

    // A watch tells what changed since it began: every object that moved or changed size at
    // all (movers), and whether any object left, everything was filed again or the copies were
    // laid out again (lost).
    void Watch();
    void StopWatching() { mWatching = false; }
    // Moves between the two are not told to the watch; Resume is handed what Pause answered.
    bool PauseWatch() {
        const bool watching = mWatching;
        mWatching = false;
        return watching;
    }
    void ResumeWatch(bool watching) { mWatching = watching; }
    const std::vector<GameThing*>& GetMovers() const { return mMovers; }
    void ForgetMoves() { mMovers.clear(); }
    bool LostSinceWatch() const { return mLost; }
    // The farthest any object of the size, not wide, reaches from its position (radius and
    // centre offset).
    float GetReach(Size size) const { return mReach[size]; }
    // How far from its position any filed object of the size, not wide, may reach now: the
    // size's reach and the drift, along each axis, of a position written without word.
    float GetDriftedReach(Size size) const { return mReach[size] + 2.0f * kDriftSlack; }
    const std::vector<GameThing*>& GetFiled() const { return mFiled; }
    // Whether the searches reach farther than they did when everything was last filed again:
    // a reach grew, or an object was made wide. Filing everything again narrows them.
    bool HasWidened() const {
        return mMadeWide || mReach[kSmall] > mRefiledReach[kSmall] ||
               mReach[kBig] > mRefiledReach[kBig];
    }

private:
    // Most moves are pushes and steps that stay in the cell and within the size's reach: only
    // the spot changes. False, with nothing done, for any other move.
    bool MoveWithinCell(GameThing& object) {
        CollisionFiling& filing = object.mFiling;
        const float radius = object.GetCollisionRadius();
        if (!filing.wide && !(ReachOf(object, radius) <= mReach[filing.big]))
            return false;
        // The filing holds the copy's cell as well: the copy is written without being read, so
        // the move need not wait for its line.
        const int32_t slot = SlotOf(filing.big, CellOf(object));
        if (filing.cell != slot)
            return false;
        mSpots.Set(size_t(filing.place),
                   {object.mWorldCollisionCenter.x, object.mWorldCollisionCenter.y, radius, slot});
        if (mWatching)
            NoteMover(object);
        return true;
    }
    // Out of line: the move above then keeps nothing across a call.
    [[gnu::noinline]] void NoteMover(GameThing& object) { mMovers.push_back(&object); }
    static Member MemberOf(GameThing& object, float radius, bool collidable);
    int32_t CellOf(const GameThing& object) const {
        const float x = object.s.mPosition.x, y = object.s.mPosition.y;
        if (!(x >= 0.0f && x < mExtent && y >= 0.0f && y < mExtent))
            return mOuter;
        return (int32_t(y) >> kCellShift) * mSide + (int32_t(x) >> kCellShift);
    }
    static float ReachOf(const GameThing& object, float radius) {
        return std::fabs(radius) +
               std::fabs(object.mWorldCollisionCenter.x - object.s.mPosition.x) +
               std::fabs(object.mWorldCollisionCenter.y - object.s.mPosition.y);
    }
    // Files the object as wide, or widens the reach to it (of its collision radius).
    void NoteReach(GameThing& object, float radius);
    // Writes the copy into the object's place, in the cell of `slot`.
    void Place(GameThing& object, int32_t slot, const Member& copy);
    // Writes only the centre and radius (the copy's part a move changes).
    void PlaceSpot(GameThing& object, int32_t slot, float x, float y, float radius);
    // Lists the place under the cell of `slot` unless its laid-out range holds it or it is
    // listed there already.
    void NoteArrival(int32_t slot, int32_t place);
    // Lays the copies out again cell after cell, once enough went or arrived since.
    void LayOutIfScattered();
    void LayOut();
    // The ranges of the layout's occupied cells (counted, in order) and of the cells between:
    // returns how many copies they hold.
    int32_t LayOutRanges();
    // The list of a cell among the cells of a size.
    int32_t SlotOf(int32_t size, int32_t cell) const { return size * (mOuter + 1) + cell; }
    // A row of cells among the rows of a size; the cell of positions outside the world is a row
    // of its own, the last.
    int32_t RowOf(int32_t slot) const;
    int32_t RowSlotOf(int32_t size, int32_t row) const { return size * (mSide + 1) + row; }
    // A copy of those class bits went from one cell to another (-1: from or to none).
    void CountMove(int32_t fromSlot, int32_t toSlot, uint32_t classBits);
    // Blocks of cells, kBlockShift cells a side, with whether any copy of a size lies in them:
    // most of the big objects' searches cover cells that hold none of them, and a look at a few
    // bits spares the search. A block's bit is kept set while it holds a copy.
    static constexpr int32_t kBlockShift = 1;
    void CountInBlock(int32_t slot, int32_t change);
    // GatherSizes' test of whether to walk everything instead of the cells of the rectangle,
    // and of an empty rectangle or one not a number: each leaves the search to itself.
    bool MayNotSearchCells(float x1, float y1, float x2, float y2) const {
        const float side = float(1 << kCellShift);
        const float wideX = (x2 + kDriftSlack) - (x1 - kDriftSlack);
        const float wideY = (y2 + kDriftSlack) - (y1 - kDriftSlack);
        return !((wideX / side + 3.0f) * (wideY / side + 3.0f) <=
                 float(int64_t(mFiled.size()) + 16));
    }
    // Whether a search of the cells for the size's copies in the rectangle (GatherOfSize's) can
    // find none: none lies outside the world or in a block the rectangle's cells touch, and the
    // search would not walk everything filed instead. False when in doubt.
    bool HoldsNoneAround(Size size, float x1, float y1, float x2, float y2) const {
        if (mRows[size_t(RowSlotOf(size, mSide))].copies != 0)
            return false;
        if (MayNotSearchCells(x1, y1, x2, y2))
            return false;
        const float side = float(1 << kCellShift);
        const float cellsPerBlock = float(1 << kBlockShift);
        const float most = float(mBlockSide - 1);
        const float scale = 1.0f / (side * cellsPerBlock);
        // Clamped first, as the cells searched are: the cut of a number not below zero is its
        // floor. A rectangle not a number failed above.
        const int32_t column1 = int32_t(std::clamp((x1 - kRoundingSlack) * scale, 0.0f, most));
        const int32_t column2 = int32_t(std::clamp((x2 + kRoundingSlack) * scale, 0.0f, most));
        const int32_t row1 = int32_t(std::clamp((y1 - kRoundingSlack) * scale, 0.0f, most));
        const int32_t row2 = int32_t(std::clamp((y2 + kRoundingSlack) * scale, 0.0f, most));
        // Up to four blocks along each axis: the squares of two blocks at either end cover them,
        // overlapping where there are fewer. A span of one is looked at with the next block.
        if (column2 - column1 < 4 && row2 - row1 < 4) {
            const size_t blockSide = size_t(mBlockSide);
            const int32_t* squares = mSquaresHeld.data() + size_t(size) * blockSide * blockSide;
            const size_t top = size_t(row1) * blockSide;
            const size_t bottom = size_t(std::max(row2 - 1, row1)) * blockSide;
            const size_t left = size_t(column1), right = size_t(std::max(column2 - 1, column1));
            return (squares[top + left] | squares[top + right] | squares[bottom + left] |
                    squares[bottom + right]) == 0;
        }
        const uint64_t* rows = mBlockBits.data() + size_t(size) * size_t(mBlockSide) * mBlockWords;
        for (int32_t row = row1; row <= row2; ++row)
            for (int32_t column = column1; column <= column2; ++column)
                if ((rows[size_t(row) * mBlockWords + size_t(column >> 6)] >> (column & 63)) & 1)
                    return false;
        return true;
    }
    // The cells from first to last along an axis that the span from low to high touches;
    // returns how many.
    [[gnu::always_inline]] static int32_t CellRange(float low, float high, int32_t side,
                                                    int32_t& first, int32_t& last) {
        // Clamped first, the cut of a number not below zero is its floor.
        const float size = float(1 << kCellShift), most = float(side - 1);
        first = int32_t(std::clamp(low / size, 0.0f, most));
        last = int32_t(std::clamp(high / size, 0.0f, most));
        return last - first + 1;
    }
    // Positions written directly, without the object's word, drift this far from their cell
    // until the word comes (a mover's step, filed once it stands on the ground again); searches
    // of positions look this much farther. Searches of the copies need only absorb rounding.
    static constexpr float kDriftSlack = 16.0f;
    static constexpr float kRoundingSlack = 1.0f;
    // Both sizes when `sizes` is 3, else the one of bit 1 << size. The cells searched cover the
    // rectangle widened by `slack`; whether to walk everything instead is weighed on the
    // rectangle widened by the drift. `take` is handed each place searched in the cells with
    // whether `near` took it; `takeWalked` each member taken in a walk of everything filed.
    struct AllColumns {};
    // `narrow` may narrow the columns searched in a row, (row, first, last) both in and out,
    // unless it is AllColumns.
    // GatherOfSize's `take`: the places taken written one after another. Four places weighed
    // together are written as one group, whatever is taken, and only those taken are counted.
    // Where the next goes is its own, not the caller's count: a write of places, through a
    // vector type, could change any figure in memory, and one read back after each group
    // would chain the groups.
    struct PlaceWriter {
        int32_t* next;
        void operator()(int32_t place, bool taken) {
            *next = place;
            next += taken;
        }
#if defined(__SSE2__)
        // The places from `first` on whose bits are set in `taken` (four bits).
        void TakeFour(int32_t first, int taken);
#endif
    };
    // Worked out where it is called: a search of one size named by a constant keeps only that
    // size's steps, and its figures stay in registers.
    template <typename Near, typename Take, typename TakeWalked, typename Narrow = AllColumns>
    void GatherSizes(int32_t sizes, float x1, float y1, float x2, float y2, float slack, Near& near,
                     Take& take, TakeWalked& takeWalked, const Narrow& narrow = {}) const;
    // The pairings that take the collider of the id take ids above this.
    static int32_t PairingBar(int32_t colliderId) {
        return std::min(colliderId, std::numeric_limits<int32_t>::max() - 1);
    }
    // GatherPartnersOfSize's `near`: the square's, of the copies whose pairings take ids above
    // `below`.
    struct PartnerSquare : NearSquare {
        const int32_t* pairsBelow;
        int32_t below;
        bool Takes(const Spot& spot, int32_t place) const {
            return int((*this)(spot.x, spot.y, spot.radius)) & int(pairsBelow[place] > below);
        }
    };
    // Whether `near` takes the copy at the place.
    template <typename Near>
    [[gnu::always_inline]] static bool Takes(Near& near, const Spot& spot, int32_t place) {
        if constexpr (requires { near.Takes(spot, place); })
            return near.Takes(spot, place);
        else
            return near(spot.x, spot.y, spot.radius);
    }
    // Hands `take` each place from begin to end with whether its copy lies in a cell from
    // firstSlot to firstSlot + slots and `near` takes it: one at a time, or weighing a quad of
    // places at once where `near` is a square. Whole quads are weighed: begin and end widen to
    // the span weighed. Its places outside the run hold copies of other cells, arrivals to the
    // run's cells (taken here instead of from their lists) or none.
    template <typename Near, typename Take>
    static void ScanEach(const CollisionSpots& spots, int32_t& begin, int32_t& end,
                         int32_t firstSlot, uint32_t slots, Near& near, Take& take);
    // Widens the span from begin to end to whole quads of places; false for an empty span.
    static bool WidenToQuads(int32_t& begin, int32_t& end) {
        if (begin >= end)
            return false;
        begin &= ~3;
        end = (end + 3) & ~3;
        return true;
    }
    template <typename Near, typename Take>
    [[gnu::always_inline]] static void ScanRun(const CollisionSpots& spots, int32_t& begin,
                                               int32_t& end, int32_t firstSlot, uint32_t slots,
                                               Near& near, Take& take) {
        ScanEach(spots, begin, end, firstSlot, slots, near, take);
    }
    template <typename Square, typename Take>
    requires std::is_base_of_v<NearSquare, Square>
    static void ScanRun(const CollisionSpots& spots, int32_t& begin, int32_t& end,
                        int32_t firstSlot, uint32_t slots, const Square& near, Take& take);
    // Gather's, with GatherSizes's `narrow`: each member gathered handed to `visit`.
    template <typename Narrow, typename Visit>
    void VisitNear(float x1, float y1, float x2, float y2, const Narrow& narrow, Visit& visit,
                   int32_t sizes) const {
        const auto any = [](float, float, float) { return true; };
        const auto take = [&](int32_t place, bool taken) {
            if (taken)
                visit(mRests[size_t(place)]);
        };
        const auto walked = [&](const Member& member) { visit(RestOf(member)); };
        GatherSizes(sizes, x1, y1, x2, y2, kDriftSlack, any, take, walked, narrow);
    }
    // GatherSettledOfSize's `narrow`: of a row, the cells from the first to the last that holds
    // a copy not a creature's.
    struct SettledColumns {
        const int32_t* settled; // the counts of the size's cells
        int32_t side;
        void operator()(int32_t row, int32_t& first, int32_t& last) const {
            const int32_t* cells = settled + size_t(row) * size_t(side);
            while (first <= last && cells[first] == 0)
                ++first;
            while (last > first && cells[last] == 0)
                --last;
        }
    };
    // GatherInDisk's `narrow`: of a row, the cells a position within the drift of may lie in
    // the disk.
    struct DiskColumns {
        float x, y, reach;
        int32_t side;
        void operator()(int32_t row, int32_t& first, int32_t& last) const;
    };
    // Every filed object of the sizes, its member made from the object.
    template <typename Near, typename Visit>
    void VisitFiled(int32_t sizes, Near& near, Visit& visit) const;

    int32_t mSide;  // cells along each axis
    float mExtent;  // the side of the covered square
    int32_t mOuter; // the cell of positions outside it
    // Every filed object's copy in one block, laid out cell after cell: a search reads the cells
    // of a row as one run, without chasing links through the objects. A copy keeps its place
    // until the next layout; one that went to another cell since is listed under that cell
    // (a chain of arrivals), one that went from the grid leaves an empty place.
    // A copy's centre, radius and cell lie apart from the rest, in a block of their own: a
    // search weighs a copy by them and reads the rest only of those it takes, and a move writes
    // only them.
    CollisionSpots mSpots;
    std::vector<Rest> mRests; // what the spots do not hold
    // The copies' pairings, one a place, by halves.
    std::vector<int32_t> mPairsBelow, mOrders;
    void SetPairing(int32_t place, const Pairing& pairing) {
        mPairsBelow[size_t(place)] = pairing.pairsBelow;
        mOrders[size_t(place)] = pairing.order;
    }
    struct Range {
        int32_t first;   // of the cell's laid-out copies; the next cell's first ends them
        int32_t arrived; // the newest arrival, -1 for none
    };
    std::vector<Range> mRanges; // one a cell, and one past the last
    static void FillRanges(Range* ranges, size_t count, const Range& range);
    struct Arrival {
        int32_t place, next;
    };
    std::vector<Arrival> mArrivals;
    std::vector<int32_t> mArrivedSlots; // the cells whose ranges list arrivals
    // The cells that held copies at the last layout, in order (none after a clearing): where
    // the ranges' beginnings step.
    std::vector<int32_t> mRangesOccupied;
    // For each row of each size, how many copies lie in its cells now and how many arrivals are
    // listed under them: a search skips a row that holds neither.
    struct RowCount {
        int32_t copies, arrivals;
    };
    std::vector<RowCount> mRows;
    // The blocks of each size: how many copies lie in each, and a bit for each that holds any.
    int32_t mBlockSide = 0;
    size_t mBlockWords = 0; // a row's
    std::vector<int32_t> mBlockCopies;
    std::vector<uint64_t> mBlockBits;
    // For each cell of each size, how many copies lie in it that are not creatures': where
    // units crowd, a search for scenery skips the cells that hold only them.
    std::vector<int32_t> mSettledCopies;
    // For each block of each size, how many of the two by two blocks from it on (itself, the
    // next along and the two below them) hold any copy: a search's blocks are a few lookups.
    std::vector<int32_t> mSquaresHeld;
    int32_t mEmptyPlaces = 0;
    std::vector<Rest> mLaidOut;                              // the layout's
    CollisionSpots mLaidOutSpots;                            // the layout's
    std::vector<int32_t> mLaidOutPairsBelow, mLaidOutOrders; // the layout's
    std::vector<int32_t> mNextPlace; // the layout's, one a cell; all zero between layouts
    std::vector<int32_t> mOccupied;  // the layout's: the cells holding copies

    std::vector<GameThing*> mFiled; // every filed object, in no order
    std::vector<GameThing*> mWide;
    float mReach[2] = {0.0f, 0.0f};
    // The reaches at the end of the last refiling, and whether an object was made wide since.
    float mRefiledReach[2] = {0.0f, 0.0f};
    bool mMadeWide = false;
    uint32_t mPass = 0; // of the refiling; filings of the pass carry it
    bool mWatching = false;
    bool mLost = false;
    std::vector<GameThing*> mMovers;
};

[[gnu::always_inline]] inline void
CollisionGrid::DiskColumns::operator()(int32_t row, int32_t& first, int32_t& last) const {
    // A position lies within the drift of its cell: a cell is searched when the disk comes
    // that near it. Worked out in doubles and wider by a unit and a little of the radius, so
    // the rounding of the queries' own tests never leaves one out.
    const double size = double(1 << kCellShift), drift = kDriftSlack;
    const double across = double(reach) * double(reach);
    const double low = row * size - drift, high = (row + 1) * size + drift;
    const double off = std::max({low - double(y), double(y) - high, 0.0});
    if (off * off > across) {
        first = 0, last = -1;
        return;
    }
    const double half = std::sqrt(across - off * off) + drift + 1.0 + 1e-5 * double(reach);
    int32_t from = 0, to = 0;
    CellRange(float(double(x) - half), float(double(x) + half), side, from, to);
    first = std::max(first, from);
    last = std::min(last, to);
}

template <typename Near, typename Visit>
void CollisionGrid::VisitFiled(int32_t sizes, Near& near, Visit& visit) const {
    const bool big = sizes == 1 << kBig;
    for (GameThing* object : mFiled)
        if (sizes == 3 || object->mFiling.big == big) {
            const Member member = MemberOf(*object);
            if (near(member.x, member.y, member.radius))
                visit(member);
        }
}

template <typename Near, typename Take>
[[gnu::always_inline]] inline void
CollisionGrid::ScanEach(const CollisionSpots& spots, int32_t& begin, int32_t& end,
                        int32_t firstSlot, uint32_t slots, Near& near, Take& take) {
    if (!WidenToQuads(begin, end))
        return;
    const CollisionSpots::Quad* quad = spots.Quads() + begin / 4;
    for (int32_t at = begin; at < end; at += 4, ++quad) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            const Spot spot{quad->x[lane], quad->y[lane], quad->radius[lane], quad->cell[lane]};
            take(at + lane,
                 int(uint32_t(spot.cell - firstSlot) <= slots) & int(Takes(near, spot, at + lane)));
        }
    }
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline void CollisionGrid::PlaceWriter::TakeFour(int32_t first, int taken) {
    // For each set of four bits, the lanes of the bits set, in order, packed to the front.
    alignas(16) static constexpr int32_t kPacked[16][4] = {
        {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0},
        {1, 2, 0, 0}, {0, 1, 2, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
        {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kPacked[taken]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm_add_epi32(lanes, _mm_set1_epi32(first)));
    static constexpr uint8_t kTaken[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    next += kTaken[taken];
}
#endif

template <typename Square, typename Take>
requires std::is_base_of_v<CollisionGrid::NearSquare, Square>
[[gnu::always_inline]] inline void CollisionGrid::ScanRun(const CollisionSpots& spots,
                                                          int32_t& begin, int32_t& end,
                                                          int32_t firstSlot, uint32_t slots,
                                                          const Square& near, Take& take) {
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(near.x), y = _mm_set1_ps(near.y);
    const __m128 radius = _mm_set1_ps(near.radius), margin = _mm_set1_ps(near.margin);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i sign = _mm_set1_epi32(int32_t(0x80000000u));
    const __m128i first = _mm_set1_epi32(firstSlot);
    const __m128i most = _mm_xor_si128(_mm_set1_epi32(int32_t(slots)), sign);
    const auto weighFour = [&](const CollisionSpots::Quad& quad, int32_t at)
        __attribute__((always_inline)) {
        const __m128 spotX = _mm_load_ps(quad.x), spotY = _mm_load_ps(quad.y);
        const __m128 spotRadius = _mm_load_ps(quad.radius);
        const __m128i cell = _mm_load_si128(reinterpret_cast<const __m128i*>(quad.cell));
        const __m128 reach =
            _mm_add_ps(_mm_and_ps(_mm_add_ps(radius, spotRadius), magnitude), margin);
        const __m128 acrossX = _mm_and_ps(_mm_sub_ps(x, spotX), magnitude);
        const __m128 acrossY = _mm_and_ps(_mm_sub_ps(y, spotY), magnitude);
        const __m128 close =
            _mm_and_ps(_mm_cmpnge_ps(acrossX, reach), _mm_cmpnge_ps(acrossY, reach));
        // Unsigned: a cell before the first wraps round past the last.
        const __m128i past = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(cell, first), sign), most);
        if constexpr (std::is_same_v<Square, PartnerSquare>) {
            const __m128i pairsBelow =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(&near.pairsBelow[at]));
            const __m128i pairs = _mm_cmpgt_epi32(pairsBelow, _mm_set1_epi32(near.below));
            return _mm_movemask_ps(
                _mm_andnot_ps(_mm_castsi128_ps(past), _mm_and_ps(close, _mm_castsi128_ps(pairs))));
        } else {
            return _mm_movemask_ps(_mm_andnot_ps(_mm_castsi128_ps(past), close));
        }
    };
    if (!WidenToQuads(begin, end))
        return;
    const CollisionSpots::Quad* quad = spots.Quads() + begin / 4;
    for (int32_t at = begin; at < end; at += 4, ++quad) {
        const int taken = weighFour(*quad, at);
        if constexpr (requires { take.TakeFour(at, taken); }) {
            take.TakeFour(at, taken);
        } else {
            take(at, taken & 1);
            take(at + 1, (taken >> 1) & 1);
            take(at + 2, (taken >> 2) & 1);
            take(at + 3, (taken >> 3) & 1);
        }
    }
#else
    ScanEach(spots, begin, end, firstSlot, slots, near, take);
#endif
}

template <typename Near, typename Take, typename TakeWalked, typename Narrow>
[[gnu::always_inline]] inline void
CollisionGrid::GatherSizes(int32_t sizes, float x1, float y1, float x2, float y2, float slack,
                           Near& near, Take& take, TakeWalked& takeWalked,
                           const Narrow& narrow) const {
    const float scanX1 = x1 - slack, scanY1 = y1 - slack, scanX2 = x2 + slack, scanY2 = y2 + slack;
    x1 -= kDriftSlack;
    y1 -= kDriftSlack;
    x2 += kDriftSlack;
    y2 += kDriftSlack;
    if (!(x1 <= x2 && y1 <= y2)) {
        if (std::isnan(x1) || std::isnan(x2) || std::isnan(y1) || std::isnan(y2))
            VisitFiled(sizes, near, takeWalked);
        return; // an empty rectangle
    }
    const CollisionSpots& spots = mSpots;
    const Range* ranges = mRanges.data();
    // The cells of a row lie side by side: one run, taking the copies that are in one of its
    // cells now; then the arrivals from outside the run. Which copies of a run are taken
    // follows no pattern: weighed without a branch, each is a few steps instead of a
    // mispredicted jump.
    // Most rows of the big cells hold nothing, and most hold no arrivals.
    const auto visitRun = [&](int32_t row, int32_t firstSlot, int32_t lastSlot)
        __attribute__((always_inline)) {
        const RowCount count = mRows[size_t(row)];
        if (count.copies == 0)
            return;
        // The span weighed, which may take in a few places either side of the run.
        int32_t begin = ranges[firstSlot].first, end = ranges[lastSlot + 1].first;
        ScanRun(spots, begin, end, firstSlot, uint32_t(lastSlot - firstSlot), near, take);
        if (count.arrivals == 0)
            return;
        for (int32_t slot = firstSlot; slot <= lastSlot; ++slot)
            for (int32_t at = ranges[slot].arrived; at >= 0; at = mArrivals[size_t(at)].next) {
                const int32_t place = mArrivals[size_t(at)].place;
                if ((place < begin || place >= end) && spots.CellAt(size_t(place)) == slot)
                    take(place, Takes(near, spots[size_t(place)], place));
            }
    };
    const auto visitOuter = [&](int32_t size) __attribute__((always_inline)) {
        const int32_t slot = SlotOf(size, mOuter);
        visitRun(RowSlotOf(size, mSide), slot, slot);
    };
    // Each size its own call, not a walk of a list: a search of one size, named by a constant,
    // keeps that size's figures as constants.
    const auto eachSize = [&](auto&& walk) __attribute__((always_inline)) {
        if (sizes & (1 << kSmall))
            walk(int32_t(kSmall));
        if (sizes & (1 << kBig))
            walk(int32_t(kBig));
    };
    if (mSide == 0 || x2 < 0.0f || y2 < 0.0f || x1 >= mExtent || y1 >= mExtent) {
        eachSize(visitOuter);
        return;
    }
    int32_t column1 = 0, column2 = 0, row1 = 0, row2 = 0;
    // Past this many cells the list of everything is the cheaper walk. A span crosses fewer
    // cells than its length in cells and two: well below that, they need not be counted.
    const int64_t most = int64_t(mFiled.size()) + 16;
    const float side = float(1 << kCellShift);
    if (slack == kDriftSlack ||
        !(((x2 - x1) / side + 3.0f) * ((y2 - y1) / side + 3.0f) <= float(most))) {
        const int64_t cells = int64_t(CellRange(x1, x2, mSide, column1, column2)) *
                              CellRange(y1, y2, mSide, row1, row2);
        if (cells > most) {
            VisitFiled(sizes, near, takeWalked);
            return;
        }
    }
    if (slack != kDriftSlack) {
        CellRange(scanX1, scanX2, mSide, column1, column2);
        CellRange(scanY1, scanY2, mSide, row1, row2);
    }
    eachSize([&](int32_t size) __attribute__((always_inline)) {
        visitOuter(size);
        for (int32_t row = row1; row <= row2; ++row) {
            if constexpr (std::is_same_v<Narrow, AllColumns>) {
                visitRun(RowSlotOf(size, row), SlotOf(size, row * mSide + column1),
                         SlotOf(size, row * mSide + column2));
            } else {
                int32_t first = column1, last = column2;
                narrow(row, first, last);
                if (first <= last)
                    visitRun(RowSlotOf(size, row), SlotOf(size, row * mSide + first),
                             SlotOf(size, row * mSide + last));
            }
        }
    });
}
