/*
 * Feeds script sections as raw bytes to the loader and checks both what it reads and what it
 * refuses. Sections are built from Script values, and damaged ones by giving bad values, cutting
 * the bytes short or writing counts by hand. A refused section must name its problem in the log
 * and leave no rules or variables behind.
 */
#include "tests/server/ScriptTestSupport.h"

using namespace script_test;
using namespace script_item;

namespace {

using ScriptLoaderTest = ScriptFixture;

TEST_F(ScriptLoaderTest, TheEmptyScriptIsTwelveZeroBytesAndDoesNothing) {
    // An empty section is three 32-bit counts, all of them 0.
    EXPECT_EQ(SectionOf(Script{}), std::string(12, '\0'));
    Load(Script{});
    mScript.Start();
    mScript.Process(10.0f);
    EXPECT_TRUE(mScript.GetRules().empty());
}

TEST_F(ScriptLoaderTest, ReadsVariablesRulesItemsAndOperands) {
    Script script{{1, 2, 3},
                  {{Rule{1, {Int(-4), Float(2.5f), Text("hello"), Item(kAdd), Action(47)}, {2}}},
                   {Rule{7, {Item(kJump, 0)}}}}};
    ASSERT_TRUE(Read(script));
    ASSERT_EQ(mScript.GetRules().size(), 2u);
    // The groups are flattened into one list in their own order, so the second group's rule
    // becomes rule 1.
    EXPECT_EQ(mScript.GetEventKinds(), (std::vector<int32_t>{1, 7}));
    const auto& items = mScript.GetRules()[0].mItems;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].mInt, -4);
    EXPECT_FLOAT_EQ(items[1].mFloat, 2.5f);
    EXPECT_EQ(items[2].mText, "hello");
    EXPECT_EQ(items[4].mInt, 47);
    EXPECT_EQ(mScript.GetRules()[0].mLocalTypes, (std::vector<int32_t>{2}));
    EXPECT_EQ(mScript.GetVariables()[2].mType, 3u);
}

TEST_F(ScriptLoaderTest, RefusesADamagedSectionWithALogLineAndKeepsNothing) {
    Rule fine{0, {Int(1)}};
    // A third value in Script replaces the true rule count, for instance 2 for a single rule. The
    // huge counts come with no data after them, so they must be checked against the bytes left.
    // The huge text keeps the first 32 bytes of a good section and then claims a length of
    // 0x7FFFFFFF.
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"rules short of the count", SectionOf(Script{{}, {{fine}}, 2}), "the groups hold 1 rules"},
        {"rules above the count", SectionOf(Script{{}, {{fine, fine}}, 1}), "more rules than"},
        {"event kind 8", SectionOf(Script{{}, {{Rule{8, {}}}}}), "event kind 8"},
        {"301 local types", SectionOf(Script{{}, {{Rule{0, {}, std::vector<int32_t>(301, 1)}}}}),
         "301 local types"},
        {"variable type 4", SectionOf(Script{{4}, {}}), "unknown type 4"},
        {"local type 0", SectionOf(Script{{}, {{Rule{0, {}, {0}}}}}), "unknown type 0"},
        {"action 48", SectionOf(Script{{}, {{Rule{0, {Action(48)}}}}}), "the action 48"},
        {"action -1", SectionOf(Script{{}, {{Rule{0, {Action(-1)}}}}}), "the action -1"},
        {"negative jump", SectionOf(Script{{}, {{Rule{0, {Item(kJumpIfFalse, -2)}}}}}),
         "a jump to -2"},
        {"huge variable count", Bytes().U32(0x40000000).str(), "more than the file holds"},
        {"huge rule count", Bytes().U32(0).U32(0).U32(1000).str(), "more than the file holds"},
        {"huge text",
         SectionOf(Script{{}, {{Rule{0, {Text("abcd")}}}}}).substr(0, 32) +
             Bytes().U32(0x7FFFFFFF).str(),
         "past the end"},
        {"cut short", SectionOf(Script{{1}, {{fine}}}).substr(0, 36), "the section ends"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        WorldLogCapture log;
        std::istringstream in(c.bytes);
        EXPECT_FALSE(mScript.Read(in, 0)) << c.name;
        EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << log.GetText();
        EXPECT_TRUE(mScript.GetRules().empty()) << c.name;
        EXPECT_TRUE(mScript.GetVariables().empty()) << c.name;
    }
}

TEST_F(ScriptLoaderTest, TheScenarioReaderMakesTheInstalledScript) {
    ScenarioScript::InstallAsReader();
    auto made = MakeScenarioScript();
    EXPECT_NE(dynamic_cast<ScenarioScript*>(made.get()), nullptr);
    // Null brings back the default factory, whose scripts are not of this class, and keeps the
    // installed one from reaching later tests.
    InstallScenarioScriptFactory(nullptr);
    made = MakeScenarioScript();
    EXPECT_EQ(dynamic_cast<ScenarioScript*>(made.get()), nullptr);
}

} // namespace
