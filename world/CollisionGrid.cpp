#include "world/CollisionGrid.h"

#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions written directly, without the object's word, drift this far from their cell within
// a frame (the rebuild files everything again); searches look this much farther.
constexpr float kSlack = 16.0f;

int32_t CellRange(float low, float high, int32_t side, int32_t& first, int32_t& last) {
    const float size = float(1 << CollisionGrid::kCellShift);
    first = int32_t(std::clamp(std::floor(low / size), 0.0f, float(side - 1)));
    last = int32_t(std::clamp(std::floor(high / size), 0.0f, float(side - 1)));
    return last - first + 1;
}

void Put(std::vector<GameThing*>& out, const CollisionGrid::Member& member) {
    out.push_back(member.object);
}

void Put(std::vector<CollisionGrid::Member>& out, const CollisionGrid::Member& member) {
    out.push_back(member);
}

void PutObject(std::vector<GameThing*>& out, GameThing* object) {
    out.push_back(object);
}

void PutObject(std::vector<CollisionGrid::Member>& out, GameThing* object) {
    out.push_back(CollisionGrid::MemberOf(*object));
}

} // namespace

CollisionGrid::Member CollisionGrid::MemberOf(const CollisionFiling& filing, GameThing& object) {
    return {&object,
            object.mWorldCollisionCenter.x,
            object.mWorldCollisionCenter.y,
            object.GetCollisionRadius(),
            filing.order,
            filing.bottomStrip,
            filing.topStrip,
            0,
            0};
}

CollisionGrid::Member CollisionGrid::MemberOf(GameThing& object) {
    Member member = MemberOf(object.mFiling, object);
    member.id = object.s.mId;
    if (object.IsCollidable())
        member.traits |= kCollidable;
    if (object.s.mCollisionType & collision_bits::kActiveCollider)
        member.traits |= kActiveCollider;
    return member;
}

CollisionGrid::Member CollisionGrid::MemberOf(GameThing& object, const Member& before) {
    // The id and what the pair tests weigh change only with their own word.
    Member moved = MemberOf(object.mFiling, object);
    moved.id = before.id;
    moved.traits = before.traits;
    return moved;
}

const CollisionGrid::Member& CollisionGrid::GetMember(const GameThing& object) const {
    const CollisionFiling& filing = object.mFiling;
    return mCells[size_t(filing.cell)][size_t(filing.place)];
}

CollisionGrid::CollisionGrid(float extent)
    : mSide(std::clamp(int32_t(std::max(extent, 0.0f)) >> kCellShift, 0, 4096)),
      mExtent(float(mSide << kCellShift)), mOuter(mSide * mSide), mCells(2 * (size_t(mOuter) + 1)) {
}

CollisionGrid::~CollisionGrid() {
    Clear();
}

void CollisionGrid::Clear() {
    for (GameThing* object : mFiled) {
        mCells[size_t(object->mFiling.cell)].clear();
        object->mFiling = CollisionFiling();
    }
    mFiled.clear();
    mWide.clear();
    mReach[kSmall] = mReach[kBig] = 0.0f;
    mLost = true;
}

void CollisionGrid::Watch() {
    mWatching = true;
    mLost = false;
    ForgetMoves();
}

int32_t CollisionGrid::CellOf(const GameThing& object) const {
    const float x = object.s.mPosition.x, y = object.s.mPosition.y;
    if (!(x >= 0.0f && x < mExtent && y >= 0.0f && y < mExtent))
        return mOuter;
    return (int32_t(y) >> kCellShift) * mSide + (int32_t(x) >> kCellShift);
}

float CollisionGrid::ReachOf(const GameThing& object) {
    return std::fabs(object.GetCollisionRadius()) +
           std::fabs(object.mWorldCollisionCenter.x - object.s.mPosition.x) +
           std::fabs(object.mWorldCollisionCenter.y - object.s.mPosition.y);
}

void CollisionGrid::NoteReach(GameThing& object) {
    CollisionFiling& filing = object.mFiling;
    if (filing.wide)
        return; // listed until the next rebuild, a wider search is safe
    const float reach = ReachOf(object);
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
    mWide.push_back(&object);
}

void CollisionGrid::Link(GameThing& object, int32_t cell, const Member& copy) {
    std::vector<Member>& members = mCells[size_t(cell)];
    object.mFiling.cell = cell;
    object.mFiling.place = int32_t(members.size());
    members.push_back(copy);
}

