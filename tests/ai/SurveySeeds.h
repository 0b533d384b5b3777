#pragma once
// The seeds of the seeded walk and demo tests, or a range the environment gives instead:
// QV_SURVEY_SEEDS="first-last" runs the tests over those seeds, so that a change to the walks
// can be weighed over hundreds of worlds (scripts/walk_survey.sh) rather than the few the tests
// keep. A value that is not such a range is reported and the tests keep their own seeds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

inline std::vector<uint32_t> SurveySeeds(std::vector<uint32_t> own) {
    constexpr unsigned long kMostSeeds = 100000;
    const char* text = std::getenv("QV_SURVEY_SEEDS");
    if (!text)
        return own;
    unsigned long first = 0, last = 0;
    char end = 0;
    if (std::sscanf(text, "%lu-%lu%c", &first, &last, &end) != 2 || last < first ||
        last - first >= kMostSeeds || last > UINT32_MAX) {
        std::fprintf(stderr,
                     "QV_SURVEY_SEEDS=\"%s\" is not a range \"first-last\" of at most %lu "
                     "seeds: the tests keep their own\n",
                     text, kMostSeeds);
        return own;
    }
    std::vector<uint32_t> seeds;
    for (unsigned long seed = first; seed <= last; ++seed)
        seeds.push_back(uint32_t(seed));
    return seeds;
}
