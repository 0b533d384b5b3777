/*
 * Checks end-of-game scoring from the server's bytes to the rank title. ParsePlayerRecord turns a
 * raw record into ArmyStatistics, ComputeArmyScores scores it with class flags from a lookup
 * function, and RankTitleKey maps points to a text key. Each step gets hand-made input, so the
 * tests share no state.
 */
#include "app/frontend/GameStatistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Templates 0-1 creatures, 2 a building, 3 a creature that is also flagged as a building,
// 4 neither.
ClassTemplateInfo TestTemplates(int32_t index) {
    // Counts {1, 2, 3, 4, 5} give 1 + 2 + 4 = 7 creatures and 3 structures; the last 5 score
    // nowhere.
    static const uint32_t kFlags[] = {0x1000, 0x1000, 0x8, 0x1008, 0x40};
    return {index < 5 ? kFlags[index] : 0u, nullptr};
}

struct ScoreCase {
    const char* what;
    ArmyStatistics record;
    int32_t creatures, structures, anima, total;
};

// Entries not passed keep their defaults, which the expected scores take to be zero. The lists
// must fit the record's arrays.
ArmyStatistics Record(int32_t kills, int32_t razings, std::vector<float> anima,
                      std::vector<int16_t> counts) {
    ArmyStatistics r;
    r.kills = kills;
    r.razings = razings;
    for (size_t i = 0; i < anima.size(); ++i)
        r.anima[i] = anima[i];
    for (size_t i = 0; i < counts.size(); ++i)
        r.classCounts[i] = counts[i];
    return r;
}

} // namespace

TEST(GameStatistics, ScoresOfKnownRecords) {
    // Kills and razings show only in the total: 7 + 2 = 9. Anima is scored per kind, then added: 3
    // + 0 + 1 = 4. Negative fields count as zero instead of lowering the total.
    const ScoreCase cases[] = {
        {"empty", Record(0, 0, {}, {}), 0, 0, 0, 0},
        {"twelve creatures", Record(0, 0, {}, {12}), 12, 0, 0, 12},
        {"creature flag wins over building flag", Record(0, 0, {}, {1, 2, 3, 4, 5}), 7, 3, 0, 10},
        {"kills and razings", Record(7, 2, {}, {}), 0, 0, 0, 9},
        {"anima 2400, 0, 1", Record(0, 0, {2400.0f, 0.0f, 1.0f}, {}), 0, 0, 4, 4},
        {"negative counts from a bad record", Record(-5, -1, {-300.0f}, {-4, 2}), 2, 0, 0, 2},
    };
    for (const ScoreCase& c : cases) {
        const ArmyScores s = ComputeArmyScores(c.record, TestTemplates);
        EXPECT_EQ(s.creatures, c.creatures) << c.what;
        EXPECT_EQ(s.structures, c.structures) << c.what;
        EXPECT_EQ(s.anima, c.anima) << c.what;
        EXPECT_EQ(s.total, c.total) << c.what;
    }
}

TEST(GameStatistics, AnimaScoreRoundsAmountPlusOne) {
    EXPECT_EQ(AnimaScore(0.0f), 0);
    EXPECT_EQ(AnimaScore(-1.0f), 0);
    EXPECT_EQ(AnimaScore(2400.0f), 3);
    EXPECT_EQ(AnimaScore(1.0f), 1);
    EXPECT_EQ(AnimaScore(2600.0f), 4);
    EXPECT_EQ(AnimaScore(__builtin_nanf("")), 0);
    EXPECT_GT(AnimaScore(3.0e38f), 0); // huge, but bounded
}

TEST(GameStatistics, RankTitlesAtTheirThresholds) {
    // The last case needs all 64 bits: cut to 32 bits, 2^40 would be 0 and give the lowest rank.
    const struct {
        int64_t points;
        const char* key;
    } cases[] = {{0, "EndGameRank0"},
                 {9999, "EndGameRank0"},
                 {10000, "EndGameRank1"},
                 {24999, "EndGameRank1"},
                 {25000, "EndGameRank2"},
                 {50000, "EndGameRank3"},
                 {99999, "EndGameRank3"},
                 {100000, "EndGameRank4"},
                 {249999, "EndGameRank4"},
                 {250000, "EndGameRank5"},
                 {int64_t(1) << 40, "EndGameRank5"}};
    for (const auto& c : cases)
        EXPECT_STREQ(RankTitleKey(c.points), c.key) << c.points;
}

TEST(GameStatistics, ParsesTheServerRecordLayout) {
    // 40 bytes of header and 256 two-byte class counts make 552; class 7 sits at byte 54. The 0x7F
    // fill makes a read from a wrong offset show up as a huge number.
    uint8_t bytes[552] = {};
    const int32_t kills = 5, razings = 3;
    const float anima[3] = {1500.0f, 0.0f, 2.0f};
    const int16_t countOfClass7 = 9;
    std::memset(bytes, 0x7F, 8); // creatures and structures gained: not read
    std::memcpy(bytes + 8, &kills, 4);
    std::memcpy(bytes + 12, &razings, 4);
    std::memcpy(bytes + 16, anima, 12);
    std::memset(bytes + 28, 0x7F, 12); // anima spent: not read
    std::memcpy(bytes + 40 + 2 * 7, &countOfClass7, 2);
    const ArmyStatistics r = ParsePlayerRecord(bytes, sizeof bytes);
    EXPECT_EQ(r.kills, 5);
    EXPECT_EQ(r.razings, 3);
    EXPECT_FLOAT_EQ(r.anima[0], 1500.0f);
    EXPECT_EQ(r.classCounts[7], 9);
    EXPECT_EQ(r.classCounts[0], 0);
    EXPECT_EQ(r.classCounts[255], 0);
    // A short buffer is not read at all.
    EXPECT_EQ(ParsePlayerRecord(bytes, 100).kills, 0);
    // A null buffer gives an empty record even when the size passed with it is right.
    EXPECT_EQ(ParsePlayerRecord(nullptr, 552).kills, 0);
}
