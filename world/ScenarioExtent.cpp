/*
 * Holds one process-wide map extent, 0 until it is set.
 */
#include "world/ScenarioExtent.h"

namespace {
int32_t gScenarioExtentY = 0;
}

int32_t GetScenarioExtentY() {
    return gScenarioExtentY;
}

void SetScenarioExtentY(int32_t extent) {
    gScenarioExtentY = extent;
}
