#pragma once
// The one registry of the game world: it owns every game object and every class template of the
// running scenario, finds objects by id, keeps lists of objects by class, defers removal to a
// safe point of the frame, files objects in the cell grid and saves and restores them.

#include "world/CollisionDetector.h"
#include "world/ObjectCellGrid.h"
#include "world/ObjectIdHash.h"
#include "world/ObjectList.h"
#include "world/WorldLinks.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Debugger;
class GameThing;
class String;
class VObject;
struct Vector3;

class ObjectDatabase {
public:
    static constexpr float kCollisionWorldExtent = 65536.0f;
    static constexpr float kGridRebuildSeconds = 3.0f;
    static constexpr int32_t kMaxRecordSize = 4096; // one saved object, both ways

    ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;
    virtual ~ObjectDatabase();

    // The terrain quadrants objects are filed by; null restores the stand-in flat map.
    void SetTerrain(const WorldTerrain* terrain);
    const WorldTerrain& GetTerrain() const { return *mTerrain; }
    // Null puts a detector of the database's own back.
    void SetCollisionDetector(std::unique_ptr<CollisionDetector> detector);
    CollisionDetector& GetCollisionDetector() { return *mCollisionDetector; }

    void DeleteAllObjects();

    // Takes the object over. An object already here is left as it is (false).
    bool AddObject(GameThing* object);
    // Deferred removal: clears the active bit and queues the object once.
    void MarkForRemoval(GameThing* object);
    // Sends 137 (when asked), unlinks and deletes every queued object, including those queued
    // by the handlers of 137 on the way.
    void PurgeRemoved(bool sendRemovedMessage);
    // Immediate unlink from the hash, the lists and the grid's users; broadcasts the removal of
    // an announced object from a networked host. The caller owns the object afterwards.
    void RemoveObject(GameThing* object);
    // The per-frame step: the purge, then the periodic grid rebuild.
    void Update(float elapsedSeconds);

    GameThing* Find(int32_t id) const { return mIdHash.Find(id); }
    // Asks ahead for what Find(id) reads: first its bucket, then (once that has come) the
    // objects it compares.
    [[gnu::always_inline]] ObjectIdHash::BucketAhead FetchFind(int32_t id) const {
        return mIdHash.FetchBucket(id);
    }
    // The same for a bucket already worked out: one the caller keeps (ObjectIdHash::KeptBucket),
    // or the one an object was filed in (ObjectIdHash::FiledBucket).
    [[gnu::always_inline]] ObjectIdHash::BucketAhead
    FetchFindAt(ObjectIdHash::BucketAhead ahead) const {
        return mIdHash.FetchBucketAt(ahead);
    }
    [[gnu::always_inline]] void FetchFindObjects(ObjectIdHash::BucketAhead ahead) const {
        mIdHash.FetchBucketObjects(ahead);
    }
    // HandleMessage on every object, newest first. Objects added meanwhile are not visited.
    void SendToAll(int id, intptr_t arg1, intptr_t arg2);
    // The same for the frame's second pass: only the objects that hear it
    // (GameThing::HearsSecondPass), in the same order. Neither those added meanwhile nor those
    // removed before their turn are visited. Thousands of creatures do not hear it: the pass
    // does not touch them.
    void SendSecondPass(int id, intptr_t arg1, intptr_t arg2);
    void DumpObjects();
    void DumpObjects(Debugger& log);

    // Templates, in file order.
    int32_t ReadTemplates(std::istream& file);
    bool ReadTemplate(std::istream& file);
    void SendToTemplates(int id, intptr_t arg1, intptr_t arg2);
    GameThing* GetTemplateAt(int32_t index) const;
    GameThing* FindTemplate(const String& name) const;   // any case
    int32_t FindTemplateIndex(const String& name) const; // exact
    int32_t GetTemplateCount() const { return int32_t(mTemplates.size()); }
    // Takes the template over and appends it.
    void AddTemplate(GameThing* object);
    // A copy of the template at the position, with the next local (negative) id; null when
    // the template cannot be copied.
    GameThing* CreateFromTemplate(const GameThing* object, const Vector3& position);

    // Scenario instances.
    int32_t ReadInstances(std::istream& file, float progressBase, float progressSpan);
    GameThing* ReadInstance(std::istream& file);
    void UpdateNextId();

    // The objects' section of a save game. Each returns false (logged) when it fails; a load
    // keeps the objects it restored before the failure.
    bool SaveObjects(std::ostream& file);
    bool LoadObjects(std::istream& file);

