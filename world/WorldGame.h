#pragma once
// What the visible objects ask of the game around them: the object database they live in, the
// ground under them, the viewpoint, alliances, the game's reactions to damage and destruction,
// the effects they spawn and the interface's selection. Each answer has a quiet default, so
// objects run alone in tests and tools; the game installs its own when it starts.

#include "common/math/Vector3.h"
#include "terrain/KeptFileNormal.h"
#include "terrain/KeptLeaf.h"
#include "terrain/SquarePoints.h"
#include "world/ObjectAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class GameThing;
class Model;
class ObjectDatabase;
class String;
class VObject;
class WorldSprite;

// The ground as objects stand on it. The default is flat at height 0, without water, with every
// point in view.
class WorldGround {
public:
    virtual ~WorldGround() = default;
    // The height from the terrain file, and the drawn (level-of-detail) height.
    virtual float GetFileHeight(float x, float y) const { return (void)x, (void)y, 0.0f; }
    virtual float GetHeight(float x, float y) const { return GetFileHeight(x, y); }
    // The drawn height, helped by what the asker keeps between questions (see KeptLeaf).
    virtual float GetKeptHeight(float x, float y, KeptLeaf& kept) const {
        return (void)kept, GetHeight(x, y);
    }
    virtual Vector3 GetNormal(float x, float y) const { return (void)x, (void)y, Vector3(0, 0, 1); }
    // The normal straight from the terrain file, as movers steer and tilt by it.
    virtual Vector3 GetFileNormal(float x, float y) const { return GetNormal(x, y); }
    // The terrain file the file normals come from (see KeptFileNormal); 0: none, as here.
    virtual std::uint32_t GetFileSerial() const { return 0; }
    // The file normal at the point, kept with its triangle where the ground knows it.
    virtual void KeepFileNormal(float x, float y, KeptFileNormal& kept) const {
        kept.file = 0;
        kept.normal = GetFileNormal(x, y);
    }
    virtual float GetWaterLevel() const { return -1e30f; }
    // The day/night clock lies strictly between its two night set points.
    virtual bool IsNight() const { return false; }
    // The terrain's view tests of the current frame.
    virtual bool IsPointVisible(const Vector3& point) const { return (void)point, true; }
    virtual bool IsAnyPointVisible(std::span<const Vector3> points) const {
        return std::any_of(points.begin(), points.end(),
                           [this](const Vector3& point) { return IsPointVisible(point); });
    }
    virtual bool IsSegmentVisible(const Vector3& a, const Vector3& b) const {
        return (void)a, (void)b, true;
    }
    // Whether one of the square's SquarePoints is visible. Out of line: every object asks each
    // frame, and a guess at this default inlined would set up its points' room for all.
    virtual bool IsSquareVisible(const Vector3& centre, float r) const;
    // Whether the ground or the water blocks the segment; hit gets the first blocking point.
    virtual bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const {
        return (void)from, (void)to, (void)hit, false;
    }
    // Whether a circle of the radius may stand at the point, clear of the obstacle polygons;
    // the default ground has none.
    virtual bool IsPassable(const Vector3& point, float radius) const {
        return (void)point, (void)radius, true;
    }
    // Whether a walker of the radius may stand at the point and its routes lead there: passable,
    // and off the buildings by the margin its routes keep from them.
    virtual bool IsOpenFor(const Vector3& point, float walkerRadius) const {
        return IsPassable(point, walkerRadius);
    }
    // Whether a walker of the radius may be sent to stand at the point: open for it, and its
    // body clear of every building and piece of scenery, those its routes pass by included.
    virtual bool IsRoomToStand(const Vector3& point, float walkerRadius) const {
        return IsOpenFor(point, walkerRadius);
    }
    // Whether a walker of the radius going straight from one point to the other keeps to open
    // ground: it never goes from open ground onto closed ground. From closed ground (pushed into
    // a building's margin) it may walk out, as far as its body fits.
    virtual bool IsLegOpenFor(const Vector3& from, const Vector3& to, float walkerRadius) const;
    // A route round the obstacle set A (useSetA) or B, ending at `to`, for a walker of the
    // radius (0: the narrowest); open ground goes straight there. False when there is no route.
    virtual bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path,
                          bool useSetA, float walkerRadius = 0.0f) const {
        (void)from, (void)useSetA, (void)walkerRadius;
        path.assign(1, to);
        return true;
    }
    // FindPath for a walker of the narrowest class with the runes lying free counted as a wider
    // walker's routes count them: for one that a rune held wedged against other scenery.
    virtual bool FindPathRoundRunes(const Vector3& from, const Vector3& to,
                                    std::vector<Vector3>& path, float walkerRadius) const {
        return FindPath(from, to, path, true, walkerRadius);
    }

