/*
 * Turns the bytes of a player record into an ArmyStatistics, adds such records together, and
 * derives capped scores and a rank from them. Parsing keeps the raw values, even negative ones;
 * ComputeArmyScores is where they are brought into range. The rank functions take points, not
 * scores, so the caller converts the total first.
 */
#include "app/frontend/GameStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Counts in a record come from the server or the network: never below zero, and sums that
// stay well inside 32 bits whatever the record holds.
constexpr int64_t kMaxScorePart = 50'000'000;

int32_t Bounded(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxScorePart));
}

// Copies through memcpy because the field may lie at an address that is not aligned for T.
template <typename T>
T ReadLittleEndian(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value); // the record is little-endian, as is the host
    return value;
}

} // namespace

ArmyStatistics ParsePlayerRecord(const uint8_t* bytes, std::size_t size) {
    ArmyStatistics record;
    // The size is checked once for the whole record, so the reads below need no checks of their
    // own. A longer buffer is accepted and its tail ignored.
    if (!bytes || size < kStatisticsRecordBytes)
        return record;
    record.kills = ReadLittleEndian<int32_t>(bytes + kStatisticsKillsOffset);
    record.razings = ReadLittleEndian<int32_t>(bytes + kStatisticsRazingsOffset);
    for (int32_t kind = 0; kind < kStatisticsAnimaKinds; ++kind)
        record.anima[kind] = ReadLittleEndian<float>(bytes + kStatisticsAnimaOffset + 4 * kind);
    const uint8_t* counts = bytes + kStatisticsClassCountsOffset;
    for (int32_t i = 0; i < kStatisticsClassCount; ++i)
        record.classCounts[i] = ReadLittleEndian<int16_t>(counts + 2 * i);
    return record;
}

void AddPlayerRecord(ArmyStatistics& sum, const ArmyStatistics& other) {
    // Adds in 64 bits and then limits the sum, since a signed 32-bit overflow would be undefined.
    const auto add32 = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
    };
    sum.kills = add32(sum.kills, other.kills);
    sum.razings = add32(sum.razings, other.razings);
    for (int32_t kind = 0; kind < kStatisticsAnimaKinds; ++kind)
        sum.anima[kind] += other.anima[kind];
    // The addition is done in int and then limited: 30000 + 10000 gives 32767, not a negative
    // count.
    for (int32_t i = 0; i < kStatisticsClassCount; ++i)
        sum.classCounts[i] = static_cast<int16_t>(
            std::clamp<int32_t>(sum.classCounts[i] + other.classCounts[i], INT16_MIN, INT16_MAX));
}

int32_t AnimaScore(float amount) {
    if (!(amount > 0.0f)) // also NaN
        return 0;
    // An amount of 1600 gives 2.6, which rounds to 3 points. The cap is compared as a double
    // because converting a huge or infinite value to int64_t would be undefined.
    const double points = std::round(static_cast<double>(amount) * 0.001 + 1.0);
    return Bounded(points > double(kMaxScorePart) ? kMaxScorePart : int64_t(points));
}

ArmyScores ComputeArmyScores(const ArmyStatistics& record, const TemplateLookup& templates) {
    ArmyScores scores;
    int64_t creatures = 0, structures = 0;
    // An empty lookup skips the loop, leaving creatures and structures at 0 while the other scores
    // are still computed.
    for (int32_t i = 0; i < kStatisticsClassCount && templates; ++i) {
        const int32_t count = std::max<int32_t>(record.classCounts[i], 0);
        if (count == 0)
            continue;
        const uint32_t flags = templates(i).flags;
        // A template with both flags counts as a creature only; one with neither counts nowhere.
        if (flags & kTemplateCreatureFlag)
            creatures += count;
        else if (flags & kTemplateBuildingFlag)
            structures += count;
    }
    scores.creatures = Bounded(creatures);
    scores.structures = Bounded(structures);
    scores.kills = Bounded(record.kills);
    scores.razings = Bounded(record.razings);
    // Each kind is rounded and capped by itself, so anima can reach 1.5e8 and the total 3.5e8,
    // still within 32 bits.
    for (int32_t kind = 0; kind < kStatisticsAnimaKinds; ++kind) {
        scores.animaByKind[kind] = AnimaScore(record.anima[kind]);
        scores.anima += scores.animaByKind[kind];
    }
    scores.total = scores.creatures + scores.structures + scores.kills + scores.razings +
                   scores.anima; // each part at most 5e7: no overflow
    return scores;
}

int32_t RankIndexForPoints(int64_t points) {
    static constexpr int64_t kThresholds[kRankCount - 1] = {10000, 25000, 50000, 100000, 250000};
    int32_t rank = 0;
    // A threshold belongs to the higher rank: 24999 points give 1 and 25000 give 2. The rank is
    // tested first, so the read stays inside the table.
    while (rank < kRankCount - 1 && points >= kThresholds[rank])
        ++rank;
    return rank;
}

const char* RankTitleKey(int64_t points) {
    static const char* const kKeys[kRankCount] = {"EndGameRank0", "EndGameRank1", "EndGameRank2",
                                                  "EndGameRank3", "EndGameRank4", "EndGameRank5"};
    return kKeys[RankIndexForPoints(points)];
}
