#include "world/CollisionDetector.h"

#include "common/math/Scalar.h"
#include "foundation/Debugger.h"
#include "world/Actor.h"
#include "world/CollisionResponse.h"
#include "world/CollisionShapes.h"
#include "world/FetchObject.h"
#include "world/GameThing.h"
#include "world/Mover.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/SeenByAny.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

// How much farther than touching a collider's candidates may lie, so that the pushes of its
// contacts seldom make it pick them again (about one turn in forty in a crowd). Every copy
// within it is ranked and weighed on each walk: a wider one costs more than the picks it saves.
constexpr float kCandidateMargin = 8.0f;

bool HasCollisionBits(const GameThing& object, int32_t bits) {
    return (object.s.mCollisionType & bits) != 0;
}

bool IsSpectre(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kSpectre) != 0;
}

const VObject* AsVisible(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kVObject) ? static_cast<const VObject*>(&object)
                                                         : nullptr;
}

// Nearly every object filed is visible, whose answer is final: weighed without a call.
bool IsCollidableOf(const GameThing& object) {
    const VObject* visible = AsVisible(object);
    return visible ? visible->IsCollidable() : object.IsCollidable();
}

float CloakTimeOf(const GameThing& object) {
    const VObject* visible = AsVisible(object);
    return visible ? visible->mCloakTime : -1.0f;
}

// The shot rules: a shot never meets its launcher, another shot or a shot-proof object.
bool ShotsPass(const GameThing& a, const GameThing& b) {
    const bool aShot = HasCollisionBits(a, collision_bits::kShot);
    const bool bShot = HasCollisionBits(b, collision_bits::kShot);
    if (!aShot && !bShot)
        return false;
    if (aShot && bShot)
        return true;
    const GameThing& shot = aShot ? a : b;
    const GameThing& other = aShot ? b : a;
    return HasCollisionBits(other, collision_bits::kShotProof) ||
           GetWorldGame().GetProjectileShooter(shot) == other.s.mId;
}

bool WithinRadius(const GameThing& object, const Vector3& point, float rSquared) {
    const float dx = point.x - object.s.mPosition.x, dy = point.y - object.s.mPosition.y;
    return dx * dx + dy * dy <= rSquared;
}

// How many strips either side of the centre a radius reaches; huge or undefined radii reach
// every strip, negative ones none but the centre's.
int32_t StripReach(float r, int32_t stripCount) {
    if (!(r < float(stripCount) * 256.0f))
        return stripCount;
    if (r < 0.0f) // reaches no other strip
        return 0;
    return (int32_t(r) >> CollisionDetector::kStripShift) + 1;
}

// Writes the fresh copy over every copy of its object; returns whether there was one.
bool Renew(std::vector<CollisionGrid::Member>& members, const CollisionGrid::Member& fresh) {
    bool found = false;
    for (CollisionGrid::Member& member : members)
        if (member.object == fresh.object) {
            member = fresh;
            found = true;
        }
    return found;
}

// Whether the circles across the ground overlap: every shape test needs the squared distance
// below the square of the sum of the radii, worked out as here. That alone decides: rounding
// keeps the order of squares and of sums of non-negative terms, so a sum of squares below the
// reach's square leaves |dx| and |dy| below |reach| too, and a figure that is not a number
// fails either way.
bool CirclesOverlap(const Vector3& centre, float aRadius, float x, float y, float radius) {
    const float reach = aRadius + radius;
    const float dx = centre.x - x, dy = centre.y - y;
    return dx * dx + dy * dy < reach * reach;
}

// Whether a copy, as it stands, may be paired with the collider of id `aId` at all: it must be
// collidable, and a pair of colliders is left to the turn of the one with the smaller id. The
// grid's pick weighs the same rule by CollisionGrid::PairingOf, which for a collider of the
// largest id takes the colliders of that id too: this test is the exact one, and the two change
// together.
bool IsEverPartner(const auto& b, int32_t aId) {
    return (b.traits & CollisionGrid::kCollidable) &&
           !(b.id <= aId && (b.traits & CollisionGrid::kActiveCollider));
}

// Asks for what a contact reads of a body beyond its first lines: its turn (which places its
// collision centre when it is pushed) and its velocity and mass.
[[gnu::always_inline]] inline void FetchContactLines(const GameThing* object, uint32_t traits) {
    if (traits & CollisionGrid::kVisible)
        __builtin_prefetch(&static_cast<const VObject*>(object)->vs.mOrientation);
    if (traits & CollisionGrid::kMoving)
        __builtin_prefetch(&static_cast<const Mover*>(object)->ms.mVelocity);
}

// Asks for the line of a unit's drive, which a contact of two units of one side reads.
[[gnu::always_inline]] inline void FetchDriveLine(const GameThing* object, uint32_t classBits) {
    if (classBits & type_bits::kActor)
        __builtin_prefetch(&static_cast<const Actor*>(object)->mDriveToActive);
}

// Asks for the line of what takes a unit's collisions, and for its taker: each contact's message
// goes there. The taker is read from the line, so the line is asked for a step ahead.
[[gnu::always_inline]] inline void FetchTakerLine(const GameThing* object) {
    __builtin_prefetch(&object->GetCollisionShortcut());
}
[[gnu::always_inline]] inline void FetchTaker(const GameThing& object) {
    FetchObjectHead(object.GetCollisionShortcut().to);
}

// Each contact tells both parties. A unit with a collision shortcut answers as its class would,
// by the shortcut and its script's handler: without the message's call and its handler's set-up.
void TellOfContact(GameThing& object, int32_t other) {
    if (object.GetCollisionShortcut().take && (object.ObjectTypeBits & type_bits::kVObject))
        static_cast<VObject&>(object).AnswerCollisionByShortcut(other);
    else
        object.HandleMessage(MsgCollision, other, 0);
}