protected:
    static constexpr float kLongestLeg = 1.0e5f; // longer than any map
    // The leg looked at every `step`, from a start open or not as `fromOpen` says; `fits` is
    // asked of each point short of open ground.
    template <class Fits>
    bool KeepsToOpenGround(const Vector3& from, bool fromOpen, const Vector3& to,
                           float walkerRadius, float step, const Fits& fits) const {
        const Vector3 leg(to.x - from.x, to.y - from.y, 0.0f);
        const float length = leg.Length();
        if (!(length < kLongestLeg)) // also a leg from or to a point that is no number
            return false;
        const int steps = std::max(1, int(std::ceil(length / step)));
        bool open = fromOpen;
        for (int i = 1; i <= steps; ++i) {
            const Vector3 point = from + leg * (float(i) / float(steps));
            const bool here = IsOpenFor(point, walkerRadius);
            if ((open && !here) || (!open && !here && !fits(point)))
                return false;
            open = open || here;
        }
        return true;
    }
};

// Creature moods that change how damage counts and how a model is tinted.
struct CreatureMood {
    bool traitor = false;
    bool terrified = false;
    bool terrifying = false;
};

// How a creature's death plays: its experience value (what its crystal carries), its gore kind
// (0..3) and whether its corpse is hidden.
struct CreatureDeath {
    float experience = 0.0f;
    int32_t bloodKind = 0;
    bool hidden = false;
};

class WorldGame {
public:
    virtual ~WorldGame() = default;

    virtual ObjectDatabase* GetObjects() { return nullptr; }
    // The local viewpoint (the player's Spectre); null when there is none.
    virtual const GameThing* GetViewpoint() const { return nullptr; }
    // Players linked by the given alliance bits; a player is always allied with itself.
    virtual bool AreAllied(int32_t a, int32_t b, uint32_t mask) const { return (void)mask, a == b; }
    // Delivers a message to an object, across the network where the game has one.
    virtual void SendMessageToObject(GameThing* object, int id, intptr_t arg1, intptr_t arg2);
    virtual void QueueScriptEvent(int32_t handler, int32_t id, int32_t value) {
        (void)handler, (void)id, (void)value;
    }
    virtual void OnObjectDamaged(VObject& object) { (void)object; }
    virtual void CountCreatureKill(int32_t player) { (void)player; }
    virtual void CountStructureKill(int32_t player) { (void)player; }
    // A copy of the template for the army at the position, added to the world; null on failure.
    virtual GameThing* SpawnObjectForArmy(const GameThing& templateObject, int32_t army,
                                          const Vector3& position);
    virtual void BroadcastObjectCreated(GameThing& object) { (void)object; }

    // The units' answers about their own kinds.
    virtual int32_t GetProjectileShooter(const GameThing& projectile) const {
        return (void)projectile, 0;
    }
    // Whether the creature's scenario record makes it a centre of the spawn-point search.
    virtual bool IsSpawnCentre(const GameThing& creature) const { return (void)creature, false; }
    virtual CreatureMood GetCreatureMood(const VObject& creature) const {
        return (void)creature, CreatureMood{};
    }
    // The value of a destroyed creature or building its remains crystal carries; false for
    // other objects.
    virtual CreatureDeath GetCreatureDeath(const VObject& creature) const {
        return (void)creature, CreatureDeath{};
    }
    virtual bool GetRemainsValue(const VObject& object, float& value) const {
        return (void)object, (void)value, false;
    }
    virtual float GetBuildingCompletion(const VObject& building) const {
        return (void)building, 1.0f;
    }

