#pragma once
// Scenario files count y from the other edge of the map: world y = E - file y, with E the
// terrain's whole extent along y. The scenario reader sets E once the terrain is loaded; the
// classes with extra points in their records (key rectangles, paths) mirror them with it.

#include <cstdint>

int32_t GetScenarioExtentY();
void SetScenarioExtentY(int32_t extent);

inline float MirrorScenarioY(float fileY) {
    return float(GetScenarioExtentY()) - fileY;
}
