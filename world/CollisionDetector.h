#pragma once
// The world's broad phase: the world is cut along y into strips 256 units wide, and each strip
// keeps a chain of the collidable objects whose collision sphere reaches into it. It runs the
// per-frame collision pass of the deciding machine (pair tests of every active collider against
// the objects of its strips, the response, and message 75 to both parties; the ground test) and
// answers the area queries of the rest of the game.
//
// The table is valid from a rebuild until it is marked stale; the database marks it stale when
// objects come or go, and the queries and the pass rebuild a stale table before they use it.

#include "common/math/Vector3.h"
#include "world/CollisionPool.h"

#include <cstdint>
#include <memory>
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

    // Files every collidable object (but the viewpoints) in each strip its sphere spans.
    virtual void Rebuild();
    // The collision pass.
    virtual void Update();
    virtual void MarkStale() { mValid = false; }
    bool IsValid() const { return mValid; }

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
    // The ids of what a unit of the local player at the point sees within r: creatures to
    // creatures, everything else that counts (not dormant fountains) to others.
    void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                            const Vector3& point, float r);

private:
    // The valid strips the object's sphere spans, top first: from top down to bottom. False when
    // none is valid.
    bool GetStripSpan(const GameThing& object, int32_t& top, int32_t& bottom) const;
    // The strips a radius query scans (rebuilding a stale table first); false when the point's
    // strip lies outside the world.
    bool GetRadiusStrips(const Vector3& point, float r, int32_t& first, int32_t& last);
    void TestStrip(uint32_t head, GameThing& a);
    void ResolveContact(GameThing& a, GameThing& b, const Vector3& normal, float depth);
    // Each query's own visit stamp; on wrapping every object's stamp is cleared, so no stamp of
    // an earlier query can be taken for this one.
    uint16_t NextStamp();
    // Calls visit for every object within the strips from first to last, once per query.
    template <typename Visit>
    void VisitStrips(int32_t first, int32_t last, Visit visit);
    void ReleaseStrips();

    ObjectDatabase& mObjects;
    std::unique_ptr<uint32_t[]> mStrips; // chain heads
    bool mValid = false;
    int32_t mStripCount;
    uint16_t mStamp = 0;
    std::vector<int32_t> mContacted; // ids the current collider has been resolved against
};