// Where a walk of the strips meets an object, as one number: first in the lowest of its strips
// it walks (never below 0), and within a strip in chain order, highest rank first.
uint64_t WalkOrder(int32_t strip, int32_t order) {
    const uint32_t rankDown = ~(uint32_t(order) ^ 0x80000000u);
    return uint64_t(uint32_t(strip)) << 32 | rankDown;
}

void SortByWalk(CollisionDetector::Visit* begin, CollisionDetector::Visit* end) {
    std::sort(begin, end, [](const CollisionDetector::Visit& p, const CollisionDetector::Visit& q) {
        return p.walk < q.walk;
    });
}

// Asks for the object some places on in a list walked in turn.
[[gnu::always_inline]] inline void FetchAhead(const std::vector<GameThing*>& objects, size_t i) {
    constexpr size_t kAhead = 8;
    if (i + kAhead < objects.size())
        FetchObjectHead(objects[i + kAhead]);
}

// Asks ahead for what the filing weighs of the objects listed to be looked at again: their first
// lines well ahead, and of a visible one, once those have come to say what it is, the line of its
// time in the other world, far out in it, which its collidability reads.
constexpr size_t kRecheckAhead = 8;
[[gnu::always_inline]] inline void FetchRecheckAhead(const std::vector<GameThing*>& objects,
                                                     size_t i) {
    if (i + 2 * kRecheckAhead < objects.size())
        FetchObjectHead(objects[i + 2 * kRecheckAhead]);
    if (i + kRecheckAhead < objects.size())
        if (const VObject* visible = AsVisible(*objects[i + kRecheckAhead]))
            __builtin_prefetch(&visible->mSpookyTime);
}

} // namespace

CollisionDetector::CollisionDetector(ObjectDatabase& objects, float extent)
    : mObjects(objects), mStripCount(std::max(int32_t(extent * (1.0f / 256.0f)), 0)),
      mGrid(float(mStripCount) * 256.0f) {
    CollisionPool::Get(); // made ready on first use
    mStrips.resize(size_t(mStripCount));
    gDebugger << "Initialized collision detector. Hash table size : " << mStripCount << '\n';
    gDebugger.Flush();
}

CollisionDetector::~CollisionDetector() {
    ForgetAll();
}

void CollisionDetector::ForgetAll() {
    for (GameThing* object : mRechecks)
        object->mFiling.recheck = -1;
    mRechecks.clear();
    mArrivals.clear();
    for (GameThing* object : mObjects.GetAllObjects())
        if (object->mFiling.tracker == this)
            object->mFiling.tracker = nullptr;
}

int32_t CollisionDetector::StripOf(float coordinate) {
    // Beyond any world, and undefined coordinates, fall in no strip instead of wrapping into one.
    constexpr float kFarthest = 1e9f;
    if (!(coordinate > -kFarthest))
        return -1;
    if (coordinate > kFarthest)
        return int32_t(kFarthest) >> kStripShift;
#if defined(__SSE2__)
    // The conversion lrint makes, under the same rounding mode, without the call: every strip
    // of every collider and query asks for two.
    return _mm_cvtss_si32(_mm_set_ss(coordinate)) >> kStripShift;
#else
    return RoundToInt(coordinate) >> kStripShift;
#endif
}

bool CollisionDetector::GetStripSpan(const GameThing& object, int32_t& top, int32_t& bottom) const {
    return GetStripSpan(object.mWorldCollisionCenter.y, object.GetCollisionRadius(), top, bottom);
}

bool CollisionDetector::GetStripSpan(float centre, float radius, int32_t& top,
                                     int32_t& bottom) const {
    top = std::min(StripOf(centre + radius), mStripCount - 1);
    bottom = std::max(StripOf(centre - radius), 0);
    return bottom <= top;
}

// Both weighings are worked out where they are asked: every object listed to be looked at again
// is weighed at each frame's filing, its answers then kept in registers.
[[gnu::always_inline]] inline bool
CollisionDetector::IsFileable(const GameThing& object, int32_t& top, int32_t& bottom) const {
    float radius = 0.0f;
    return IsFileable(object, top, bottom, radius);
}

[[gnu::always_inline]] inline bool CollisionDetector::IsFileable(const GameThing& object,
                                                                 int32_t& top, int32_t& bottom,
                                                                 float& radius) const {
    if (!IsCollidableOf(object) || IsSpectre(object))
        return false;
    radius = object.GetCollisionRadius();
    return GetStripSpan(object.mWorldCollisionCenter.y, radius, top, bottom);
}

std::vector<GameThing*> CollisionDetector::GetStripObjects(int32_t strip) const {
    if (!IsValidStrip(strip))
        return {};
    if (!mStripsCurrent) {
        for (std::vector<GameThing*>& objects : mStrips)
            objects.clear();
        // Every strip an object spans, a tall object's middle ones included.
        for (GameThing* object : mGrid.GetFiled())
            for (int32_t s = object->mFiling.bottomStrip; s <= object->mFiling.topStrip; ++s)
                mStrips[size_t(s)].push_back(object);
        for (std::vector<GameThing*>& objects : mStrips)
            std::sort(objects.begin(), objects.end(), [](const GameThing* x, const GameThing* y) {
                return x->mFiling.order > y->mFiling.order;
            });
        mStripsCurrent = true;
    }
    return mStrips[size_t(strip)];
}

void CollisionDetector::Rebuild() {
    ++mRebuilds;
    FileHeld();
    // Every move and change of a filed object has come with its word: what the word listed is
    // filed again as a whole rebuild would file it. A table marked stale, searches widened
    // since everything was filed (a whole filing narrows them again) or ranks run low take
    // the whole walk.
    if (mValid && !mGrid.HasWidened() && mNewestOrder > kLowestNewestOrder && FileChanges())
        return;
    FileEverything();
}

