// The bound answers as the arc cosine does, for every cosine and limit: far from the limit's
// cosine, within the margin of it and at the floats next to it, for limits the bound works out
// and those it leaves to the arc cosine, asked in turn so that each limit's kept bounds meet the
// others'.

#include "common/math/ArcCosineBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

bool ArcCosineAtMost(float c, float limit) {
    return std::acos(c) <= limit;
}

// Every cosine a sweep of [-1, 1] gives, and the floats next to each limit's cosine.
std::vector<float> CosinesToAsk(const std::vector<float>& limits) {
    std::vector<float> cosines;
    constexpr int kSteps = 40000;
    for (int i = 0; i <= kSteps; ++i)
        cosines.push_back(-1.0f + 2.0f * float(i) / float(kSteps));
    for (float limit : limits) {
        const float middle = std::cos(limit);
        if (!std::isfinite(middle))
            continue;
        float up = middle, down = middle;
        for (int i = 0; i < 3000; ++i) {
            up = std::nextafter(up, 2.0f), down = std::nextafter(down, -2.0f);
            cosines.push_back(std::fmin(up, 1.0f));
            cosines.push_back(std::fmax(down, -1.0f));
        }
    }
    return cosines;
}

} // namespace

TEST(ArcCosineBound, AnswersAsTheArcCosineForEveryCosineAndLimit) {
    const std::vector<float> limits = {
        0.01f, 0.0105f, 0.1f, 0.31f, 0.5f, 1.0f, 1.5707964f, 2.0f, 2.9f, 3.0f, 3.1f,
        // Those left to the arc cosine: near 0 and pi, beyond them, and none at all.
        0.0f, 0.0005f, 3.1000001f, 3.14159274f, 4.0f, -0.2f, std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()};
    int differing = 0;
    for (float c : CosinesToAsk(limits))
        for (float limit : limits)
            if (ArcCosineBound::AtMost(c, limit) != ArcCosineAtMost(c, limit) && ++differing <= 5)
                ADD_FAILURE() << "cosine " << c << " limit " << limit;
    EXPECT_EQ(differing, 0);
}