void CollisionGrid::Unlink(GameThing& object) {
    const CollisionFiling& filing = object.mFiling;
    std::vector<Member>& members = mCells[size_t(filing.cell)];
    const Member last = members.back();
    members[size_t(filing.place)] = last;
    last.object->mFiling.place = filing.place;
    members.pop_back();
}

bool CollisionGrid::File(GameThing& object, CollisionDetector* owner, int32_t order,
                         int32_t bottomStrip, int32_t topStrip) {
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
    NoteReach(object);
    const int32_t slot = SlotOf(filing.big, CellOf(object));
    if (!filed) {
        filing.index = int32_t(mFiled.size());
        mFiled.push_back(&object);
        Link(object, slot, MemberOf(object));
    } else if (slot != filing.cell) {
        Unlink(object);
        Link(object, slot, MemberOf(object));
    } else {
        mCells[size_t(slot)][size_t(filing.place)] = MemberOf(object);
    }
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
}

void CollisionGrid::Move(GameThing& object, bool reweigh) {
    CollisionFiling& filing = object.mFiling;
    Member& copy = mCells[size_t(filing.cell)][size_t(filing.place)];
    const Member fresh = reweigh ? MemberOf(object) : MemberOf(object, copy);
    NoteReach(object);
    if (mWatching)
        mMovers.push_back(&object);
    const int32_t slot = SlotOf(filing.big, CellOf(object));
    if (slot == filing.cell) {
        copy = fresh;
        return;
    }
    Unlink(object);
    Link(object, slot, fresh);
    if (mWatching)
        mArrivals.push_back(&object);
}

void CollisionGrid::Restrip(GameThing& object, int32_t bottomStrip, int32_t topStrip) {
    CollisionFiling& filing = object.mFiling;
    filing.bottomStrip = bottomStrip;
    filing.topStrip = topStrip;
    mCells[size_t(filing.cell)][size_t(filing.place)] = MemberOf(object);
}

void CollisionGrid::Remove(GameThing& object) {
    mLost = true;
    CollisionFiling& filing = object.mFiling;
    Unlink(object);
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
}

template <typename Out>
void CollisionGrid::AppendCell(int32_t slot, std::vector<Out>& out) const {
    for (const Member& member : mCells[size_t(slot)])
        Put(out, member);
}

template <typename Out>
void CollisionGrid::AppendFiled(int32_t sizes, std::vector<Out>& out) const {
    const bool big = sizes == 1 << kBig;
    for (GameThing* object : mFiled)
        if (sizes == 3 || object->mFiling.big == big)
            PutObject(out, object);
}

void CollisionGrid::Gather(float x1, float y1, float x2, float y2,
                           std::vector<GameThing*>& out) const {
    GatherSizes(3, x1, y1, x2, y2, out);
}

void CollisionGrid::GatherOfSize(Size size, float x1, float y1, float x2, float y2,
                                 std::vector<Member>& out) const {
    GatherSizes(1 << size, x1, y1, x2, y2, out);
}

template <typename Out>
void CollisionGrid::GatherSizes(int32_t sizes, float x1, float y1, float x2, float y2,
                                std::vector<Out>& out) const {
    x1 -= kSlack;
    y1 -= kSlack;
    x2 += kSlack;
    y2 += kSlack;
    if (!(x1 <= x2 && y1 <= y2)) {
        if (std::isnan(x1) || std::isnan(x2) || std::isnan(y1) || std::isnan(y2))
            AppendFiled(sizes, out);
        return; // an empty rectangle
    }
    const auto eachSize = [&](auto&& visit) {
        for (int32_t size : {kSmall, kBig})
            if (sizes & (1 << size))
                visit(size);
    };
    if (mSide == 0 || x2 < 0.0f || y2 < 0.0f || x1 >= mExtent || y1 >= mExtent) {
        eachSize([&](int32_t size) { AppendCell(SlotOf(size, mOuter), out); });
        return;
    }
    int32_t column1 = 0, column2 = 0, row1 = 0, row2 = 0;
    const int64_t cells =
        int64_t(CellRange(x1, x2, mSide, column1, column2)) * CellRange(y1, y2, mSide, row1, row2);
    // Past this many cells the list of everything is the cheaper walk.
    if (cells > int64_t(mFiled.size()) + 16) {
        AppendFiled(sizes, out);
        return;
    }
    eachSize([&](int32_t size) {
        AppendCell(SlotOf(size, mOuter), out);
        for (int32_t row = row1; row <= row2; ++row)
            for (int32_t column = column1; column <= column2; ++column)
                AppendCell(SlotOf(size, row * mSide + column), out);
    });
}