void CollisionDetector::FileEverything() {
    FileHeld();
    // Most objects stay filed where the grid has followed them; only what came or went, changed
    // cell without word or changed size moves in the cells. Every listed object is of the world
    // (a going one is unlisted), so the walk unlists them.
    mRechecks.clear();
    mArrivals.clear();
    mGrid.BeginRefiling();
    int32_t order = 0;
    // Each object's collidability lies far from its first lines (where a visible one keeps its
    // time in the other world), and its copy at a place of its own: asked for two visits ahead.
    const auto ahead = [this](const GameThing& next, int stage) {
        if (stage != 1)
            return;
        if (const VObject* visible = AsVisible(next))
            __builtin_prefetch(&visible->mSpookyTime);
        if (next.mFiling.owner == this)
            mGrid.FetchCopy(next);
    };
    mObjects.ForEachObjectAhead<2>(
        [&](GameThing* object) {
            object->mFiling.tracker = this;
            object->mFiling.recheck = -1;
            // Each answer of the weighing asked for once and handed on to the filing.
            int32_t top = 0, bottom = 0;
            float radius = 0.0f;
            if (IsFileable(*object, top, bottom, radius) &&
                mGrid.File(*object, this, order, bottom, top, radius, true))
                ++order;
        },
        ahead);
    mGrid.EndRefiling();
    mNewestOrder = 0;
    mStripsCurrent = false;
    mValid = true;
    mChanged = false;
}

void CollisionDetector::BringUpToDate() {
    FileHeld();
    if (!mValid)
        Rebuild();
    else if (mChanged)
        Refresh();
}

void CollisionDetector::Refresh() {
    ++mRefreshes;
    if (FileChanges())
        return;
    ++mRebuilds;
    FileEverything();
}

bool CollisionDetector::FileChanges() {
    mChanged = false;
    mStripsCurrent = false;
    mGrid.NoteLost(); // ranks, strips and members may change under a collider's gathering
    // The list of all objects runs newest first: each newcomer ranks below all before it.
    for (GameThing* object : mArrivals) {
        int32_t top = 0, bottom = 0;
        if (IsFileable(*object, top, bottom) &&
            mGrid.File(*object, this, mNewestOrder - 1, bottom, top))
            --mNewestOrder;
    }
    mArrivals.clear();
    bool rankUnknown = false;
    for (size_t i = 0; i < std::min(mRechecks.size(), 2 * kRecheckAhead); ++i)
        FetchObjectHead(mRechecks[i]);
    for (size_t i = 0; i < mRechecks.size(); ++i) {
        FetchRecheckAhead(mRechecks, i);
        GameThing* object = mRechecks[i];
        CollisionFiling& filing = object->mFiling;
        filing.recheck = -1;
        int32_t top = 0, bottom = 0;
        const bool fileable = IsFileable(*object, top, bottom);
        if (filing.owner == this) {
            if (!fileable)
                Unfile(*object);
            else if (top != filing.topStrip || bottom != filing.bottomStrip)
                mGrid.Restrip(*object, bottom, top);
        } else if (fileable && !filing.owner) {
            // Its rank among the others is its place in the list, which only a walk tells.
            rankUnknown = true;
        }
    }
    mRechecks.clear();
    return !rankUnknown;
}

void CollisionDetector::NoteArrival(GameThing& object) {
    mChanged = true;
    if (object.mFiling.tracker && object.mFiling.tracker != this)
        object.mFiling.tracker->Forget(object);
    object.mFiling.tracker = this;
    mArrivals.push_back(&object);
}

void CollisionDetector::NoteDeparture(GameThing& object) {
    mChanged = true;
    if (object.mFiling.tracker == this)
        Forget(object);
}

void CollisionDetector::Forget(GameThing& object) {
    LetGoIfHeld(object);
    Unlist(object);
    mArrivals.erase(std::remove(mArrivals.begin(), mArrivals.end(), &object), mArrivals.end());
    if (object.mFiling.owner == this)
        Unfile(object);
    object.mFiling.tracker = nullptr;
}

void CollisionDetector::ListGrowing(GameThing& object) {
    object.mFiling.recheck = int32_t(mRechecks.size());
    mRechecks.push_back(&object);
}

void CollisionDetector::Unlist(GameThing& object) {
    CollisionFiling& filing = object.mFiling;
    if (filing.recheck < 0)
        return;
    GameThing* last = mRechecks.back();
    mRechecks[size_t(filing.recheck)] = last;
    last->mFiling.recheck = filing.recheck;
    mRechecks.pop_back();
    filing.recheck = -1;
}

void CollisionDetector::LetGoIfHeld(const GameThing& object) {
    if (&object != mHeld)
        return;
    mHeld = nullptr;
    mHeldMoved = false;
}

void CollisionDetector::FileHeld() {
    if (!mHeldMoved)
        return;
    mHeldMoved = false;
    if (mHeld->mFiling.owner == this)
        mGrid.Follow(*mHeld);
}

void CollisionDetector::Reweigh(GameThing& object) {
    mGrid.Move(object, true);
}

void CollisionDetector::Unfile(GameThing& object) {
    LetGoIfHeld(object);
    mGrid.Remove(object);
    mStripsCurrent = false;
}

