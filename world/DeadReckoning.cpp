/*
 * Holds the drift tolerances, which tighten as the level rises, and the current level. Setting a
 * level applies the same clamp as indexing: 12 becomes 9 and -3 becomes 0.
 */
#include "world/DeadReckoning.h"

#include <algorithm>

float gDeadReckonDistance[kDeadReckonLevels] = {24.0f, 22.0f, 20.0f, 18.0f, 16.0f,
                                                14.0f, 12.0f, 10.0f, 8.0f,  6.0f};
float gDeadReckonTurn[kDeadReckonLevels] = {0.785f, 0.75f, 0.7f, 0.65f, 0.6f,
                                            0.55f,  0.5f,  0.4f, 0.3f,  0.2f};

namespace {
int32_t gLevel = 0;
} // namespace

int DeadReckonIndex(int32_t level) {
    return std::clamp(level, 0, kDeadReckonLevels - 1);
}

void SetDeadReckonLevel(int32_t level) {
    gLevel = DeadReckonIndex(level);
}

int32_t GetDeadReckonLevel() {
    return gLevel;
}
