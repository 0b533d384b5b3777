/*
 * Checks that a scenario which names a script file gets the script built in and its group names
 * turned into numbers. Each test writes small.qsc to a temporary folder, parses a text naming it
 * and passes both to LoadScript. The good case goes on through WriteKav and ReadKav, while the bad
 * ones end at the error text.
 */
#include "tests/platform/TempDirectory.h"
#include "tests/tools/kavtool/KavFixtures.h"
#include "tools/kavtool/KavFields.h"

using namespace kavtool;

namespace {

const char* const kScript = R"(variable int count
group Level
  rule Start
    PushInt 1
    Pop
  end
end
group Rocks
  rule Death
    PushInt 2
    Pop
  end
end
)";

// The small scenario naming a script beside it, its level group and the rock's group by name.
std::string TextNaming(const std::string& level, const std::string& rockGroup) {
    std::string text = kSmallScenarioText;
    text.replace(text.find("script_start -1"), 15,
                 "script \"small.qsc\"\nscript_start \"" + level + "\"");
    // The search runs on into the collision line to find the right "script -1", but only the first
    // 11 characters are replaced.
    text.replace(text.find("  script -1\n  collision 0xa"), 11, "  script \"" + rockGroup + "\"");
    return text;
}

int32_t RockGroup(const Scenario& scenario) {
    const Layout& layout = *FindClassLayout("Scenery");
    return int32_t(GetU32(scenario.templates[0].record.bytes,
                          layout.GetOffset(std::size_t(layout.Find("script")))));
}

TEST(KavScript, TheScriptIsEmbeddedAndGroupsAreNamed) {
    TempDirectory folder;
    folder.MakeFile("small.qsc", kScript);
    Scenario scenario = ParseText(TextNaming("Level", "Rocks"));
    scenario.textureMap = SmallScenario().textureMap;
    std::string error;
    ASSERT_TRUE(LoadScript(scenario, folder.Path(), error)) << error;
    // Groups are numbered from 0 in the script's order: Level is 0, Rocks 1.
    EXPECT_EQ(scenario.scriptStart, 0);
    EXPECT_EQ(RockGroup(scenario), 1);
    ASSERT_TRUE(HasScript(scenario));
    // The file holds the section the game reads, and comes back whole.
    const ByteVector kav = WriteKav(scenario);
    Scenario back;
    ASSERT_TRUE(ReadKav(kav, back, error)) << error;
    EXPECT_EQ(back.script, scenario.script);
    EXPECT_EQ(WriteKav(back), kav);
    EXPECT_NE(TextOf(back).find("script \"Small.qsc\""), std::string::npos);
}

TEST(KavScript, UnknownGroupsAndBadScriptsAreRefusedWithTheirLines) {
    TempDirectory folder;
    folder.MakeFile("small.qsc", kScript);
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {TextNaming("Nowhere", "Rocks"), "the script has no group \"Nowhere\""},
        {TextNaming("Level", "Stones"), "line 25: the script has no group \"Stones\""},
    };
    for (const Case& c : cases) {
        Scenario scenario = ParseText(c.text);
        std::string error;
        EXPECT_FALSE(LoadScript(scenario, folder.Path(), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    folder.MakeFile("small.qsc", "group Level\n  rule Start\n    Add\n  end\nend\n");
    Scenario scenario = ParseText(TextNaming("Level", "Rocks"));
    std::string error;
    EXPECT_FALSE(LoadScript(scenario, folder.Path(), error));
    EXPECT_NE(error.find("small.qsc: line 3: Add needs 2 values"), std::string::npos) << error;
}

} // namespace
