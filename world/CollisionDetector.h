#pragma once
// The world's broad phase: the world is cut along y into strips 256 units wide, and each strip
// keeps a chain of the collidable objects whose collision sphere reaches into it. It runs the
// per-frame collision pass of the deciding machine (pair tests of every active collider against
// the objects of its strips, the response, and message 75 to both parties; the ground test) and
// answers the area queries of the rest of the game.
//
// The table is valid from a rebuild until objects come or go; the queries and the pass then bring
// it up to date before they use it, as a whole rebuild would: the objects that came are filed,
// those that went are let go, and the strips and filing of every object that moved or may have
// changed its collidability since are worked out again. The frame's rebuild does the same. Only
// a table marked stale, searches widened since everything was filed, or an object of the world
// that became fit to be filed after it came, takes a whole rebuild; so does a change made
// without the object's word (a write straight into its state), which only a table marked
// stale then files.
//
// The strips say which objects a pass or a query takes and in what order; a grid of cells, kept
// up to date as objects move, finds them near the point without walking the whole strip.

#include "common/math/Vector3.h"
#include "world/CollisionGrid.h"
#include "world/CollisionPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class GameThing;
class ObjectDatabase;

class CollisionDetector {
public:
    static constexpr int32_t kStripShift = 8; // 256 units a strip
    // How far IsSphereFree looks for objects.
    static constexpr float kFreeSphereReach = 256.0f;

    CollisionDetector(ObjectDatabase& objects, float extent);
    CollisionDetector(const CollisionDetector&) = delete;
    CollisionDetector& operator=(const CollisionDetector&) = delete;
    virtual ~CollisionDetector();

    // Files every collidable object (but the viewpoints) in each strip its sphere spans: from
    // what the objects told of since the last rebuild, or, for a table marked stale, by a walk
    // of every object.
    virtual void Rebuild();
    // The collision pass.
    virtual void Update();
    virtual void MarkStale() { mValid = false; }
    // Whether the table may be used as it stands.
    bool IsValid() const { return mValid && !mChanged; }
    // Rebuilds a stale table, or brings a valid one up to date with the comings and goings.
    void BringUpToDate();
    // The object came into the detector's world, or left it.
    void NoteArrival(GameThing& object);
    void NoteDeparture(GameThing& object);
    // The contacts the passes have answered so far (each pair once).
    int64_t GetContactCount() const { return mContacts; }
    // How often the table was rebuilt (as the frame asks, or whole where a query found it could
    // not be brought up to date without), and brought up to date between rebuilds, so far.
    int64_t GetRebuildCount() const { return mRebuilds; }
    int64_t GetRefreshCount() const { return mRefreshes; }

    int32_t GetStripCount() const { return mStripCount; }
    // The strip of a coordinate; may lie outside 0 .. count - 1.
    static int32_t StripOf(float coordinate);
    bool IsValidStrip(int32_t strip) const { return uint32_t(strip) < uint32_t(mStripCount); }
    // The objects filed in a strip, in chain order; empty for a strip out of range.
    std::vector<GameThing*> GetStripObjects(int32_t strip) const;

    // Objects whose position lies within r of the point (x and y only; at exactly r included),
    // put at the front of hits. False, with hits untouched, when the point's strip lies outside
    // the world. Returns whether hits holds anything.
    bool CollectInRadius(CollisionHits& hits, const Vector3& point, float r);
    struct Visit {
        // The strip above, the rank below it turned round: a walk meets it in this order.
        uint64_t walk;
        GameThing* object;
        uint32_t classBits; // the object's ObjectTypeBits
    };
    // The objects CollectInRadius puts in hits, in the order a walk meets them: the reverse of
    // the hits' order. A scan that reads each once need not chain and release them. The list
    // is the detector's own, good until its next query. False, with the list empty, when the
    // point's strip lies outside the world. Unless asked for the walk's order, the list comes
    // in no order: sorted by their walk keys, the visits fall in it.
    bool ListInRadius(const Vector3& point, float r, std::span<const Visit>& visits,
                      bool inWalkOrder = true);
    // Objects whose position lies in the rectangle, edges included (x1 <= x2, y1 <= y2). Uses
    // the table as it stands.
    bool CollectInRect(CollisionHits& hits, float x1, float y1, float x2, float y2);