void CollisionDetector::Update() {
    BringUpToDate();
    const WorldGround& ground = GetWorldGround();
    const ObjectList& colliders = mObjects.GetColliders();
    ObjectIdHash::BucketAhead nextFind{-1};
    for (GameThing* a = colliders.GetHead(); a; a = colliders.GetNext(a)) {
        if (nextFind.bucket >= 0)
            mObjects.FetchFindObjects(nextFind);
        // Asked for while A's contacts are worked out: the collider after the next, its link and
        // the line that says where its contacts go, so that its turn does not wait on them (the
        // next's were asked for a turn ago); the walk goes on from A's link after them, as a
        // contact may take the next collider out of the list.
        if (const GameThing* next = colliders.GetNext(a)) {
            if (const GameThing* after = colliders.GetNext(next)) {
                FetchObjectHead(after);
                FetchTakerLine(after);
                __builtin_prefetch(after->GetListLinkAddress(ObjectListKind::Colliders));
            }
            // Most turns end in a contact, which reads and writes the collider's turn, velocity
            // and mass: the next one's, whose head came a turn ago.
            FetchContactLines(next, CollisionGrid::ClassTraitsOf(*next));
            FetchDriveLine(next, next->ObjectTypeBits);
            // Each pair weighs its collidability on its copy.
            if (next->mFiling.owner == this)
                __builtin_prefetch(&mGrid.RestAt(next->mFiling.place).traits);
            // Its partners' handlers look it up by id.
            nextFind = mObjects.FetchFind(next->s.mId);
        }
        int32_t top = 0, bottom = 0;
        if (!GetStripSpan(*a, top, bottom))
            continue;
        mContacted.clear();
        FetchTaker(*a);
        mHeld = a;
        TestStrips(*a, top, bottom);
        // The next turn's look begins a watch of its own.
        mGrid.StopWatching();
        FileHeld();
        mHeld = nullptr;
        if (a->s.mbActive && HasCollisionBits(*a, collision_bits::kGroundTest) &&
            a->s.mPosition.z < ground.GetHeight(a->s.mPosition.x, a->s.mPosition.y))
            a->HandleMessage(MsgCollision, 0, 0);
    }
}

// Again after each contact: worked out where the walk of the strips asks, without a call.
[[gnu::always_inline]] inline void CollisionDetector::GatherCandidates(GameThing& a, bool again,
                                                                       int32_t listedPlace) {
    const Vector3& centre = a.mWorldCollisionCenter;
    const float aRadius = a.GetCollisionRadius();
    if (again && !mGrid.LostSinceWatch() && a.s.mId == mRankedFor &&
        CandidatesStillCover(centre, aRadius)) {
        // Only what moved since can have come within reach; every mover is still filed (a
        // going one makes the watch lost), and its copy is up to date.
        // A candidate's place shows its copy as it stands. The partner just pushed is not
        // among the movers: nearly always none moved.
        for (GameThing* b : mGrid.GetMovers()) {
            const int32_t place = b->mFiling.place;
            if (b != &a && place != listedPlace)
                WeighMover(*b, place);
        }
        mGrid.ForgetMoves();
        // One that grew past the search margin since is tried by every collider.
        if (mGrid.GetWide().size() != mRankedWide)
            RankAgain(a.s.mId);
    } else {
        PickCandidates(a, centre, aRadius);
        mGrid.Watch();
    }
}

// Apart from the look round, which it seldom comes to: the look keeps its figures in registers.
[[gnu::noinline]] void CollisionDetector::WeighMover(GameThing& mover, int32_t place) {
    const auto places = mCandidatePlaces.begin();
    const auto placesEnd = places + std::ptrdiff_t(mCandidateCount);
    if (std::find(places, placesEnd, place) != placesEnd)
        return;
    const CollisionGrid::Member fresh = mGrid.GetMember(mover);
    if (!Renew(mCandidates, fresh) && IsCandidate(fresh.x, fresh.y, fresh.radius)) {
        // Each place is listed once, and the room holds every place.
        if (mCandidateCount == mCandidatePlaces.size())
            mCandidatePlaces.push_back(place);
        else
            mCandidatePlaces[mCandidateCount] = place;
        ++mCandidateCount;
        RankPlace(place);
    }
}

[[gnu::noinline]] void CollisionDetector::RankAgain(int32_t aId) {
    RankCandidates(aId);
}

// Worked out at the end of each pick, which nearly every ranking follows: without a call.
[[gnu::always_inline]] inline void CollisionDetector::RankCandidates(int32_t aId) {
    using Kind = Ranked::Kind;
    const std::vector<GameThing*>& wide = mGrid.GetWide();
    const size_t found = mCandidateCount, walked = mCandidates.size();
    // The list keeps its room from turn to turn, unwritten: the count says what it holds.
    if (mRanked.size() < found + walked + wide.size())
        mRanked.resize(found + walked + wide.size());
    Ranked* ranked = mRanked.data();
    int32_t* places = mCandidatePlaces.data();
    // The walk of the partners reads the rests, which lie apart from the spots: asked for
    // together, not in turn. The ranks lie apart from them as well.
    for (size_t i = 0; i < found; ++i)
        __builtin_prefetch(&mGrid.RestAt(places[i]));
    const size_t inCells = found;
    for (size_t i = 0; i < found; ++i)
        ranked[i] = Ranked::Of(mGrid.PairingAt(places[i]).order, Kind::kInCells, places[i]);
    mRankedFor = aId;
    mRankedCount = inCells + walked + wide.size();
    for (size_t i = 0; i < walked; ++i)
        ranked[inCells + i] = Ranked::Of(mCandidates[i].order, Kind::kWalked, int32_t(i));
    for (size_t i = 0; i < wide.size(); ++i)
        ranked[inCells + walked + i] = Ranked::Of(wide[i]->mFiling.order, Kind::kWide, int32_t(i));
    mRankedWide = wide.size();
    // A handful, no two alike.
    for (size_t i = 1; i < mRankedCount; ++i) {
        const uint64_t moving = ranked[i].key;
        size_t at = i;
        for (; at > 0 && ranked[at - 1].key > moving; --at)
            ranked[at] = ranked[at - 1];
        ranked[at].key = moving;
    }
}

