// Data the game cannot run without, missing or damaged in the runtime folder: the program
// stops with one box naming the file and a failed start's exit code, instead of showing
// empty menus, and leaves nothing behind for a later start in the same process.

#include "app/Application.h"
#include "app/WinMain.h"
#include "tests/app/WalkFixture.h"

#include <filesystem>
#include <string>

namespace {

struct MissingDataCase {
    const char* name;
    const char* commandLine;
    void (*damage)(const std::string& game);
    const char* namedFile;
};

void Remove(const std::string& file) {
    std::filesystem::remove(file);
}

const MissingDataCase kCases[] = {
    {"NoStringTable", "window", [](const std::string& g) { Remove(g + "/QuorTel.0"); },
     "QuorTel.0"},
    {"NoSuchLanguage", "window lang=7", [](const std::string&) {}, "QuorTel.7"},
    {"UnreadableStringTable", "window",
     [](const std::string& g) {
         Remove(g + "/QuorTel.0");
         std::filesystem::create_directory(g + "/QuorTel.0");
     },
     "QuorTel.0"},
    {"EmptyStringTable", "window",
     [](const std::string& g) { std::filesystem::resize_file(g + "/QuorTel.0", 0); }, "QuorTel.0"},
    {"NoMenuFont", "window", [](const std::string& g) { Remove(g + "/Fonts/qtfont13.bmp"); },
     "qtfont13.bmp"},
    {"DamagedMenuFont", "window",
     [](const std::string& g) { std::filesystem::resize_file(g + "/Fonts/qtfont30.bmp", 100); },
     "qtfont30.bmp"},
    {"NoLowResolutionMenuFont", "window lowres",
     [](const std::string& g) { Remove(g + "/Fonts/qtfont6.bmp"); }, "qtfont6.bmp"},
};

class MissingDataStart : public RuntimeWalkFixture,
                         public testing::WithParamInterface<MissingDataCase> {};

TEST_P(MissingDataStart, StopsWithAMessageNamingTheFile) {
    const MissingDataCase& c = GetParam();
    c.damage(mDir.Path());
    const int exitCode = Run(
        c.commandLine, [](uint32_t) {}, 200);
    EXPECT_EQ(exitCode, kExitInitFailed);
    EXPECT_FALSE(mHitLimit) << "the game went on without its data";
    EXPECT_EQ(gApplication.mWindow, nullptr) << "the failed start left its window behind";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(c.namedFile), std::string::npos) << Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingDataStart, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
