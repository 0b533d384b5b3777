#pragma once
// What the world asks of the pieces around it: the game server's front (who decides, who plays,
// removal and broadcasts), the shell (loading progress, the reduced-detail mode, the game
// interface's refresh) and the terrain (its quadrants and size). Each is a narrow interface with
// a stand-in here, so the world runs alone in tests and tools; the owning subsystem installs
// its own implementation when it starts and takes it out again when it stops.

#include <cstdint>
#include <memory>

class Buffer;
class GameThing;
class ObjectDatabase;

class WorldServerFront {
public:
    virtual ~WorldServerFront() = default;
    virtual bool IsServer() const = 0;    // this machine decides the game
    virtual bool IsNetworked() const = 0; // a connected network endpoint exists
    virtual int32_t GetLocalPlayer() const = 0;
    virtual int32_t GetNumPlayers() const = 0;
    // Removes the object from the world (through ObjectDatabase::MarkForRemoval on the host).
    virtual void RemoveObject(int32_t player, int32_t id) = 0;
    // Sends a game message and takes the buffer over.
    virtual void Broadcast(std::unique_ptr<Buffer> message) = 0;
    // Repeats an object message on the other machines of a networked game; alone, nothing.
    virtual void ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1,
                                        intptr_t arg2) {
        (void)object, (void)message, (void)arg1, (void)arg2;
    }
};

// A single-player game decided here, not networked, player 0; removal marks the object in the
// database it is given.
class StandaloneServerFront : public WorldServerFront {
public:
    explicit StandaloneServerFront(ObjectDatabase* objects = nullptr) : mObjects(objects) {}
    void SetObjects(ObjectDatabase* objects) { mObjects = objects; }

    bool IsServer() const override { return mServer; }
    bool IsNetworked() const override { return mNetworked; }
    int32_t GetLocalPlayer() const override { return mLocalPlayer; }
    int32_t GetNumPlayers() const override { return mPlayers; }
    void RemoveObject(int32_t player, int32_t id) override;
    void Broadcast(std::unique_ptr<Buffer> message) override;

    bool mServer = true;
    bool mNetworked = false;
    int32_t mLocalPlayer = 0;
    int32_t mPlayers = 0;
    int32_t mBroadcasts = 0; // messages handed to Broadcast; the stand-in drops them

protected:
    ObjectDatabase* mObjects;
};

class WorldShell {
public:
    virtual ~WorldShell() = default;
    virtual void SetLoadingProgress(int32_t stage, float fraction) { (void)stage, (void)fraction; }
    // The "suboptimal" mode: one level of detail, no foliage.
    virtual bool IsReducedDetail() const { return false; }
    // The game interface refreshes its view of the object, when there is an interface.
    virtual void OnTaskChanged(int32_t id) { (void)id; }
    // A rune of the local player is gone: the interface rebuilds and redraws its panel.
    virtual void OnRunesChanged() {}
};

class WorldTerrain {
public:
    virtual ~WorldTerrain() = default;
    // The quadrant column (of an x) or row (of a y) holding the coordinate.
    virtual int32_t WorldToQuadrant(float coordinate) const = 0;
    virtual int32_t GetQuadrantsPerSide() const = 0;
    // The extent along x and y in world units; false when there is no terrain.
    virtual bool GetWorldSize(float& x, float& y) const = 0;
};

// A square map of the given number of 1024-unit quadrants per side, mapped as the atlas maps
// coordinates: negative ones count as 0 and the quadrant wraps at the side.
class FlatWorldTerrain : public WorldTerrain {
public:
    static constexpr float kQuadrantSize = 1024.0f;
    explicit FlatWorldTerrain(int32_t quadrantsPerSide = 64)
        : mQuadrantsPerSide(quadrantsPerSide) {}

    int32_t WorldToQuadrant(float coordinate) const override;
    int32_t GetQuadrantsPerSide() const override { return mQuadrantsPerSide; }
    bool GetWorldSize(float& x, float& y) const override;

private:
    int32_t mQuadrantsPerSide;
};

// The links as they stand, never null (a stand-in while nothing is installed): read where
// asked, many times a tick, rather than through a call.
namespace world_links {
extern WorldServerFront* gServerFront;
extern WorldShell* gWorldShell;
} // namespace world_links

// The current links; each falls back to its stand-in while nothing is installed. Installing
// null puts the stand-in back.
inline WorldServerFront& GetServerFront() {
    return *world_links::gServerFront;
}
void SetServerFront(WorldServerFront* front);
inline WorldShell& GetWorldShell() {
    return *world_links::gWorldShell;
}
void SetWorldShell(WorldShell* shell);
