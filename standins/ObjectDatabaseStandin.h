#pragma once
// The shell's object database: the world's real one, which holds, ticks, saves and dumps the
// game objects, together with a plain list of stand-in objects that the console and the game-over
// scene still read until the world's object classes (actors, fountains, creatures) land.

#include "common/math/Vector3.h"
#include "foundation/SaveGameFile.h"
#include "world/ObjectDatabase.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct StandinObject {
    int32_t army = 0;
    int32_t typeValue = 0;
    bool markedForRemoval = false;

    // What the console reads and orders.
    int32_t id = 0;
    uint32_t classBits = 0; // 0x2 Actor, 0x1000 Creature, 0x8000 Fountain, 0x2000000 Foliage,
                            // 0x40000000 VObject
    Vector3 position = Vector3::Zero();
    float radius = 1.0f;
    std::string name;
    std::string displayName;
    bool building = false;
    std::vector<int32_t> drawerPlayers; // a fountain's drawers, by player
    float invulnerableTime = 0.0f;
    float spookyTime = 0.0f;
    float special = -1.0f;

    // What the game-over scene reads and sends.
    uint32_t classFlags = 0;  // 0x2000 a creature class
    uint32_t objectFlags = 0; // 0x1000 a creature
    uint8_t endGameMark = 0;
    std::vector<std::pair<int32_t, intptr_t>> received; // messages, with their argument

    void Receive(int32_t message, intptr_t arg) { received.emplace_back(message, arg); }
};

class ObjectDatabaseStandin : public ObjectDatabase {
public:
    void SendToAll(int32_t message, intptr_t arg1, intptr_t arg2) {
        mMessagesSent.push_back(message);
        ObjectDatabase::SendToAll(message, arg1, arg2);
    }
    // Removes the marked objects of both kinds.
    void Update(float elapsedSeconds) {
        std::erase_if(mObjects,
                      [](const StandinObject& object) { return object.markedForRemoval; });
        ObjectDatabase::Update(elapsedSeconds);
    }
    void DumpObjects() {
        ++mDumps;
        ObjectDatabase::DumpObjects();
    }
    int32_t GetObjectCount() const { return int32_t(mObjects.size()); }
    // Null for an id no live object has.
    StandinObject* FindObject(int32_t id) {
        for (StandinObject& object : mObjects)
            if (object.id == id && !object.markedForRemoval)
                return &object;
        return nullptr;
    }

    // The objects' section of a save: the stand-in objects' count, then each one's army and
    // type value, then the world's own objects framed by their length so that a reader can
    // bound them. A load that fails leaves the stand-in objects as they were.
    static constexpr uint32_t kMaxSavedObjects = 65536; // a larger count in a file is refused
    static constexpr uint32_t kSavedObjectSize = 8;
    static constexpr uint32_t kMaxWorldObjectsSize = 64u << 20;
    bool SaveSection(SaveGameFile& file) {
        if (mObjects.size() > kMaxSavedObjects) {
            file.Fail("too many objects to save");
            return false;
        }
        std::ostringstream world(std::ios::binary);
        if (!SaveObjects(world)) {
            file.Fail("the world's objects could not be saved");
            return false;
        }
        file.WriteU32(uint32_t(mObjects.size()));
        for (const StandinObject& object : mObjects) {
            file.WriteI32(object.army);
            file.WriteI32(object.typeValue);
        }
        const std::string bytes = world.str();
        file.WriteU32(uint32_t(bytes.size()));
        file.Write(bytes.data(), bytes.size());
        return !file.HasFailed();
    }
    bool LoadSection(SaveGameFile& file) {
        uint32_t count = 0;
        if (!file.ReadLength(count, kMaxSavedObjects, kSavedObjectSize))
            return false;
        std::vector<StandinObject> restored(count);
        for (StandinObject& object : restored) {
            file.ReadI32(object.army);
            file.ReadI32(object.typeValue);
        }
        uint32_t worldLength = 0;
        if (file.HasFailed() || !file.ReadLength(worldLength, kMaxWorldObjectsSize))
            return false;
        std::string world(worldLength, '\0');
        if (!file.Read(world.data(), world.size()))
            return false;
        mObjects = std::move(restored);
        std::istringstream stream(world, std::ios::binary);
        if (worldLength != 0 && !LoadObjects(stream)) {
            file.Fail("the world's objects are damaged");
            return false;
        }
        return true;
    }

    std::vector<StandinObject> mObjects;
    std::vector<int32_t> mMessagesSent;
    int32_t mDumps = 0;
};
