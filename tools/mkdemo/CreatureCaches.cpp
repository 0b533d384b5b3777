// Ships the animated models' caches (creatures, buildings and the fountain's basin): once their
// models and motions are written, each is built through the motion table exactly as the game builds
// it, which writes the skeleton (SKL), model (CRP) and motion (DAM) caches beside their sources. It
// runs after the generators of the models and motions (generators run in name order).

#include "Generators.h"

#include "models/AnimatedModel.h"
#include "models/MotionTable.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace mkdemo;

namespace {

// Each animated object: its folder as the game names it and its model and motion-set name.
struct CachedObject {
    const char* folder;
    const char* name;
};

const CachedObject kCachedObjects[] = {
    {"Models\\Crawler\\", "crawler"},      {"Models\\Strider\\", "strider"},
    {"Models\\Floater\\", "floater"},      {"Models\\Buildings\\", "hive"},
    {"Models\\Buildings\\", "animaplant"}, {"Models\\Buildings\\", "storage"},
    {"Models\\Buildings\\", "gcritbld"},   {"Models\\Buildings\\", "rcritbld"},
    {"Models\\Buildings\\", "guntower"},   {"Models\\Buildings\\", "mine"},
    {"Models\\Fountain\\", "basin"},
};

bool GenerateCreatureCaches() {
    MotionTable table;
    bool ok = true;
    for (const CachedObject& object : kCachedObjects) {
        const std::string base = object.name;
        const String files[] = {base.c_str(), (base + "1").c_str(), (base + "2").c_str()};
        std::unique_ptr<AnimatedModel> model(
            table.CreateModel(object.folder, files, object.name, 3));
        if (!model) {
            std::fprintf(stderr, "mkdemo: the %s does not load\n", object.name);
            ok = false;
        }
    }
    return ok;
}

const bool kRegistered = RegisterGenerator("creatures_cached", GenerateCreatureCaches);

} // namespace
