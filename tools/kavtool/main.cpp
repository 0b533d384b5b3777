// kavtool: turns a scenario's text description into a ".kav" file and a ".kav" back into text.
//
//   kavtool build <text> <kav>        the texture map the text names is read from the folder
//                                     the tool runs in, the script and included texts it
//                                     names beside the text;
//                                     a script given after the kav replaces the text's
//   kavtool text <kav> <text> <map>   writes the text, the texture map it names and the
//                                     script beside the text

#include "tools/kavtool/KavBinary.h"
#include "tools/kavtool/KavInclude.h"
#include "tools/kavtool/KavText.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace kavtool;

namespace {

int Fail(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "kavtool: %s: %s\n", file.c_str(), message.c_str());
    return 1;
}

int Build(const std::string& textPath, const std::string& kavPath, const char* script) {
    std::ifstream text(textPath);
    if (!text)
        return Fail(textPath, "cannot open");
    Scenario scenario;
    std::string error, expanded;
    const std::string textFolder = std::filesystem::path(textPath).parent_path().string();
    if (!ExpandIncludes(text, textFolder, expanded, error))
        return Fail(textPath, error);
    std::istringstream whole(expanded);
    if (!ParseScenarioText(whole, scenario, error))
        return Fail(textPath, error);
    if (script)
        scenario.scriptFile = script;
    if (!LoadTextureMap(scenario, "", error) || !LoadScript(scenario, textFolder, error))
        return Fail(textPath, error);
    const ByteVector bytes = WriteKav(scenario);
    const std::filesystem::path parent = std::filesystem::path(kavPath).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream kav(kavPath, std::ios::binary);
    kav.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!kav)
        return Fail(kavPath, "cannot write");
    return 0;
}

int ToText(const std::string& kavPath, const std::string& textPath, const std::string& mapPath) {
    std::ifstream kav(kavPath, std::ios::binary);
    if (!kav)
        return Fail(kavPath, "cannot open");
    const ByteVector bytes((std::istreambuf_iterator<char>(kav)), std::istreambuf_iterator<char>());
    Scenario scenario;
    std::string error;
    if (!ReadKav(bytes, scenario, error))
        return Fail(kavPath, error);
    scenario.textureMapFile = mapPath;
    if (!SaveTextureMap(scenario, "", error))
        return Fail(mapPath, error);
    if (!SaveScript(scenario, std::filesystem::path(textPath).parent_path().string(), error))
        return Fail(textPath, error);
    std::ofstream text(textPath);
    WriteScenarioText(text, scenario);
    if (!text)
        return Fail(textPath, "cannot write");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "build") == 0)
        return Build(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 5 && std::strcmp(argv[1], "text") == 0)
        return ToText(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: kavtool build <text> <kav> [<script>]\n"
                         "       kavtool text <kav> <text> <texture map>\n");
    return 2;
}
