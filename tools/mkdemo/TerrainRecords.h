#pragma once
// The parts of the demo terrain file: quadrant records with quantised normals, light masks
// marched toward the eight light directions and node errors; the obstacle sets; the water
// patches.

#include "terrain/TerrainFileBuilder.h"
#include "tools/mkdemo/TerrainShape.h"

#include <vector>

namespace mkdemo {

std::vector<QuadrantRecord> BuildQuadrantRecords(const DemoLayout& layout, const HeightGrid& grid);

// Region inside the map edge, holes round the plateau and the lake, and a visibility graph
// over the hole corners. False when some graph node is left without a link.
bool BuildObstacles(const DemoLayout& layout, ObstacleSet& set);
// The same over other holes (counter-clockwise); a hole may reach past the region's edge, so
// that nothing slips round its end: its corners outside the region stay out of the graph.
bool BuildObstacles(const DemoLayout& layout, const std::vector<Polyline2>& holes,
                    ObstacleSet& set);

std::vector<std::vector<WaterPatch>> BuildWaterPatches(const DemoLayout& layout,
                                                       const HeightGrid& grid);

// The whole file.
bool BuildDemoTerrain(const DemoLayout& layout, const HeightGrid& grid,
                      TerrainFileBuilder& builder);
// The whole file of another map, round its own holes.
bool BuildTerrain(const DemoLayout& layout, const HeightGrid& grid,
                  const std::vector<Polyline2>& holes, TerrainFileBuilder& builder);

} // namespace mkdemo
