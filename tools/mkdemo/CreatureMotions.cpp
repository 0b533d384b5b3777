// The demo creatures' motions: for the crawler, the strider and the floater, one MOT file per
// action, authored as absolute bone rotations at key frames and written as the file's relative
// keys, and the motion list "Models/motions.dat" that names them by action number.

#include "Generators.h"

#include "common/math/Quat.h"
#include "common/math/Vector3.h"
#include "models/MotionText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using namespace mkdemo;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kKeyStep = 4; // frames between keys

struct CreatureBone {
    const char* name;
    Vector3 axis; // the axis it swings about
    float swing;  // radians at full strength
    float phase;  // fraction of a cycle
};

struct Creature {
    const char* name;
    const char* directory; // as the motion list gives it
    std::vector<CreatureBone> bones;
    float hover; // the root's height above the ground
};

struct Action {
    const char* suffix;
    int id;
    int frames;
    int trigger1, trigger2;
    float strength; // scales every swing
    float cycles;   // over the motion
};

const std::vector<Creature> kCreatures = {
    {"crawler",
     "Models\\Crawler\\",
     {{"Root", {0, 0, 1}, 0.05f, 0.0f},
      {"Body", {1, 0, 0}, 0.10f, 0.25f},
      {"LegFL", {0, 1, 0}, 0.45f, 0.0f},
      {"LegFR", {0, 1, 0}, 0.45f, 0.5f},
      {"LegBL", {0, 1, 0}, 0.45f, 0.5f},
      {"LegBR", {0, 1, 0}, 0.45f, 0.0f}},
     6.0f},
    {"strider",
     "Models\\Strider\\",
     {{"Root", {0, 0, 1}, 0.05f, 0.0f},
      {"Pelvis", {0, 0, 1}, 0.12f, 0.0f},
      {"Torso", {1, 0, 0}, 0.10f, 0.25f},
      {"Head", {0, 0, 1}, 0.20f, 0.5f},
      {"ThighL", {0, 1, 0}, 0.50f, 0.0f},
      {"ShinL", {0, 1, 0}, 0.40f, 0.25f},
      {"ThighR", {0, 1, 0}, 0.50f, 0.5f},
      {"ShinR", {0, 1, 0}, 0.40f, 0.75f}},
     30.0f},
    {"floater",
     "Models\\Floater\\",
     {{"Root", {0, 0, 1}, 0.10f, 0.0f},
      {"Body", {1, 0, 0}, 0.08f, 0.25f},
      {"FinL", {1, 0, 0}, 0.60f, 0.0f},
      {"FinR", {1, 0, 0}, 0.60f, 0.5f}},
     8.0f}, // the model's root height: its mouth stays near the ground
};

// Action numbers (-1: no trigger): 0 run, 1 walk, 2 and 3 attacks (with the frames their blows
// land), 4 and 5 idles, 6 hurt, 7 turn, 8 death, 9 cheer, 11 build, 12 pick up and 13 the held
// pose.
const std::vector<Action> kActions = {
    {"run", 0, 16, -1, -1, 1.5f, 1.0f},     {"build", 11, 32, -1, -1, 0.9f, 4.0f},
    {"pickup", 12, 24, -1, -1, 1.1f, 0.5f}, {"pose", 13, 20, -1, -1, 0.6f, 0.25f},
    {"walk", 1, 24, -1, -1, 1.0f, 1.0f},    {"attack", 2, 20, 10, 14, 1.4f, 1.0f},
    {"attack2", 3, 24, 12, 16, 1.6f, 1.5f}, {"idle", 4, 32, -1, -1, 0.25f, 1.0f},
    {"idle2", 5, 40, -1, -1, 0.35f, 2.0f},  {"hurt", 6, 12, -1, -1, 1.2f, 0.5f},
    {"turn", 7, 20, -1, -1, 0.8f, 0.5f},    {"die", 8, 30, -1, -1, 1.0f, 0.0f},
    {"cheer", 9, 24, -1, -1, 1.3f, 3.0f},
};