void CollisionDetector::RankPlace(int32_t place) {
    const int32_t order = mGrid.RestAt(place).order;
    const Ranked joining = Ranked::Of(order, Ranked::Kind::kInCells, place);
    if (mRanked.size() == mRankedCount)
        mRanked.push_back(joining);
    const auto end = mRanked.begin() + std::ptrdiff_t(mRankedCount);
    const auto after = std::find_if(
        mRanked.begin(), end, [joining](const Ranked& other) { return other.key > joining.key; });
    std::copy_backward(after, end, end + 1);
    *after = joining;
    ++mRankedCount;
}

// Asked for once for each partner and once more at the end of each strip: a call costs about
// what the weigh of a candidate does.
[[gnu::always_inline]] inline bool CollisionDetector::NextPartner(const GameThing& a, float aRadius,
                                                                  int32_t strip, size_t& next,
                                                                  GameThing*& partner) {
    // Every shape test needs the circles across the ground to overlap, and the pair tests need a
    // collidable partner and leave a pair of colliders to the one with the smaller id. The
    // copies are up to date, so no object is read; most candidates fail on the circles, so the
    // rest of a copy is read only after them. Weighed only when the walk comes to them: a
    // contact moves the collider, and those after its partner are weighed again from there.
    const Vector3& centre = a.mWorldCollisionCenter;
    const int32_t aId = a.s.mId;
    const uint32_t aClass = a.ObjectTypeBits;
    const auto takes = [&](const auto& b) {
        return b.object != &a && IsEverPartner(b, aId) && b.bottomStrip <= strip &&
               strip <= b.topStrip;
    };
    // The shape test reads the partner's first lines, and the contact, nearly certain now,
    // reads a few more: asked for together, not in turn.
    const auto take = [&](const auto& b) {
        FetchObjectHead(b.object);
        FetchContactLines(b.object, b.traits);
        FetchDriveLine(b.object, b.classBits & aClass);
        FetchTakerLine(b.object);
        mPartnerBucket = mObjects.FetchFind(b.id).bucket;
        partner = b.object;
        return true;
    };
    const std::vector<GameThing*>& wide = mGrid.GetWide();
    while (next < mRankedCount) {
        const Ranked& candidate = mRanked[next++];
        const Ranked::Kind kind = candidate.GetKind();
        const int32_t index = candidate.Index();
        if (kind == Ranked::Kind::kInCells) {
            const CollisionGrid::Spot spot = mGrid.SpotAt(index);
            if (CirclesOverlap(centre, aRadius, spot.x, spot.y, spot.radius)) {
                const CollisionGrid::Rest& rest = mGrid.RestAt(index);
                if (takes(rest))
                    return take(rest);
            }
        } else if (kind == Ranked::Kind::kWalked) {
            const CollisionGrid::Member& b = mCandidates[size_t(index)];
            if (CirclesOverlap(centre, aRadius, b.x, b.y, b.radius) && takes(b))
                return take(b);
        } else {
            const CollisionGrid::Member b = CollisionGrid::MemberOf(*wide[size_t(index)]);
            if (CirclesOverlap(centre, aRadius, b.x, b.y, b.radius) && takes(b)) {
                partner = b.object;
                return true;
            }
        }
    }
    return false;
}

size_t CollisionDetector::FirstRankedBelow(int32_t below, size_t from) const {
    // The list runs highest rank first: while the one before `from` still ranks at or above,
    // so does everything before it, and the first below lies at `from` or after. Only a list
    // picked or ranked again since looks from its start.
    if (from == 0 || from > mRankedCount || mRanked[from - 1].Order() < below)
        from = 0;
    while (from < mRankedCount && mRanked[from].Order() >= below)
        ++from;
    return from;
}

// Each size searched by its own code, the size a constant in it, not a walk of a list.
template <typename Size>
[[gnu::always_inline]] inline void
CollisionDetector::GatherPartners(Size size, const CollisionGrid::NearSquare& near, int32_t aId,
                                  const Vector3& centre, float aRadius) {
    const float wider = std::fabs(aRadius) + mGrid.GetReach(size) + kCandidateMargin;
    mGrid.GatherPartnersOfSize(size, centre.x - wider, centre.y - wider, centre.x + wider,
                               centre.y + wider, near, aId, mCandidatePlaces.data(),
                               mCandidateCount, mCandidates);
}

// Out of line: most picks find no big object near, and the search of the small ones, worked out
// in the pick, then keeps its figures in registers instead of on the stack.
[[gnu::noinline]] void CollisionDetector::GatherBigPartners(int32_t aId, const Vector3& centre,
                                                            float aRadius) {
    GatherPartners(std::integral_constant<CollisionGrid::Size, CollisionGrid::kBig>(),
                   CandidateSquare(), aId, centre, aRadius);
}

void CollisionDetector::PickCandidates(const GameThing& a, const Vector3& centre, float aRadius) {
    // A candidate's centre lies within the reach of the candidates' test of A's centre, so its
    // position lies within A's radius, the margin and the reach of its size around that centre.
    mCandidateCentre = centre;
    mCandidateRadius = aRadius;
    mCandidates.clear();
    // Each place is searched once at most.
    if (mCandidatePlaces.size() < size_t(mGrid.GetPlaceRoom()))
        mCandidatePlaces.resize(size_t(mGrid.GetPlaceRoom()));
    mCandidateCount = 0;
    const CollisionGrid::NearSquare near = CandidateSquare();
    // Copies that are never A's partner as they stand (not collidable, or a collider whose own
    // turn pairs them) are left out: about half a crowd. Should such a copy change, it moves,
    // and the next look round A weighs it as one that moved.
    GatherPartners(std::integral_constant<CollisionGrid::Size, CollisionGrid::kSmall>(), near,
                   a.s.mId, centre, aRadius);
    GatherBigPartners(a.s.mId, centre, aRadius);
    // A is never its own partner: its copy, where the pick may have taken it, is left out, the
    // last place taking its own (the places' order is not their rank's).
    if (a.mFiling.owner == this && mGrid.MayPairAt(a.mFiling.place, a.s.mId)) {
        int32_t* const places = mCandidatePlaces.data();
        int32_t* const end = places + mCandidateCount;
        int32_t* const own = std::find(places, end, a.mFiling.place);
        if (own != end) {
            *own = end[-1];
            --mCandidateCount;
        }
    }
    RankCandidates(a.s.mId);
}

