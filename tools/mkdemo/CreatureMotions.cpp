// The demo creatures' motions: for the crawler, the strider and the floater, one MOT file per
// action, authored as absolute bone rotations at key frames and written as the file's relative
// keys, and their lines of the motion list.

#include "Generators.h"
#include "MotionWriter.h"

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

using namespace mkdemo;

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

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
// land), 4 and 5 idles, 6 hurt, 7 turn, 8 death, 9 cheer, 11 build (the seed leaves at its
// trigger), 12 pick up (the crystal is taken at its trigger) and 13 the held pose.
const std::vector<Action> kActions = {
    {"run", 0, 16, -1, -1, 1.5f, 1.0f},     {"build", 11, 32, 20, -1, 0.9f, 4.0f},
    {"pickup", 12, 24, 14, -1, 1.1f, 0.5f}, {"pose", 13, 20, -1, -1, 0.6f, 0.25f},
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

bool WriteMotion(const Creature& creature, const Action& action, const std::string& path) {
    AuthoredMotion motion;
    motion.title = std::string(creature.name) + "_" + action.suffix;
    motion.frames = action.frames;
    for (const CreatureBone& bone : creature.bones)
        motion.bones.push_back(bone.name);
    motion.rotation = [&](std::size_t b, int frame) {
        return Authored(creature.bones[b], action, frame, b == 0);
    };
    motion.rootPosition = [&](int frame) { return RootPosition(creature, action, frame); };
    return WriteMotionFile(path, motion);
}

std::string FolderOf(const Creature& creature) {
    std::string folder = creature.directory;
    for (char& c : folder)
        c = c == '\\' ? '/' : c;
    return folder;
}

bool GenerateCreatureMotions() {
    std::error_code error;
    bool ok = true;
    for (const Creature& creature : kCreatures) {
        const std::string folder = FolderOf(creature);
        std::filesystem::create_directories(folder, error);
        for (const Action& action : kActions) {
            const std::string motion = std::string(creature.name) + "_" + action.suffix;
            if (!WriteMotion(creature, action, folder + motion + ".mot")) {
                std::fprintf(stderr, "mkdemo: cannot write %s%s.mot\n", folder.c_str(),
                             motion.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

std::vector<MotionListLine> CreatureMotionLines() {
    std::vector<MotionListLine> lines;
    for (const Creature& creature : kCreatures)
        for (const Action& action : kActions)
            lines.push_back({creature.name, creature.directory, action.id,
                             std::string(creature.name) + "_" + action.suffix, action.trigger1,
                             action.trigger2});
    return lines;
}

const bool kRegistered = RegisterGenerator("creature_motions", GenerateCreatureMotions);
const bool kListed = RegisterMotionListLines(CreatureMotionLines);

} // namespace