    // Creatures (only those not cloaked, when asked) and buildings, appended to out. Each
    // returns whether out holds anything.
    bool FindObjectsInRadius(std::vector<GameThing*>& out, const Vector3& point, float r,
                             bool notCloakedOnly);
    bool FindObjectsInRect(std::vector<GameThing*>& out, float x1, float y1, float x2, float y2,
                           bool notCloakedOnly);
    bool FindBuildingsInRadius(std::vector<GameThing*>& out, const Vector3& point, float r);
    // No object's collision sphere near the point overlaps the sphere, collidable or not.
    bool IsSphereFree(const Vector3& point, float r);
    // The same, of the objects `counts` accepts only.
    bool IsSphereFreeOf(const Vector3& point, float r,
                        const std::function<bool(const GameThing&)>& counts);
    // Whether no collidable object of none of the class bits `passed` overlaps the sphere:
    // IsSphereFreeOf's answer for that filter, found without reading the objects it passes.
    bool IsSphereFreeOfAllBut(const Vector3& point, float r, uint32_t passed);
    // The ids of what a unit of the local player at the point sees within r: creatures to
    // creatures, everything else that counts (not dormant fountains) to others.
    void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                            const Vector3& point, float r);

private:
    friend class GameThing; // tells of its moves and its end

    // Every move and push of a filed object comes here: worked out where the object tells of
    // its move, without a call.
    void Refile(GameThing& object) {
        if (&object == mHeld) {
            mHeldMoved = true;
            return;
        }
        mGrid.Follow(object);
    }
    // Files the held collider where it stands now, if it moved since it was last filed.
    void FileHeld();
    // The held collider leaves the table: nothing of it is filed any more.
    void LetGoIfHeld(const GameThing& object);
    // The object's id or collidability may have changed as well.
    void Reweigh(GameThing& object);
    void Unfile(GameThing& object);
    // Lists the object to be looked at again when the table is next brought up to date. Asked
    // at every move of an object of the world (once listed, the rest find it so): worked out
    // where the object tells of its move, the list's growth apart.
    void Recheck(GameThing& object) {
        CollisionFiling& filing = object.mFiling;
        if (filing.recheck >= 0)
            return;
        if (mRechecks.size() == mRechecks.capacity())
            return ListGrowing(object);
        filing.recheck = int32_t(mRechecks.size());
        mRechecks.push_back(&object);
    }
    [[gnu::noinline]] void ListGrowing(GameThing& object);
    void Unlist(GameThing& object);
    // The object leaves the world or is destroyed.
    void Forget(GameThing& object);
    void Refresh();
    // Files what came and what the objects told of since, as a whole walk would; false when
    // only a whole walk can tell a newcomer's rank (the rest is filed all the same).
    bool FileChanges();
    // Files every object of the world again, in the order of the list of all objects.
    void FileEverything();
    // Whether a rebuild would file the object, and in which strips.
    bool IsFileable(const GameThing& object, int32_t& top, int32_t& bottom) const;
    // The same, with the collision radius it was weighed by, for the filing.
    bool IsFileable(const GameThing& object, int32_t& top, int32_t& bottom, float& radius) const;
    void ForgetAll();
    // The valid strips the object's sphere spans, top first: from top down to bottom. False when
    // none is valid.
    bool GetStripSpan(const GameThing& object, int32_t& top, int32_t& bottom) const;
    // The same of a sphere whose centre lies at y = centre.
    bool GetStripSpan(float centre, float radius, int32_t& top, int32_t& bottom) const;
    // The strips a radius query scans, those of the world only (rebuilding a stale table
    // first); false when the point's strip lies outside the world.
    bool GetRadiusStrips(const Vector3& point, float r, int32_t& first, int32_t& last);
    // The pair tests of A against what its strips from top down to bottom hold, in chain order.
    void TestStrips(GameThing& a, int32_t top, int32_t bottom);
    // What A might touch, highest rank first. Again after a contact, the candidates picked
    // before serve (with those that moved since) while A stays within a margin of where they
    // were picked and none left. `listedPlace` is known to be among the candidates' places.
    void GatherCandidates(GameThing& a, bool again, int32_t listedPlace = -1);
    // A mover, at `place`, that is not among the candidates joins them where it lies within
    // their margin; one of the members walked instead takes its fresh copy.
    void WeighMover(GameThing& mover, int32_t place);
    // The candidates are the objects that lie within a margin of touching the collider as it
    // stands at the pick, gathered from the grid and ranked; the partners are picked from them.
    void PickCandidates(const GameThing& a, const Vector3& centre, float aRadius);
    // The partners of one size the pick takes, from the cells round the collider's centre.
    template <typename Size>
    void GatherPartners(Size size, const CollisionGrid::NearSquare& near, int32_t aId,
                        const Vector3& centre, float aRadius);
    void GatherBigPartners(int32_t aId, const Vector3& centre, float aRadius);
    CollisionGrid::NearSquare CandidateSquare() const;
    bool IsCandidate(float x, float y, float radius) const;
    bool CandidatesStillCover(const Vector3& centre, float aRadius) const;
    // Lists every candidate in rank order, highest first, leaving out the copies in the cells
    // that the collider of id `aId` is never paired with as they stand.
    void RankCandidates(int32_t aId);
    // The same, out of line: ranked again where a wide object came since the pick.
    void RankAgain(int32_t aId);
    // A candidate filed in the cells joined them since they were ranked.
    void RankPlace(int32_t place);
    // The next partner from the candidate at `next` on: one A, as it stands now, may touch and
    // be paired with in the strip. False when none is left.
    bool NextPartner(const GameThing& a, float aRadius, int32_t strip, size_t& next,
                     GameThing*& partner);
    // Where the candidates ranked below `below` begin, looking on from `from` where it can.
    size_t FirstRankedBelow(int32_t below, size_t from) const;
    bool TestPair(GameThing& a, GameThing& b, float aRadius);
    bool IsCollidableNow(const GameThing& object) const;
    void ResolveContact(GameThing& a, GameThing& b, const Vector3& normal, float depth);
    // Moves a contact's partner to the position, as SetPosition would.
    void PlacePartner(GameThing& b, const Vector3& position);
    // The objects filed in the strips from first to last, of those `gather` appends from the
    // grid, that accept takes, each once, in the order a walk of those strips would meet them
    // (unless the caller reads them in no order).
    template <typename Gather, typename Accept>
    const std::vector<Visit>& VisitStrips(int32_t first, int32_t last, Gather gather, Accept accept,
                                          bool inWalkOrder = true);
    ObjectDatabase& mObjects;
    // Each strip's objects, highest rank first; made when asked for after the filing changed.
    mutable std::vector<std::vector<GameThing*>> mStrips;
    mutable bool mStripsCurrent = false;
    bool mValid = false;
    bool mChanged = false; // objects came or went since the table was brought up to date
    std::vector<GameThing*> mRechecks; // moved or changed since
    std::vector<GameThing*> mArrivals; // came since, oldest first
    int32_t mNewestOrder = 0;          // the rank the newest filed object holds
    // Below this, newcomers' ranks are renumbered by a whole walk long before they could wrap.
    static constexpr int32_t kLowestNewestOrder = -(1 << 30);
    int32_t mStripCount;
    CollisionGrid mGrid;
    std::vector<int32_t> mContacted; // ids the current collider has been resolved against
    // The current collider: every contact pushes it, and only its own search reads the grid
    // until its turn ends, a search that leaves its copy out. Its moves are filed once, at the
    // end of its turn or before anything else reads the table.
    GameThing* mHeld = nullptr;
    bool mHeldMoved = false;
    // What its partners are picked from: the places of copies in the grid's cells (the first
    // mCandidateCount, in room for every place, which a search of the cells writes into), and
    // members made from the objects where everything filed was walked instead.
    std::vector<int32_t> mCandidatePlaces;
    size_t mCandidateCount = 0;
    std::vector<CollisionGrid::Member> mCandidates;
    // The candidates highest rank first: a copy in the cells (at a place), a member of
    // mCandidates, or a wide object (of the grid's list). An object found twice holds one rank;
    // its copy in the cells comes first, as a walk of everything filed meets it before the wide.
    // One number a candidate: highest rank first, and of one rank the kinds in the order
    // below, as the numbers run up; a list is put in rank order by its numbers alone.
    struct Ranked {
        enum Kind : uint32_t { kInCells, kWalked, kWide };
        uint64_t key;
        static Ranked Of(int32_t order, Kind kind, int32_t index) {
            const uint32_t rankDown = ~(uint32_t(order) ^ 0x80000000u);
            return {uint64_t(rankDown) << 32 | uint64_t(kind) << 30 | uint32_t(index)};
        }
        int32_t Order() const { return int32_t(~uint32_t(key >> 32) ^ 0x80000000u); }
        Kind GetKind() const { return Kind(uint32_t(key >> 30) & 3u); }
        int32_t Index() const { return int32_t(uint32_t(key) & 0x3FFFFFFFu); }
    };
    std::vector<Ranked> mRanked; // the first mRankedCount
    size_t mRankedCount = 0;
    size_t mRankedWide = 0; // how many wide objects the grid held when they were ranked
    int32_t mRankedFor = 0; // the id of the collider they were ranked for
    Vector3 mCandidateCentre = Vector3::Zero(); // the collider's centre and radius at the pick
    float mCandidateRadius = 0.0f;
    std::vector<GameThing*> mNear; // a query's
    // IsSphereFreeOfAllBut's places of copies near, in room for every place, and members made
    // where everything filed was walked instead.
    std::vector<int32_t> mSpherePlaces;
    std::vector<CollisionGrid::Member> mSphereWalked;
    std::vector<Visit> mVisits;
    std::vector<Visit> mDiskVisits; // ListInRadius's first ones, in room for every filed object
    // The id hash's bucket of the partner last taken, asked for when it was weighed.
    int32_t mPartnerBucket = 0;
    int64_t mContacts = 0;
    int64_t mRebuilds = 0, mRefreshes = 0;
};
