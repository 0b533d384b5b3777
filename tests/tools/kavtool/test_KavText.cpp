/*
 * Checks the scenario text format against the binary .kav in both directions, and the errors given
 * for bad input. Round trips start from the fixture's canonical text or the demo scenario and
 * compare the text, and for the fixture also the bytes. The refusal tests run tables of faulty
 * inputs and look for a fragment of the message, so wording around the fragment may change freely.
 */
#include "tests/platform/TempDirectory.h"
#include "tests/tools/kavtool/KavFixtures.h"

#include <fstream>

using namespace kavtool;

namespace {

// Text -> scenario -> .kav -> scenario -> text.
std::string ThroughKav(const Scenario& scenario, ByteVector* kavOut = nullptr) {
    const ByteVector kav = WriteKav(scenario);
    Scenario back;
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string can't do.
    EXPECT_TRUE(ReadKav(kav, back, error)) << error;
    // Carried over by hand so that both texts name the same map file.
    back.textureMapFile = scenario.textureMapFile;
    if (kavOut)
        *kavOut = kav;
    return TextOf(back);
}

} // namespace

TEST(KavText, TheCanonicalTextComesBackUnchangedThroughTheKav) {
    const Scenario scenario = SmallScenario();
    EXPECT_EQ(TextOf(scenario), kSmallScenarioText);
    ByteVector kav;
    EXPECT_EQ(ThroughKav(scenario, &kav), kSmallScenarioText);
    // And the file itself is rewritten byte for byte.
    Scenario back;
    std::string error;
    ASSERT_TRUE(ReadKav(kav, back, error)) << error;
    EXPECT_EQ(WriteKav(back), kav);
}

TEST(KavText, TheDemoScenarioRoundTrips) {
    std::ifstream file("game/Scenarios/Vorlanx.txt"); // data/ as the build lays it out
    ASSERT_TRUE(file);
    Scenario scenario;
    std::string error;
    // Parsing comes first because the two loads work on the scenario it fills. The paths are
    // relative, so the test must run from the folder that holds game/.
    ASSERT_TRUE(ParseScenarioText(file, scenario, error)) << error;
    ASSERT_TRUE(LoadTextureMap(scenario, "game", error)) << error;
    ASSERT_TRUE(LoadScript(scenario, "game/Scenarios", error)) << error;
    EXPECT_TRUE(HasScript(scenario));
    // Compares printed text with printed text, so comments and spacing in the source file don't
    // matter.
    EXPECT_EQ(ThroughKav(scenario), TextOf(scenario));
}

TEST(KavText, InstancesTakeTheirTemplatesValuesUnlessTheyGiveTheirOwn) {
    const Scenario scenario = SmallScenario();
    const Layout& layout = *FindClassLayout("Scenery");
    const ByteVector& rock = scenario.layers[0].instances[0].record.bytes;
    const ByteVector& foliage = scenario.layers[0].instances[1].record.bytes;
    // Find gives the field's index and GetOffset turns it into a byte offset. The offset from the
    // Scenery layout is also used on the Foliage record below, so radius must lie at the same
    // place in both.
    const int radius = layout.GetOffset(std::size_t(layout.Find("radius")));
    const int heading = layout.GetOffset(std::size_t(layout.Find("heading")));
    EXPECT_EQ(GetF32(rock, radius), 40.0f);
    EXPECT_EQ(GetF32(rock, heading), 0.785f);
    // Another class than the template's starts from zero.
    EXPECT_EQ(GetF32(foliage, radius), 0.0f);
    EXPECT_EQ(scenario.layers[0].instances[1].record.className, "Foliage");
}

TEST(KavText, CommentsAndBlankLinesAreSkipped) {
    std::string text = kSmallScenarioText;
    text.insert(0, "# a scenario\n\n   \n");
    text.replace(text.find("victory 1"), 9, "victory 1   # the code");
    EXPECT_EQ(TextOf(ParseText(text)), kSmallScenarioText);
}

