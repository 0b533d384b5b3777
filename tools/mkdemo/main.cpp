// Generates the demo world's content into the current folder (the game's runtime folder).
//   mkdemo            every generator
//   mkdemo NAME...    only the named generators

#include "tools/mkdemo/Generators.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace mkdemo {
namespace {

std::map<std::string, GeneratorFunction>& Registry() {
    static std::map<std::string, GeneratorFunction> generators;
    return generators;
}

} // namespace

bool RegisterGenerator(const char* name, GeneratorFunction generate) {
    Registry()[name] = generate;
    return true;
}

} // namespace mkdemo

int main(int argc, char** argv) {
    const auto& generators = mkdemo::Registry();
    bool ok = true;
    for (const auto& [name, generate] : generators) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], name.c_str()) == 0;
        if (!wanted)
            continue;
        if (!generate()) {
            std::fprintf(stderr, "mkdemo: generating %s failed\n", name.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
