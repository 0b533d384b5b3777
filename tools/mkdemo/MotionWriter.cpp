/*
 * Writes authored motions as text animation files and gathers registered lines into
 * Models/motions.dat. Motion sources register a function at start-up, and it is called only when
 * the list generator runs. WriteMotionFile samples a motion's callbacks at spaced key frames and
 * stores each bone's rotation as steps between keys, converted to the axes the reader expects.
 */
#include "tools/mkdemo/MotionWriter.h"

#include "models/MotionText.h"
#include "tools/mkdemo/Generators.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mkdemo {
namespace {

constexpr int kKeyStep = 4; // frames between keys

// The last frame always gets a key, and the loop stops short of it so that it is not doubled: 10
// frames give 0, 4, 8, 9 and 9 frames give 0, 4, 8.
std::vector<int> KeyFrames(int frames) {
    std::vector<int> keys;
    for (int f = 0; f < frames - 1; f += kKeyStep)
        keys.push_back(f);
    keys.push_back(frames - 1);
    return keys;
}

Quat Inverse(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
} // unit quaternions

std::vector<std::vector<MotionListLine> (*)()>& Sources() {
    // A local static is built on first use, so registrations from other files' initialisers work
    // in any order.
    static std::vector<std::vector<MotionListLine> (*)()> sources;
    return sources;
}

// Before the generators that load models through the list (generators run in name order).
bool GenerateMotionList() {
    std::error_code error;
    std::filesystem::create_directories("Models", error);
    std::ofstream list("Models/motions.dat", std::ios::binary);
    for (auto source : Sources())
        for (const MotionListLine& line : source())
            list << line.object << ',' << line.directory << ',' << line.id << ',' << line.motion
                 << ',' << line.trigger1 << ',' << line.trigger2 << '\n';
    // Closing flushes the stream, so the test below also catches late write errors.
    list.close();
    if (!list)
        std::fprintf(stderr, "mkdemo: cannot write Models/motions.dat\n");
    return bool(list);
}

const bool kRegistered = RegisterGenerator("animation_list", GenerateMotionList);

} // namespace

bool WriteMotionFile(const std::string& path, const AuthoredMotion& motion) {
    // Refused before the file is opened, so an existing file is left untouched.
    if (motion.frames < 2 || motion.bones.empty() || !motion.rotation || !motion.rootPosition)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::vector<int> keys = KeyFrames(motion.frames);
    std::fprintf(file, "// %s, %d frames\nAnimationSequence \"%s\" {\n\t%d\n", motion.title.c_str(),
                 motion.frames, motion.title.c_str(), motion.frames - 1);
    for (std::size_t b = 0; b < motion.bones.size(); ++b) {
        std::fprintf(file, "\tTransformController {\n\t\t%s:\n\t\tPositionKeys { %zu\n",
                     motion.bones[b].c_str(), keys.size());
        for (int frame : keys) {
            // Written in the file's axes: the reader's mode 1 negates y.
            const Vector3 p = b == 0 ? motion.rootPosition(frame) : Vector3(0, 0, 0);
            const Vector3 f = ConvertMotionAxes(1, p);
            std::fprintf(file, "\t\t\t%d %.9g %.9g %.9g\n", frame, f.x, f.y, f.z);
        }
        std::fprintf(file, "\t\t}\n\t\tRotationKeys { %zu\n", keys.size());
        // Each key is the turn from the previous absolute rotation, written in the opposite
        // sense with the reader's axis change undone.
        Quat previous;
        for (int frame : keys) {
            const Quat absolute = motion.rotation(b, frame);
            // Chosen so that step * previous = absolute. Each bone starts again from a default
            // Quat, so its first key carries its whole starting rotation.
            const Quat step = absolute * Inverse(previous);
            previous = absolute;
            const Vector3 axis = ConvertMotionAxes(1, Vector3(-step.x, -step.y, -step.z));
            std::fprintf(file, "\t\t\t%d %.9g %.9g %.9g %.9g\n", frame, axis.x, axis.y, axis.z,
                         step.w);
        }
        std::fprintf(file, "\t\t}\n\t\tScaleKeys { 0 }\n\t}\n");
    }
    std::fprintf(file, "}\n");
    // Buffered output may reach the disk only here, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

bool RegisterMotionListLines(std::vector<MotionListLine> (*lines)()) {
    Sources().push_back(lines);
    return true;
}

} // namespace mkdemo