CollisionGrid::NearSquare CollisionDetector::CandidateSquare() const {
    // Undefined distances keep the object: the exact test decides.
    return {mCandidateCentre.x, mCandidateCentre.y, mCandidateRadius, kCandidateMargin};
}

bool CollisionDetector::IsCandidate(float x, float y, float radius) const {
    return CandidateSquare()(x, y, radius);
}

bool CollisionDetector::CandidatesStillCover(const Vector3& centre, float aRadius) const {
    // An object left out lay a margin beyond touching the collider as it was then and has not
    // moved since: while the collider's drift and growth use less than the margin (less a unit
    // for rounding), it still cannot touch.
    const float drift = std::max(std::fabs(centre.x - mCandidateCentre.x),
                                 std::fabs(centre.y - mCandidateCentre.y)) +
                        std::fabs(aRadius - mCandidateRadius);
    return drift <= kCandidateMargin - 1.0f;
}

void CollisionDetector::TestStrips(GameThing& a, int32_t top, int32_t bottom) {
    GatherCandidates(a, false);
    float aRadius = a.GetCollisionRadius();
    for (int32_t strip = top; strip >= bottom; --strip) {
        if (!a.s.mbActive || !HasCollisionBits(a, collision_bits::kActiveCollider))
            break;
        size_t next = 0;
        GameThing* partner = nullptr;
        while (a.s.mbActive && NextPartner(a, aRadius, strip, next, partner)) {
            if (!TestPair(a, *partner, aRadius))
                continue;
            // The parties have moved and may have changed (a handler may even have had the
            // table filed again): look around A again. Within the strip, only ranks below the
            // partner's: the walk of the strip goes on from there.
            const int32_t below = partner->mFiling.order;
            aRadius = a.GetCollisionRadius();
            // Met as a copy in the cells, the partner's place is a candidate's.
            const Ranked& met = mRanked[next - 1];
            GatherCandidates(a, true, met.GetKind() == Ranked::Kind::kInCells ? met.Index() : -1);
            next = FirstRankedBelow(below, next);
        }
    }
}

bool CollisionDetector::IsCollidableNow(const GameThing& object) const {
    // A filed object's copy follows every change of its collidability, and lies in a cell the
    // pass has just read; the object's own answer is far out in it.
    if (object.mFiling.owner == this)
        return (mGrid.RestAt(object.mFiling.place).traits & CollisionGrid::kCollidable) != 0;
    return object.IsCollidable();
}

// Asked for every partner the walk takes: worked out in the walk, without a call.
[[gnu::always_inline]] inline bool CollisionDetector::TestPair(GameThing& a, GameThing& b,
                                                               float aRadius) {
    // Every contact needs the two circles to overlap; most pairs near A fail on x.
    const float reach = aRadius + b.GetCollisionRadius();
    const float dx = a.mWorldCollisionCenter.x - b.mWorldCollisionCenter.x;
    if (dx * dx >= reach * reach)
        return false;
    // A pair of colliders is tried once, in the turn of the one with the smaller id.
    if (b.s.mId <= a.s.mId && HasCollisionBits(b, collision_bits::kActiveCollider))
        return false;
    // The partner's collidability was weighed on its copy when it was picked: its own is far
    // out in the object, a wait for each pair.
    if (!b.s.mbActive || !IsCollidableNow(a) || ShotsPass(a, b))
        return false;
    // A handful at most: a plain walk, without the set-up of an unrolled search.
    for (const int32_t contacted : mContacted)
        if (contacted == b.s.mId)
            return false;
    Vector3 normal;
    float depth = 0.0f;
    if (!TestShapes(b, a, normal, depth))
        return false;
    // Told of the contact after the response: asked for now, from the line asked for when B
    // was weighed. A's handler then looks B up by id: its bucket came since the weigh.
    FetchTaker(b);
    mObjects.FetchFindObjects({mPartnerBucket});
    mContacted.push_back(b.s.mId);
    ResolveContact(a, b, normal, depth);
    return true;
}

void CollisionDetector::ResolveContact(GameThing& a, GameThing& b, const Vector3& normal,
                                       float depth) {
    ResponseResult result;
    if (!ComputeCollisionResponse(a, b, normal, depth, result))
        return;
    ++mContacts;
    SetVelocityOf(a, result.velocityA);
    // The held collider is filed when its turn ends: its push need only say it moved.
    if (&a == mHeld && a.mFiling.owner == this && (a.ObjectTypeBits & type_bits::kVObject)) {
        static_cast<VObject&>(a).PlaceHeld(result.positionA);
        mHeldMoved = true;
        if (a.mFiling.tracker)
            a.mFiling.tracker->Recheck(a);
    } else {
        SetPositionOf(a, result.positionA);
    }
    SetVelocityOf(b, result.velocityB);
    // The rest of A's turn never pairs the partner again (it is among the contacted): the look
    // round A that follows need not weigh it, wherever the push leaves it.
    const bool watching = mGrid.PauseWatch();
    PlacePartner(b, result.positionB);
    mGrid.ResumeWatch(watching);
    TellOfContact(a, b.s.mId);
    TellOfContact(b, a.s.mId);
}

