/*
 * Answers a repeated route question from a small ring of kept answers, matching floats by bit
 * pattern, so 0 and -0 differ and a NaN matches its own copy. Keep fills the ring and Recall
 * searches it.
 */
#include "world/TerrainGroundRouteMemo.h"

#include <bit>

namespace {

// To the bit: a search may tell 0 from -0 where == does not.
bool Same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool Same(const Vector3& a, const Vector3& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}

bool Same(const TerrainGroundRouteMemo::Question& a, const TerrainGroundRouteMemo::Question& b) {
    return a.routes == b.routes && Same(a.from, b.from) && Same(a.to, b.to) &&
           Same(a.walkerRadius, b.walkerRadius) && a.useSetA == b.useSetA &&
           a.fileSerial == b.fileSerial && a.useObstacles == b.useObstacles &&
           a.objects == b.objects && a.revision == b.revision;
}

} // namespace

// A search that failed is remembered too: it returns true with found set to false. On a miss path
// and found stay untouched.
bool TerrainGroundRouteMemo::Recall(const Question& question, std::vector<Vector3>& path,
                                    bool& found) const {
    for (const Answer& answer : mAnswers) {
        if (answer.kept && Same(answer.question, question)) {
            path = answer.path;
            found = answer.found;
            return true;
        }
    }
    return false;
}

void TerrainGroundRouteMemo::Keep(const Question& question, const std::vector<Vector3>& path,
                                  bool found) {
    Answer& answer = mAnswers[mNext];
    // Slots go 0, 1, 2, 3, 0; keeping the same question twice takes two.
    mNext = (mNext + 1) % kKept;
    answer.question = question;
    answer.path = path;
    answer.found = found;
    answer.kept = true;
}
