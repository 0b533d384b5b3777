// Two ways compared by their open parts, the costly parts asked only until the answer settles:
// every mix of known counts and part outcomes answers as counting everything does.

#include "ai/OpenCountRace.h"

#include <gtest/gtest.h>

#include <array>

// Compares two ways by how many of their parts are open and checks the answer against a full
// count. The first test goes through 9 pairs of known counts with 16 outcomes each, 144 mixes, and
// the second takes cases settled before any part is asked. The callback both supplies the outcomes
// and records the questions.
TEST(OpenCountRace, EveryMixAnswersAsCountingEverythingAndAsksNoMoreThanAll) {
    constexpr int kParts = 2;
    int askedLess = 0;
    for (int known0 = 0; known0 <= 2; ++known0)
        for (int known1 = 0; known1 <= 2; ++known1)
            for (int outcomes = 0; outcomes < 1 << (2 * kParts); ++outcomes) {
                // Each way has two bits: outcomes 6, binary 0110, opens part 1 of way 0 and part 0
                // of way 1.
                auto isOpen = [&](int w, int i) { return (outcomes >> (w * kParts + i)) & 1; };
                int whole0 = known0, whole1 = known1;
                for (int i = 0; i < kParts; ++i)
                    whole0 += isOpen(0, i), whole1 += isOpen(1, i);
                std::array<std::array<int, kParts>, 2> asked{};
                const bool more = CountsMoreOpen({known0, known1}, kParts, [&](int w, int i) {
                    ++asked[w][i];
                    return isOpen(w, i) != 0;
                });
                SCOPED_TRACE(::testing::Message()
                             << "known " << known0 << " " << known1 << " outcomes " << outcomes);
                EXPECT_EQ(more, whole0 > whole1);
                int total = 0;
                for (const auto& way : asked)
                    for (int count : way)
                        EXPECT_LE(count, 1), total += count;
                // Four questions would be a full count; fewer means the answer settled early.
                askedLess += total < 2 * kParts;
            }
    EXPECT_GT(askedLess, 100);
}

TEST(OpenCountRace, ASettledAnswerAsksNothing) {
    struct Case {
        std::array<int, 2> known;
        bool more;
    } cases[] = {{{2, 0}, true}, {{0, 2}, false}, {{1, 1}, false}};
    for (const Case& c : cases) {
        int asked = 0;
        // With one part left, 0 can reach only 1 against a known 2. The 1 to 1 tie gets no parts,
        // and a tie is not more.
        EXPECT_EQ(CountsMoreOpen(c.known, c.known == std::array<int, 2>{1, 1} ? 0 : 1,
                                 [&](int, int) { return ++asked, true; }),
                  c.more);
        EXPECT_EQ(asked, 0) << c.known[0] << " " << c.known[1];
    }
}