// Every contact pushes its partner: worked out here, without a call.
[[gnu::always_inline]] inline void CollisionDetector::PlacePartner(GameThing& b,
                                                                   const Vector3& position) {
    // A visible partner filed and followed here is placed as SetPosition places it, and told of
    // its move as it would tell of it.
    const CollisionFiling& filing = b.mFiling;
    if (filing.owner == this && filing.tracker == this &&
        (b.ObjectTypeBits & type_bits::kVObject)) {
        static_cast<VObject&>(b).PlaceHeld(position);
        Refile(b);
        Recheck(b);
    } else {
        SetPositionOf(b, position);
    }
}

template <typename Gather, typename Accept>
const std::vector<CollisionDetector::Visit>&
CollisionDetector::VisitStrips(int32_t first, int32_t last, Gather gather, Accept accept,
                               bool inWalkOrder) {
    mVisits.clear();
    first = std::max(first, 0);
    last = std::min(last, mStripCount - 1);
    if (first > last)
        return mVisits;
    mNear.clear();
    gather(mNear);
    for (size_t i = 0; i < mNear.size(); ++i) {
        FetchAhead(mNear, i);
        GameThing* object = mNear[i];
        const CollisionFiling& filing = object->mFiling;
        if (filing.topStrip >= first && filing.bottomStrip <= last && accept(*object))
            mVisits.push_back({WalkOrder(std::max(filing.bottomStrip, first), filing.order), object,
                               object->ObjectTypeBits});
    }
    if (inWalkOrder)
        SortByWalk(mVisits.data(), mVisits.data() + mVisits.size());
    return mVisits;
}

bool CollisionDetector::GetRadiusStrips(const Vector3& point, float r, int32_t& first,
                                        int32_t& last) {
    BringUpToDate();
    const int32_t centre = StripOf(point.y);
    if (!IsValidStrip(centre))
        return false;
    const int32_t reach = StripReach(r, mStripCount);
    first = std::max(centre - reach, 0);
    last = std::min(centre + reach, mStripCount - 1);
    return true;
}

bool CollisionDetector::ListInRadius(const Vector3& point, float r, std::span<const Visit>& visits,
                                     bool inWalkOrder) {
    visits = {};
    int32_t first = 0, last = 0;
    if (!GetRadiusStrips(point, r, first, last))
        return false;
    // The grid hands on each filed object once, with its rank, strips and class: of an object
    // only the line of its position is read. Written into room for every filed object, so
    // that a visit is a few stores.
    const size_t filed = mGrid.GetFiled().size();
    if (mDiskVisits.size() < filed)
        mDiskVisits.resize(filed + filed / 2);
    Visit* const room = mDiskVisits.data();
    Visit* next = room;
    // The strips and the point go by value: held in registers, not read again after each store
    // (the strips were handed out by address above).
    const int32_t low = first, high = last;
    const Vector3 at = point;
    const float rSquared = r * r;
    mGrid.VisitInDisk(at.x, at.y, std::fabs(r),
                      [&next, low, high, at, rSquared](const CollisionGrid::Rest& member) {
                          if (member.topStrip >= low && member.bottomStrip <= high &&
                              WithinRadius(*member.object, at, rSquared))
                              *next++ = {WalkOrder(std::max(member.bottomStrip, low), member.order),
                                         member.object, member.classBits};
                      });
    const size_t count = size_t(next - room);
    if (inWalkOrder)
        SortByWalk(room, room + count);
    visits = {room, count};
    return true;
}

bool CollisionDetector::CollectInRadius(CollisionHits& hits, const Vector3& point, float r) {
    std::span<const Visit> visits;
    if (!ListInRadius(point, r, visits))
        return false;
    CollisionPool& pool = CollisionPool::Get();
    for (const Visit& visit : visits)
        pool.Push(hits.Head(), visit.object);
    return !hits.IsEmpty();
}

bool CollisionDetector::CollectInRect(CollisionHits& hits, float x1, float y1, float x2, float y2) {
    BringUpToDate(); // a table not brought up to date may hold objects that are gone
    int32_t last = StripOf(y2);
    if (!IsValidStrip(last))
        last = mStripCount - 1;
    CollisionPool& pool = CollisionPool::Get();
    const auto inside = [&](const GameThing& object) {
        const Vector3& p = object.s.mPosition;
        return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
    };
    const auto gather = [&](std::vector<GameThing*>& near) { mGrid.Gather(x1, y1, x2, y2, near); };
    for (const Visit& visit : VisitStrips(StripOf(y1), last, gather, inside))
        pool.Push(hits.Head(), visit.object);
    return !hits.IsEmpty();
}

namespace {

bool IsWantedCreature(const GameThing& object, bool notCloakedOnly) {
    return (object.ObjectTypeBits & type_bits::kCreature) &&
           (!notCloakedOnly || CloakTimeOf(object) < 0.0f);
}

void AppendFiltered(const CollisionHits& hits, std::vector<GameThing*>& out, auto wanted) {
    hits.ForEach([&](GameThing* object) {
        if (wanted(*object))
            out.push_back(object);
    });
}

} // namespace

bool CollisionDetector::FindObjectsInRadius(std::vector<GameThing*>& out, const Vector3& point,
                                            float r, bool notCloakedOnly) {
    CollisionHits hits;
    CollectInRadius(hits, point, r);
    AppendFiltered(hits, out,
                   [&](const GameThing& o) { return IsWantedCreature(o, notCloakedOnly); });
    return !out.empty();
}

bool CollisionDetector::FindObjectsInRect(std::vector<GameThing*>& out, float x1, float y1,
                                          float x2, float y2, bool notCloakedOnly) {
    CollisionHits hits;
    CollectInRect(hits, x1, y1, x2, y2);
    AppendFiltered(hits, out,
                   [&](const GameThing& o) { return IsWantedCreature(o, notCloakedOnly); });
    return !out.empty();
}

