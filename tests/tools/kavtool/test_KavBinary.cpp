/*
 * Builds a .kav file in memory from the fixture scenario, spoils or cuts its bytes, and checks
 * what ReadKav makes of the result. The valid path goes through WriteKav and back, comparing raw
 * bytes at computed offsets with the scenario that was read. The refusal tests look for a piece of
 * the error text, so a file turned down for the wrong reason still fails.
 */
#include "tests/tools/kavtool/KavFixtures.h"

#include <algorithm>
#include <functional>

using namespace kavtool;

namespace {

ByteVector SmallKav() {
    return WriteKav(SmallScenario());
}

// Where a text first stands in the file.
std::size_t Find(const ByteVector& kav, const std::string& text) {
    // The text must be present, since callers use the result as an offset. A miss is recorded as a
    // failure and gives the file's size.
    const auto at = std::search(kav.begin(), kav.end(), text.begin(), text.end());
    EXPECT_NE(at, kav.end()) << text;
    return std::size_t(at - kav.begin());
}

std::string ReadError(const ByteVector& kav) {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ReadKav(kav, scenario, error));
    return error;
}

} // namespace

TEST(KavBinary, InstancesHoldMirroredYAndTemplatesDoNot) {
    const ByteVector kav = SmallKav();
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ReadKav(kav, scenario, error)) << error;
    EXPECT_EQ(scenario.GetWorldExtentY(), 64);
    // The first instance's record starts after its template index and class name.
    const Layout& layout = *FindClassLayout("Scenery");
    // 256 + 4 + 4 + 32 = 296 bytes, counted from the first letter of the layer's name, lead to the
    // record.
    const std::size_t record = Find(kav, "Main") + 256 + 4 + 4 + 32;
    const ByteVector bytes(kav.begin() + std::ptrdiff_t(record),
                           kav.begin() + std::ptrdiff_t(record) + layout.GetBytes());
    const int position = layout.GetOffset(std::size_t(layout.Find("position")));
    EXPECT_EQ(GetF32(bytes, position), 30.0f);
    // With a world 64 high, a y of 12.5 stands in the file as 51.5, while x stays 30.
    EXPECT_EQ(GetF32(bytes, position + 4), 64.0f - 12.5f);
    // The path's points: each y mirrored, the x values as given.
    const Layout& path = *FindClassLayout("KeyPath");
    const std::size_t pathTemplate = Find(kav, "Path") + 32 + 32;
    const int points = path.GetOffset(std::size_t(path.Find("points")));
    const ByteVector templateBytes(kav.begin() + std::ptrdiff_t(pathTemplate),
                                   kav.begin() + std::ptrdiff_t(pathTemplate) + path.GetBytes());
    EXPECT_EQ(GetF32(templateBytes, points + 4), 20.0f); // a template is not placed: as written
    const auto& instance = scenario.layers[0].instances[2].record.bytes;
    EXPECT_EQ(GetF32(instance, points), 10.0f);
    EXPECT_EQ(GetF32(instance, points + 4), 20.0f); // read back into world coordinates
}

TEST(KavBinary, FaultyFilesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* name;
        std::function<void(ByteVector&)> spoil;
        const char* error;
    };
    // Offsets are tied to the file's form: the version follows a 4-byte marker, so byte 4 is its
    // low byte. "Teapot\0" with its implicit terminator is 8 bytes, covering "Scenery" and its
    // terminator exactly. Filling 32 bytes from "Rock" leaves that field no terminator.
    const Case cases[] = {
        {"first marker", [](ByteVector& k) { k[0] = 1; }, "the marker before the version"},
        {"version", [](ByteVector& k) { k[4] = 8; }, "version 8 is not 9"},
        {"class", [](ByteVector& k) { std::copy_n("Teapot\0", 8, k.begin() + Find(k, "Scenery")); },
         "the class \"Teapot\" is not one the tool knows"},
        {"unterminated name",
         [](ByteVector& k) { std::fill_n(k.begin() + Find(k, "Rock"), 32, 'R'); },
         "fills its field without a terminator"},
        {"quote in a name", [](ByteVector& k) { k[Find(k, "rock")] = '"'; }, "holds a quote"},
        {"trailing bytes", [](ByteVector& k) { k.push_back(0); }, "bytes follow the last layer"},
        {"short", [](ByteVector& k) { k.pop_back(); }, "the file ends inside the next layer"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh file, so one fault can't hide behind another.
        ByteVector kav = SmallKav();
        c.spoil(kav);
        EXPECT_NE(ReadError(kav).find(c.error), std::string::npos)
            << c.name << ": " << ReadError(kav);
    }
}

TEST(KavBinary, OnlyAScriptTheGameReadsAndKnownTemplatesAreTaken) {
    Scenario scenario = SmallScenario();
    // Without layers the file ends soon after the script section, which puts the variable count at
    // a fixed 16 bytes from the end.
    scenario.layers.clear();
    ByteVector kav = WriteKav(scenario);
    kav[kav.size() - 16] = 1; // the script's variable count, before the layer count
    EXPECT_NE(ReadError(kav).find("the script section: a variable of the unknown type"), std::string::npos);

    scenario = SmallScenario();
    // The writer puts the index down as given, so the refusal comes from the reader.
    scenario.layers[0].instances[0].templateIndex = 9;
    EXPECT_NE(ReadError(WriteKav(scenario)).find("names template 9, which does not exist"),
              std::string::npos);
}

TEST(KavBinary, EveryTruncationIsRefused) {
    const ByteVector kav = SmallKav();
    // Runs from the empty file up to one byte short; the full size is left out because that file
    // is valid.
    for (std::size_t size = 0; size < kav.size(); ++size) {
        const ByteVector part(kav.begin(), kav.begin() + std::ptrdiff_t(size));
        Scenario scenario;
        std::string error;
        ASSERT_FALSE(ReadKav(part, scenario, error)) << size;
        ASSERT_NE(error.find("ends inside"), std::string::npos) << size << ": " << error;
    }
}