// The bone's absolute rotation at a frame; a death topples the creature onto its side.
Quat Authored(const CreatureBone& bone, const Action& action, int frame, bool root) {
    const float u = float(frame) / float(action.frames - 1);
    if (action.id == 8) {
        const float fall = root ? 1.5f * u : bone.swing * u;
        return Quat(root ? Vector3(1, 0, 0) : bone.axis, fall);
    }
    const float angle =
        action.strength * bone.swing * std::sin(kTwoPi * (action.cycles * u + bone.phase));
    return Quat(bone.axis, angle);
}

Vector3 RootPosition(const Creature& creature, const Action& action, int frame) {
    const float u = float(frame) / float(action.frames - 1);
    const float bob = action.id == 8 ? -creature.hover * 0.8f * u
                                     : 1.5f * std::sin(kTwoPi * (2.0f * action.cycles * u));
    return {0.0f, 0.0f, creature.hover + bob};
}

std::vector<int> KeyFrames(const Action& action) {
    std::vector<int> frames;
    for (int f = 0; f < action.frames - 1; f += kKeyStep)
        frames.push_back(f);
    frames.push_back(action.frames - 1);
    return frames;
}

Quat Inverse(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
} // unit quaternions

bool WriteMotion(const Creature& creature, const Action& action, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::vector<int> keys = KeyFrames(action);
    std::fprintf(file, "// %s %s, %d frames\nAnimationSequence \"%s_%s\" {\n\t%d\n", creature.name,
                 action.suffix, action.frames, creature.name, action.suffix, action.frames - 1);
    for (std::size_t b = 0; b < creature.bones.size(); ++b) {
        const CreatureBone& bone = creature.bones[b];
        std::fprintf(file, "\tTransformController {\n\t\t%s:\n\t\tPositionKeys { %zu\n", bone.name,
                     keys.size());
        for (int frame : keys) {
            // Written in the file's axes: the reader's mode 1 negates y.
            const Vector3 p = b == 0 ? RootPosition(creature, action, frame) : Vector3(0, 0, 0);
            const Vector3 f = ConvertMotionAxes(1, p);
            std::fprintf(file, "\t\t\t%d %.9g %.9g %.9g\n", frame, f.x, f.y, f.z);
        }
        std::fprintf(file, "\t\t}\n\t\tRotationKeys { %zu\n", keys.size());
        // Each key is the turn from the previous absolute rotation, written in the opposite
        // sense with the reader's axis change undone.
        Quat previous;
        for (int frame : keys) {
            const Quat absolute = Authored(bone, action, frame, b == 0);
            const Quat step = absolute * Inverse(previous);
            previous = absolute;
            const Vector3 axis = ConvertMotionAxes(1, Vector3(-step.x, -step.y, -step.z));
            std::fprintf(file, "\t\t\t%d %.9g %.9g %.9g %.9g\n", frame, axis.x, axis.y, axis.z,
                         step.w);
        }
        std::fprintf(file, "\t\t}\n\t\tScaleKeys { 0 }\n\t}\n");
    }
    std::fprintf(file, "}\n");
    return std::fclose(file) == 0;
}

bool GenerateCreatureMotions() {
    std::error_code error;
    bool ok = true;
    std::ofstream list("Models/motions.dat", std::ios::binary);
    for (const Creature& creature : kCreatures) {
        std::string folder = creature.directory;
        for (char& c : folder)
            c = c == '\\' ? '/' : c;
        std::filesystem::create_directories(folder, error);
        for (const Action& action : kActions) {
            const std::string motion = std::string(creature.name) + "_" + action.suffix;
            if (!WriteMotion(creature, action, folder + motion + ".mot")) {
                std::fprintf(stderr, "mkdemo: cannot write %s%s.mot\n", folder.c_str(),
                             motion.c_str());
                ok = false;
            }
            list << creature.name << ',' << creature.directory << ',' << action.id << ',' << motion
                 << ',' << action.trigger1 << ',' << action.trigger2 << '\n';
        }
    }
    list.close();
    return ok && bool(list);
}

const bool kRegistered = RegisterGenerator("creature_motions", GenerateCreatureMotions);

} // namespace
