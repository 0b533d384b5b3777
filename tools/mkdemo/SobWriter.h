#pragma once
// Writes SOB model files, version 1, from a ModelData: its positions, attribute records
// (normal, texture coordinates, colour), faces (with their normals) and groups. Materials are
// untextured ("none"); each face's material index names one of the records given here.

#include "foundation/Color.h"

#include <string>
#include <vector>

class ModelData;

namespace mkdemo {

struct SobMaterialRecord {
    Color diffuse{200, 200, 200, 255};
    Color ambient{60, 60, 60, 255};
    float alpha = 1.0f;
    float illumination = 0.0f;
    float power = 8.0f;
    bool twoSided = false;
};

// False when the file cannot be written.
bool WriteSob(const std::string& path, const std::string& modelName, const ModelData& model,
              const std::vector<SobMaterialRecord>& materials);

} // namespace mkdemo
