#pragma once
// Writes demo motions as MOT text, authored as absolute bone rotations (and the root's
// position) at key frames and written as the file's relative keys, and the motion list
// "Models/motions.dat" that names every registered object's motions by action number.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <functional>
#include <string>
#include <vector>

namespace mkdemo {

struct AuthoredMotion {
    std::string title; // the sequence's name: the motion's name
    int frames = 0;
    std::vector<std::string> bones; // the root first
    std::function<Quat(std::size_t bone, int frame)> rotation;
    std::function<Vector3(int frame)> rootPosition;
};

// Keys every few frames and at the last; false when the file cannot be written.
bool WriteMotionFile(const std::string& path, const AuthoredMotion& motion);

// One line of the motion list: the object, its folder as the game names it ("Models\\X\\"), the
// action number, the motion's name and the two trigger frames (-1: none).
struct MotionListLine {
    std::string object;
    std::string directory;
    int id = 0;
    std::string motion;
    int trigger1 = -1, trigger2 = -1;
};

// Registers a kind of content's lines from a namespace-scope initialiser; the list generator
// writes them all, in registration order within each kind.
bool RegisterMotionListLines(std::vector<MotionListLine> (*lines)());

} // namespace mkdemo