    // The effects scenery makes.
    virtual void SetUpGibs(GameThing& gibs, int32_t kind, int32_t count, float radius) {
        (void)gibs, (void)kind, (void)count, (void)radius;
    }
    // Scenery's smoke column of its spray value, and a fountain's spray of its colour.
    virtual void SetUpSpray(GameThing& spray, uint32_t value) { (void)spray, (void)value; }
    virtual void SetUpFountainSpray(GameThing& spray, uint32_t colour) {
        SetUpSpray(spray, colour);
    }
    virtual void SetUpSmoke(GameThing& explosion, float value) { (void)explosion, (void)value; }
    virtual void SetUpExplosion(GameThing& explosion, float size) { (void)explosion, (void)size; }
    // Blood of the gore kind (0..3) and size, as a dying body bursts.
    virtual void SetUpBloodyBits(GameThing& bits, int32_t kind, float size) {
        (void)bits, (void)kind, (void)size;
    }
    // A fountain's eruption debris: set up with every particle out, and later stopped.
    virtual void SetUpDebris(GameThing& debris) { (void)debris; }
    virtual void StopDebris(GameThing& debris) { (void)debris; }

    // The viewpoint's tremor list: ids of the objects that shake the view near them.
    virtual void AddTremor(int32_t id, bool atFront) { (void)id, (void)atFront; }
    virtual void RemoveTremor(int32_t id) { (void)id; }
    // The radius of the ring drawn around fountains; 0 draws none.
    virtual float GetFountainRingRadius() const { return 0.0f; }

    // The game interface and the end of the game.
    virtual bool IsSelected(const GameThing& object) const { return (void)object, false; }
    virtual bool ShowMarkers() const { return false; }
    virtual void DrawSelectionRing(const Vector3& centre, float radius) {
        (void)centre, (void)radius;
    }
    virtual void FollowObject(GameThing& object) { (void)object; }
    virtual void RequestScreen(int32_t screen) { (void)screen; }
    virtual void EliminatePlayer(int32_t player) { (void)player; }

    // The visuals' loaders: a static model through the model manager, one sprite frame.
    virtual Model* LoadStaticModel(const String& path);
    virtual bool LoadSpriteFrame(WorldSprite& sprite, const String& path, const Vector3& size,
                                 bool heightless);

    // The animated model of kind-4 visuals, made by the program's motion table; null when the
    // table cannot build it.
    virtual std::unique_ptr<ObjectAnimator> CreateAnimator(const std::string& folder,
                                                           const std::string* levelNames,
                                                           int32_t levels, const String& motionSet);
};

// The game of one database seen from one viewpoint, for tools and a game without an interface.
class DatabaseWorldGame : public WorldGame {
public:
    explicit DatabaseWorldGame(ObjectDatabase* objects = nullptr) : mObjects(objects) {}
    ObjectDatabase* GetObjects() override { return mObjects; }
    const GameThing* GetViewpoint() const override { return mViewpoint; }

    ObjectDatabase* mObjects;
    const GameThing* mViewpoint = nullptr;
};

// Where visuals come from and how much detail they get; the shell fills it from its settings.
struct ObjectVisualSettings {
    std::string modelPath = ".\\Models\\";
    std::string lowResPath = ".\\RSB320x240\\";
    std::string hiResPath = ".\\RSB640x480\\";
    bool lowResMode = false;
    int32_t modelLod = 2;
    bool shadowsOn = true;
    bool alphaTextures = true;
};

// The links as they stand, never null (a stand-in while nothing is installed): every object
// asks for them many times a tick, read where asked rather than through a call.
namespace world_links {
extern WorldGame* gGame;
extern const WorldGround* gGround;
extern ObjectVisualSettings gVisualSettings;
} // namespace world_links

// The current links; installing null puts the quiet default back.
inline WorldGame& GetWorldGame() {
    return *world_links::gGame;
}
void SetWorldGame(WorldGame* game);
inline const WorldGround& GetWorldGround() {
    return *world_links::gGround;
}
void SetWorldGround(const WorldGround* ground);
inline ObjectVisualSettings& GetObjectVisualSettings() {
    return world_links::gVisualSettings;
}
