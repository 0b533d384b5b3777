#pragma once
// A static demo model built from primitives: written at three levels of detail (name0, name1,
// name2: full, half and boxes only) and once more under its bare name at full detail, as SOB
// files in "Models".

#include "foundation/Color.h"
#include "tools/mkdemo/ModelPrimitives.h"
#include "tools/mkdemo/SobWriter.h"

#include <vector>

namespace mkdemo {

struct SceneryModel {
    const char* name;
    void (*build)(MeshBuilder& builder, int detail, std::vector<SobMaterialRecord>& materials);
};

// Round shapes' sides at a level of detail: 16, 8, 4.
int Sides(int detail);
// An untextured material of the colour, its ambient a third of it.
SobMaterialRecord Solid(Color color);
// Every file of the model; false (logged) when one cannot be written.
bool WriteSceneryModel(const SceneryModel& model);

} // namespace mkdemo
