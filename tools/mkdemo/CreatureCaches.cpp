// Ships the creatures' caches: once their models and motions are written, each creature is
// built through the motion table exactly as the game builds it, which writes the skeleton
// (SKL), model (CRP) and motion (DAM) caches beside their sources. It runs after the
// generators of the models and motions (generators run in name order).

#include "Generators.h"

#include "models/AnimatedModel.h"
#include "models/MotionTable.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

using namespace mkdemo;

namespace {

bool GenerateCreatureCaches() {
    MotionTable table;
    bool ok = true;
    for (const char* name : {"crawler", "strider", "floater"}) {
        std::string folder = std::string("Models\\") + name + "\\";
        folder[7] = char(std::toupper(static_cast<unsigned char>(folder[7])));
        const std::string base = name;
        const String files[] = {base.c_str(), (base + "1").c_str(), (base + "2").c_str()};
        std::unique_ptr<AnimatedModel> model(table.CreateModel(folder.c_str(), files, name, 3));
        if (!model) {
            std::fprintf(stderr, "mkdemo: the %s does not load\n", name);
            ok = false;
        }
    }
    return ok;
}

const bool kRegistered = RegisterGenerator("creatures_cached", GenerateCreatureCaches);

} // namespace