bool CollisionDetector::FindBuildingsInRadius(std::vector<GameThing*>& out, const Vector3& point,
                                              float r) {
    CollisionHits hits;
    CollectInRadius(hits, point, r);
    AppendFiltered(hits, out, [](const GameThing& o) {
        return (o.ObjectTypeBits & type_bits::kBuilding) != 0;
    });
    return !out.empty();
}

bool CollisionDetector::IsSphereFree(const Vector3& point, float r) {
    return IsSphereFreeOf(point, r, [](const GameThing&) { return true; });
}

bool CollisionDetector::IsSphereFreeOf(const Vector3& point, float r,
                                       const std::function<bool(const GameThing&)>& counts) {
    // Both tests only read: the first object found in the way answers, met in any order.
    int32_t first = 0, last = 0;
    if (!GetRadiusStrips(point, kFreeSphereReach, first, last))
        return true;
    const float reachSquared = kFreeSphereReach * kFreeSphereReach;
    const auto near = [&](const GameThing& object) {
        return WithinRadius(object, point, reachSquared);
    };
    const auto inTheWay = [&](const GameThing& object) {
        return SpheresOverlap(object.mWorldCollisionCenter, object.GetCollisionRadius(), point,
                              r) &&
               counts(object);
    };
    // An object in the way lies less than r and its reach from the point: the disk searched
    // for each size need hold only the positions of its farthest reaching (a unit more, for
    // rounding). The wide reach farther and are weighed apart.
    const auto diskOf = [&](CollisionGrid::Size size) {
        const float reach = r + mGrid.GetDriftedReach(size) + 1.0f;
        return std::min(std::max(reach, 0.0f), kFreeSphereReach);
    };
    const auto gather = [&](std::vector<GameThing*>& found) {
        for (CollisionGrid::Size size : {CollisionGrid::kSmall, CollisionGrid::kBig})
            mGrid.GatherInDisk(point.x, point.y, diskOf(size), found, 1 << size);
    };
    for (const Visit& visit : VisitStrips(first, last, gather, near, false))
        if (inTheWay(*visit.object))
            return false;
    if (first > last)
        return true;
    for (const GameThing* wide : mGrid.GetWide()) {
        const CollisionFiling& filing = wide->mFiling;
        if (filing.topStrip >= first && filing.bottomStrip <= last && near(*wide) &&
            inTheWay(*wide))
            return false;
    }
    return true;
}

bool CollisionDetector::IsSphereFreeOfAllBut(const Vector3& point, float r, uint32_t passed) {
    // IsSphereFreeOf's answer, weighed first by the copies in the cells, as the pick weighs
    // them: only a copy whose sphere comes within a unit of the sphere, of a class not passed,
    // is looked at in its object. In a crowd most copies near are units, and none is read.
    int32_t first = 0, last = 0;
    if (!GetRadiusStrips(point, kFreeSphereReach, first, last))
        return true;
    const float reachSquared = kFreeSphereReach * kFreeSphereReach;
    const auto inTheWay = [&](const GameThing& object) {
        const CollisionFiling& filing = object.mFiling;
        return filing.topStrip >= first && filing.bottomStrip <= last &&
               WithinRadius(object, point, reachSquared) &&
               SpheresOverlap(object.mWorldCollisionCenter, object.GetCollisionRadius(), point,
                              r) &&
               object.IsCollidable();
    };
    if (mSpherePlaces.size() < size_t(mGrid.GetPlaceRoom()))
        mSpherePlaces.resize(size_t(mGrid.GetPlaceRoom()));
    const CollisionGrid::NearSquare near{point.x, point.y, r, 1.0f};
    for (const auto size : {CollisionGrid::kSmall, CollisionGrid::kBig}) {
        const float wider = std::fabs(r) + mGrid.GetReach(size) + 1.0f;
        const float x1 = point.x - wider, y1 = point.y - wider;
        const float x2 = point.x + wider, y2 = point.y + wider;
        const bool creaturesPass = passed & type_bits::kCreature;
        if (creaturesPass && mGrid.HoldsOnlyCreaturesAround(size, x1, y1, x2, y2))
            continue;
        size_t count = 0;
        mSphereWalked.clear();
        if (creaturesPass) // the cells that hold only creatures' copies passed over
            mGrid.GatherSettledOfSize(size, x1, y1, x2, y2, near, mSpherePlaces.data(), count,
                                      mSphereWalked);
        else
            mGrid.GatherOfSize(size, x1, y1, x2, y2, near, mSpherePlaces.data(), count,
                               mSphereWalked);
        for (size_t i = 0; i < count; ++i) {
            const CollisionGrid::Rest& member = mGrid.RestAt(mSpherePlaces[i]);
            if (!(member.classBits & passed) && inTheWay(*member.object))
                return false;
        }
        for (const CollisionGrid::Member& member : mSphereWalked)
            if (!(member.classBits & passed) && inTheWay(*member.object))
                return false;
    }
    for (const GameThing* wide : mGrid.GetWide())
        if (!(wide->ObjectTypeBits & passed) && inTheWay(*wide))
            return false;
    return true;
}

void CollisionDetector::CollectSeenObjects(std::vector<int32_t>& others,
                                           std::vector<int32_t>& creatures, const Vector3& point,
                                           float r) {
    std::span<const Visit> visits;
    if (!ListInRadius(point, r, visits))
        return;
    const int32_t local = GetServerFront().GetLocalPlayer();
    const WorldGame& game = GetWorldGame();
    for (const Visit& visit : visits) {
        const SeenAs seen = HowSeen(*visit.object, local, game);
        if (seen == SeenAs::kCreature)
            creatures.push_back(visit.object->s.mId);
        else if (seen == SeenAs::kOther)
            others.push_back(visit.object->s.mId);
    }
}
