#pragma once
// Stand-in for the game server's object and player orders until the server subsystem lands:
// each order is recorded so that callers can be watched; spawning hands out fresh ids.

#include "common/math/Vector3.h"
#include "foundation/String.h"
#include "server/ServerFront.h"

#include <cstdint>
#include <string>
#include <vector>

struct ServerOrdersRecord {
    struct Spawn {
        int32_t army;
        std::string className;
        Vector3 point;
        int32_t id;
    };
    std::vector<Spawn> spawned;
    std::vector<int32_t> removed;
    std::vector<std::string> chatTexts;
    std::vector<int32_t> eliminated;
    std::vector<int32_t> statsDumped;
    std::vector<uint32_t> alliances; // a, b and flags, three entries an order
    int32_t lastOwnerChangeId = -1, lastOwner = -1;
    int32_t lastMessage = 0, lastMessageArg = 0;
    int32_t nextId = 1000;
    bool refuseSpawns = false;
};

inline ServerOrdersRecord& GetServerOrdersRecord() {
    static ServerOrdersRecord record;
    return record;
}
inline void ResetServerOrdersRecord() {
    GetServerOrdersRecord() = ServerOrdersRecord();
}

// The new object's id, or 0 when none was made. A hosted game makes the object from its
// template as well, so that the console's spawns show in the running game.
inline int32_t SpawnForArmy(int32_t army, const char* className, const Vector3& point,
                            int32_t count) {
    ServerOrdersRecord& record = GetServerOrdersRecord();
    if (record.refuseSpawns || count < 1)
        return 0;
    if (className && IsServer())
        for (int32_t i = 0; i < count; ++i)
            SpawnForArmy(army, String(className), &point, true);
    const int32_t id = record.nextId++;
    record.spawned.push_back({army, className ? className : "", point, id});
    return id;
}
inline void RemoveObject(int32_t player, int32_t id) {
    (void)player;
    GetServerOrdersRecord().removed.push_back(id);
}
inline void ChangeObjectOwner(int32_t id, int32_t player) {
    GetServerOrdersRecord().lastOwnerChangeId = id;
    GetServerOrdersRecord().lastOwner = player;
}
inline void SetAlliance(int32_t a, int32_t b, uint32_t flags) {
    auto& alliances = GetServerOrdersRecord().alliances;
    alliances.insert(alliances.end(), {uint32_t(a), uint32_t(b), flags});
}
inline void SendChatText(const char* text) {
    GetServerOrdersRecord().chatTexts.emplace_back(text ? text : "");
}
inline void EliminatePlayer(int32_t player) {
    GetServerOrdersRecord().eliminated.push_back(player);
}
inline void DumpPlayerStats(int32_t player) {
    GetServerOrdersRecord().statsDumped.push_back(player);
}
inline void SendMessageToObject(int32_t id, int32_t message, const void* arg1, const void* arg2) {
    (void)id, (void)arg2;
    GetServerOrdersRecord().lastMessage = message;
    GetServerOrdersRecord().lastMessageArg = arg1 ? *static_cast<const int32_t*>(arg1) : 0;
}
