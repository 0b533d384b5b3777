#pragma once
// Whether std::acos(c) <= limit, as the arc cosine answers it, for a cosine c in [-1, 1]. The
// arc cosine runs down at a slope of at least 1 in size: a cosine farther than the margin from
// the limit's own lies farther than that from the limit in angle, far beyond the arc cosine's
// rounding, and answers without it. The bounds of the last few limits are kept.

#include <bit>
#include <cmath>
#include <cstdint>

class ArcCosineBound {
public:
    static bool AtMost(float c, float limit) {
        const Bounds& bounds = Of(limit);
        if (c > bounds.above)
            return true;
        if (c < bounds.below)
            return false;
        return std::acos(c) <= limit;
    }

private:
    struct Bounds {
        std::uint32_t limitBits;
        float above, below;
    };
    // Bounds no cosine of [-1, 1] passes: those of a limit the arc cosine is always asked
    // for, a NaN one among them.
    static constexpr Bounds kNoBounds{0x7FC00000u, 2.0f, -2.0f};
    static constexpr double kMargin = 1e-4;
    static constexpr int kKept = 4;

    static const Bounds& Of(float limit) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(limit);
        Bounds& kept = tKept[(bits ^ bits >> 11) & (kKept - 1)];
        if (kept.limitBits != bits)
            kept = Work(bits, limit);
        return kept;
    }
    static Bounds Work(std::uint32_t bits, float limit) {
        // Only well inside (0, pi) does the arc cosine cross the limit once, and steeply enough.
        if (!(limit >= 1e-3f && limit <= 3.1f))
            return {bits, kNoBounds.above, kNoBounds.below};
        const double cosine = std::cos(double(limit));
        return {bits, float(cosine + kMargin), float(cosine - kMargin)};
    }
    static inline thread_local Bounds tKept[kKept] = {kNoBounds, kNoBounds, kNoBounds, kNoBounds};
};