    // Drawing, around the local viewpoint's 3 x 3 quadrants: the opaque pass, then with colour
    // keying on and fog off the translucent one (effects, projectiles, crystals).
    void Draw();
    // The shadows of the same quadrants, when shadows are on; the walk's start goes to `start`.
    void DrawShadows(CellIterator& start);
    // Whether the local player sees the object this frame.
    bool IsObjectInView(const GameThing& object) const;
    // The nearest collidable object the local player sees along the ray (ahead of the origin),
    // unless the ground hides it from the local viewpoint; null when there is none.
    VObject* PickObject(const Vector3& origin, const Vector3& direction,
                        const GameThing* ignored) const;
    // The id of the nearest object the ray from start along the unit direction meets within
    // length (shots, viewpoints and the ignored id pass), with hit at the meeting point; 0 when
    // none does or the ground comes first (hit is then the ground's point, or the ray's end).
    int32_t RayCast(const Vector3& start, const Vector3& direction, int32_t ignoredId, Vector3& hit,
                    float length);
    // Whether an object of the template could stand at the position: above the water, on
    // passable ground and clear of every scenery object's cylinder.
    bool CanPlaceTemplateAt(int32_t templateIndex, const Vector3& position);
    // A free spawn point for the player (any player when negative), or a new one placed near
    // the player's viewpoint, hives or spawning creatures; false when none can be found.
    bool FindSpawnPoint(int32_t& id, int32_t player);
    // The nearest Fountain within the radius that is not dormant and has a drawer slot free.
    GameThing* FindNearestFreeFountain(const Vector3& point, float radius) const;
    // Up to `tries` random places between minimum and minimum + range from the centre; the
    // first where the template fits gets a new spawn point for the player.
    bool TrySpawnPointNear(int32_t& id, int32_t templateIndex, int32_t player,
                           const Vector3& centre, float minimum, float range, int32_t tries);
    // The first observer point of the player: its position and view heading.
    bool GetObserverPoint(int32_t player, Vector3& position, float& heading) const;

    const ObjectList& GetAllObjects() const { return mIdHash.GetAll(); }
    // The same objects in the same order, for a walk that touches every one of them: it does
    // not wait on each object's links in turn (see ObjectIdHash::ForEachNewestFirst).
    template <typename Visit>
    void ForEachObject(Visit&& visit) {
        mIdHash.ForEachNewestFirst(visit);
    }
    // The same, asking `ahead` for each of the next objects first, in stages
    // (ObjectIdHash::ForEachNewestFirstAhead).
    template <int kStages, typename Visit, typename Ahead>
    void ForEachObjectAhead(Visit&& visit, Ahead&& ahead) {
        mIdHash.ForEachNewestFirstAhead<kStages>(visit, ahead);
    }
    const ObjectList& GetActors() const { return mActors; }
    const ObjectList& GetCreatures() const { return mCreatures; }
    const ObjectList& GetColliders() const { return mColliders; }
    const ObjectList& GetCollidables() const { return mCollidables; }
    const ObjectList& GetRemovalList() const { return mRemovalList; }
    const ObjectList& GetVisibleObjects() const { return mVisibleObjects; }
    const ObjectList& GetFountains() const { return mFountains; }
    const ObjectCellGrid& GetCellGrid() const { return mCellGrid; }
    ObjectCellGrid& GetCellGrid() { return mCellGrid; }
    // Files every object in the grid again (also the game server's world set-up).
    void RebuildCellGrid();
    int32_t GetNextId() const { return mNextId; }
    void SetNextId(int32_t id) { mNextId = id; }
    // Counts the comings and goings of buildings and other scenery in every database: the
    // ground's route search lays what stands in the way over the terrain again when it moved on.
    static uint32_t GetStructureRevision();
    // A structure grown or shrunk by a step of radius counts as one that came: a building being
    // raised is laid again a few times as it grows rather than every tick.
    static void NoteResized(const GameThing& object, float oldRadius, float newRadius);
    // Scenery that starts or stops colliding where it stands (a rune picked up or dropped), or
    // that moves (a fountain gone to a new place), counts as one that came or went.
    static void NoteStandingChanged(const GameThing& object);
    // What walks go round: the buildings, and the scenery that collides (runes lying free, not
    // held ones, nor the mothership, which flies).
    static bool StandsInTheWay(const GameThing& object);

private:
    // Takes the object out of the hash and every list; false when it was not registered.
    bool Unlink(GameThing* object);
    // Takes a read or loaded object in; refuses (logs and deletes) a repeated id.
    bool AdmitReadObject(GameThing* object, const char* what);
    // The save record of one object into the buffer; false when it does not fit.
    bool WriteSaveRecord(GameThing& object, std::vector<uint8_t>& record);
    // One record of a save; false stops the load.
    bool LoadSaveRecord(std::istream& file);

    ObjectList mActors{ObjectListKind::Actors};
    ObjectList mCreatures{ObjectListKind::Creatures};
    ObjectList mColliders{ObjectListKind::Colliders};
    ObjectList mCollidables{ObjectListKind::Collidables};
    ObjectList mRemovalList{ObjectListKind::Removal};
    ObjectList mSecondPassHearers{ObjectListKind::SecondPass};
    // For each second pass under way (the outermost first), the object it visits next: an object
    // that leaves moves it on, so that no pass reaches an object after it has gone.
    std::vector<GameThing*> mSecondPassNext;
    std::vector<std::unique_ptr<GameThing>> mTemplates;
    int32_t mNextId = 1;
    ObjectIdHash mIdHash;
    float mPeriodicTime = 1e7f; // the first update rebuilds the grid
    ObjectList mVisibleObjects{ObjectListKind::Visible};
    std::unique_ptr<CollisionDetector> mCollisionDetector;
    ObjectCellGrid mCellGrid;
    ObjectList mFountains{ObjectListKind::Fountains};
    FlatWorldTerrain mFlatTerrain;
    const WorldTerrain* mTerrain = &mFlatTerrain;
};
