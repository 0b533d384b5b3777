#include "world/CollisionGrid.h"

#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

int32_t CollisionGrid::CellRange(float low, float high, int32_t side, int32_t& first,
                                 int32_t& last) {
    const float size = float(1 << kCellShift);
    first = int32_t(std::clamp(std::floor(low / size), 0.0f, float(side - 1)));
    last = int32_t(std::clamp(std::floor(high / size), 0.0f, float(side - 1)));
    return last - first + 1;
}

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

uint32_t CollisionGrid::ClassTraitsOf(const GameThing& object) {
    uint32_t traits = 0;
    if (object.ObjectTypeBits & type_bits::kVObject)
        traits |= kVisible;
    if (object.ObjectTypeBits & type_bits::kMover)
        traits |= kMoving;
    return traits;
}

CollisionGrid::Member CollisionGrid::MemberOf(GameThing& object) {
    Member member = MemberOf(object.mFiling, object);
    member.id = object.s.mId;
    if (object.IsCollidable())
        member.traits |= kCollidable;
    if (object.s.mCollisionType & collision_bits::kActiveCollider)
        member.traits |= kActiveCollider;
    member.traits |= ClassTraitsOf(object);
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

void CollisionGrid::Gather(float x1, float y1, float x2, float y2,
                           std::vector<GameThing*>& out) const {
    const auto put = [&](const Member& member) { out.push_back(member.object); };
    GatherSizes(3, x1, y1, x2, y2, put);
}
