#pragma once
// What each army did in a game, read from the game server's player record, and the scores and
// rank title the end-of-game screen shows for it.

#include <cstddef>
#include <cstdint>
#include <functional>

class Surface;

constexpr int32_t kStatisticsClassCount = 256;
constexpr int32_t kStatisticsAnimaKinds = 3;
// The server's statistics record: creatures and structures gained, kills, razings, anima
// gathered, anima spent, then the class counts.
constexpr std::size_t kStatisticsKillsOffset = 8;
constexpr std::size_t kStatisticsRazingsOffset = 12;
constexpr std::size_t kStatisticsAnimaOffset = 16;
constexpr std::size_t kStatisticsClassCountsOffset = 40;
constexpr std::size_t kStatisticsRecordBytes =
    kStatisticsClassCountsOffset + kStatisticsClassCount * 2;

// Class flags that sort produced templates into creatures and buildings.
constexpr uint32_t kTemplateCreatureFlag = 0x1000;
constexpr uint32_t kTemplateBuildingFlag = 0x8;

struct ArmyStatistics {
    int32_t kills = 0;
    int32_t razings = 0;
    float anima[kStatisticsAnimaKinds] = {};
    int16_t classCounts[kStatisticsClassCount] = {};
};

// Reads the record's fields from the server's bytes (little-endian); a short or missing buffer
// gives an empty record.
ArmyStatistics ParsePlayerRecord(const uint8_t* bytes, std::size_t size);
// Field-wise sum, as when allied armies are counted as one side.
void AddPlayerRecord(ArmyStatistics& sum, const ArmyStatistics& other);

struct ClassTemplateInfo {
    uint32_t flags = 0;
    Surface* icon = nullptr; // not owned; may be null
};
// The object database's template at a class index (flags 0 where there is none).
using TemplateLookup = std::function<ClassTemplateInfo(int32_t classIndex)>;

struct ArmyScores {
    int32_t creatures = 0;
    int32_t structures = 0;
    int32_t kills = 0;
    int32_t razings = 0;
    int32_t anima = 0;
    int32_t animaByKind[kStatisticsAnimaKinds] = {};
    int32_t total = 0;
};

// Whole points for one anima kind: amount/1000 + 1, to the nearest integer, for any amount
// above 0; nothing otherwise.
int32_t AnimaScore(float amount);
ArmyScores ComputeArmyScores(const ArmyStatistics& record, const TemplateLookup& templates);

// Points are the displayed values: 1000 for each scored item.
constexpr int64_t kPointsPerItem = 1000;
constexpr int32_t kRankCount = 6;
// 0..5 by the thresholds 10000, 25000, 50000, 100000 and 250000.
int32_t RankIndexForPoints(int64_t points);
// "EndGameRank0" .. "EndGameRank5".
const char* RankTitleKey(int64_t points);
