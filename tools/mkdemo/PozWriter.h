#pragma once
// Writes a skinned model as POZ text: its skeleton (each bone at its joint, relative to its
// parent), colour-only materials, and one mesh whose vertices each follow one bone. The file
// is written in the axes the game reads it with (y the other way).

#include "common/math/Vector3.h"
#include "foundation/Color.h"
#include "models/ModelData.h"

#include <string>
#include <utility>
#include <vector>

namespace mkdemo {

struct PozBone {
    std::string name;
    std::string parent; // empty for the root, which must come first
    Vector3 joint;      // relative to the parent's joint; the root's is its rest position
};

struct PozMaterial {
    std::string name;
    Color color;
};

struct PozModel {
    std::vector<PozBone> bones;
    std::vector<PozMaterial> materials; // the faces' material indices
    ModelData model;
    std::vector<std::pair<int, int>> ranges; // each bone's positions [first, last), in bone order
};

// False when the file cannot be written.
bool WritePozFile(const std::string& path, const std::string& title, const PozModel& model);

} // namespace mkdemo
