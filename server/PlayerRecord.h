#pragma once
// One player's record on the host: connection, name, objects (newest first), anima, the
// viewpoint and hive, rate level, alliances and statistics.

#include "server/OwnerList.h"
#include "server/ServerUnit.h"

#include <cstdint>

class GameThing;

// A player's statistics, kept and sent whole (552 bytes, this layout).
struct PlayerStats {
    int32_t mCreaturesGained = 0;
    int32_t mStructuresGained = 0;
    int32_t mCreatureKills = 0;
    int32_t mStructureKills = 0;
    float mAnimaGathered[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    float mAnimaSpent[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    int16_t mClassCounts[256] = {};
};
static_assert(sizeof(PlayerStats) == 552);

constexpr int32_t kPlayerCount = 8;
constexpr uint32_t kAllianceHostile = 1;
constexpr uint32_t kAllianceAllied = 2;
constexpr uint32_t kAllianceSharedSight = 4;
constexpr uint32_t kAllianceMayCommand = 8;

struct PlayerRecord {
    int32_t mNumber = 0;
    int32_t mConnectionId = 0; // 0 none, -1 this machine, else the client's connection
    char mName[32] = {};
    uint8_t mInUse = 0;
    uint8_t mPresent = 0;
    OwnerList mObjects; // newest addition first
    float mAnima[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    float mAnimaCapacity[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    int32_t mViewpointId = 0;
    int32_t mHiveId = 0;
    // Whether a hive, or any listed object, has ever been the player's: the victory check only
    // judges a player by what it once had.
    uint8_t mHadHive = 0;
    uint8_t mHadObjects = 0;
    int32_t mRateLevel = 0;
    // What the listed objects add to the rate level, kept as they come and go; the level
    // takes it at a spawn or a removal.
    int32_t mListedRate = 0;
    uint8_t mOpenSlot = 1;
    uint8_t mWaitedFor = 0;
    uint32_t mAlliances[kPlayerCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    PlayerStats mStats;
    uint8_t mStatsClosed = 0;
    uint32_t mReservedWord = 0;
    uint32_t mAnimaUpdateDue = 0; // tick count; 0 none
    uint32_t mWaitDeadline = 0;
};