TEST(KavText, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"scenario \"A\" \"B\"\n", "line 1: scenario takes 1 value, not 2"},
        {"flavour 3\n", "line 1: \"flavour\" is not a statement"},
        {"scenario \"open\n", "line 1: a quoted text is not closed"},
        {"\nvictory -1\n", "line 2: \"-1\" is not an unsigned 32-bit integer for victory"},
        {"script_start 3000000000\n", "line 1: \"3000000000\" is not a 32-bit integer"},
        {"terrain \"t.ter\" 4 6\n", "line 1: the terrain must be square"},
        {"template \"R\" Teapot\nend\n", "line 1: the class \"Teapot\" is not one the tool knows"},
        {"template \"R\" Scenery\n  radius big\nend\n",
         "line 2: \"big\" is not a number for radius"},
        {"template \"R\" Scenery\n  scale 1 1\nend\n", "line 2: scale takes 3 values, not 2"},
        {"template \"R\" Scenery\n  colour 1\nend\n", "line 2: \"colour\" is not a field"},
        {"template \"R\" Scenery\n  id 1\n  id 2\nend\n", "line 3: id is given twice"},
        {"template \"R\" Scenery\n  rsrc_name \"a-name-far-longer-than-the-field-holds\"\nend\n",
         "line 2: \"a-name-far-longer-than-the-field-holds\" is longer than the 31 characters"},
        {"template \"R\" Scenery\n  id 1\n", "the block opened at line 1 has no end"},
        {"template \"R\" Scenery\nend\ntemplate \"R\" Scenery\nend\n",
         "line 3: the template \"R\" is defined twice"},
        {"template \"R\" Scenery\nend\ninstance \"R\"\nend\n",
         "line 3: an instance comes before the first layer"},
        {"layer \"Main\"\ninstance \"Nothing\"\nend\n",
         "line 2: the template \"Nothing\" is not defined above"},
        {"environment\n  end 3\n", "line 2: end takes 0 values, not 1"},
        {"scenario \"A\"\n", "the scenario names no terrain"},
        {"template \"R\" Scenery\nend\nlayer \"L\"\ninstance \"R\"\nend\n",
         "line 5: the instance at line 4 has no id of 1 or more"},
        {"template \"R\" Scenery\nend\nlayer \"L\"\ninstance \"R\"\n  id 2\nend\n"
         "instance \"R\"\n  id 2\nend\n",
         "line 9: the instance at line 7 has the id 2 of the instance at line 4"},
    };
    // A faulty line stops the parse before the terrain line is missed.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(ParseScenarioText(in, scenario, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\ngot: " << error;
    }
}

TEST(KavText, TheTextureMapMustFitTheTerrainAndTheRecords) {
    const TempDirectory temp;
    const std::string& folder = temp.Path();
    Scenario scenario = SmallScenario();
    scenario.textureMapFile = "kavtool_small.tmap";
    std::string error;
    struct Case {
        ByteVector map;
        const char* error;
    };
    // The terrain needs 4 bytes and there is one texture record, so 3 bytes are too few and the
    // value 2 is out of range, while 0 and 1 both pass. The valid map stays last because the check
    // after the loop expects its bytes.
    const Case cases[] = {
        {{1, 1, 1}, "has 3 bytes; the terrain needs 4"},
        {{1, 2, 0, 1}, "names texture record 2 of 1"},
        {{1, 0, 1, 1}, ""},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadTextureMap opens the file.
        std::ofstream(folder + "/kavtool_small.tmap", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.map.data()), std::streamsize(c.map.size()));
        error.clear();
        // An empty expected error marks the row that must load. For it the search below finds the
        // empty text at position 0 and passes whatever the message.
        EXPECT_EQ(LoadTextureMap(scenario, folder, error), *c.error == '\0') << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(scenario.textureMap, (ByteVector{1, 0, 1, 1}));
    scenario.textureMapFile = "missing.tmap";
    EXPECT_FALSE(LoadTextureMap(scenario, folder, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}
