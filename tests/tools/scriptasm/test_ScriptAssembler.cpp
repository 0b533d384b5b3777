/*
 * Checks the script assembler from text to bytes and back. Assemble turns source text into a
 * Program and WriteSection turns that into bytes, which are then read either by the game's own
 * ScenarioScript or by ReadSection. Disassemble closes the circle by giving text that must
 * assemble to the same bytes again. Faulty sources are checked by the message they produce,
 * including its line number.
 */
#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "tools/scriptasm/ScriptNames.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>

using namespace scriptasm;
using namespace script_item;

namespace {

// The tests rely on the positions in this text, so an added item, local or rule shifts the numbers
// they expect. Rules count through all groups: Start is 0, Timer 1 and Death 2. In Death the bare
// target 6 is just past its six items, 0 to 5. A Pop follows each store because storing leaves the
// value on the stack.
const char* const kSample = R"(# waves on a timer
variable int wave
variable float pause
variable string title

group Level
  rule Start
    PushInt 3000
    Action StartTimer   # the first wave
    Pop
    PushString "Hold the \"ridge\"\n"
    Action 40
    Pop
  end
  rule Timer
    local int timer
    local float spare
    PushVariable wave
    PushInt 1
    Add
    StoreVariable wave
    Pop
  again:
    PushVariable wave
    PushInt 3
    Less
    JumpIfFalse done
    PushFloat 2.5
    StoreLocal spare
    Pop
    Jump again
  done:
  end
end

group Hive
  rule Death
    local int id
    local int player
    PushLocal player
    PushInt 2
    Equal
    JumpIfFalse 6
    PushInt 1
    Action WinGame
  end
end
)";

// A failed assembly is reported with its message but does not stop the test, which gets the
// program as far as it came.
Program AssembleText(const std::string& text) {
    std::istringstream in(text);
    Program program;
    std::string error;
    EXPECT_TRUE(Assemble(in, program, error)) << error;
    return program;
}

TEST(ScriptAssemblerTest, AssemblesNamesIntoTheSectionTheGameReads) {
    const Program program = AssembleText(kSample);
    // Groups are numbered from 0 in the order of the text, and an unknown name gives -1.
    EXPECT_EQ(program.FindGroup("Hive"), 1);
    EXPECT_EQ(program.FindGroup("Nowhere"), -1);
    const ByteVector bytes = WriteSection(program);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    ScenarioScript script;
    ASSERT_TRUE(script.Read(in, 0));
    ASSERT_EQ(script.GetRules().size(), 3u);
    ASSERT_EQ(script.GetVariables().size(), 3u);
    EXPECT_EQ(script.GetVariables()[1].mType, 2u);
    EXPECT_EQ(script.GetEventKinds(), (std::vector<int32_t>{0, 2, 6}));
    EXPECT_EQ(script.GetLevelTrigger(2), 1);
    const auto& start = script.GetRules()[0].mItems;
    EXPECT_EQ(start[1].mType, kAction);
    // Item 0 is PushInt, so the action is item 1, and its name has become the number 3. The remark
    // after it in the source leaves no item behind.
    EXPECT_EQ(start[1].mInt, 3);
    EXPECT_EQ(start[3].mText, "Hold the \"ridge\"\n");
    const auto& timer = script.GetRules()[1];
    // The local int and float give types 1 and 2, the same numbering in which the float variable
    // above has type 2.
    EXPECT_EQ(timer.mLocalTypes, (std::vector<int32_t>{1, 2}));
    // Only instructions count: five before "again" (0 to 4), then eight (5 to 12). Locals and
    // labels add none, which is why "again" resolves to 5 and "done" to 13.
    ASSERT_EQ(timer.mItems.size(), 13u);
    EXPECT_EQ(timer.mItems[8].mType, kJumpIfFalse);
    EXPECT_EQ(timer.mItems[8].mInt, 13); // "done": past the last item
    EXPECT_EQ(timer.mItems[10].mInt, 1); // StoreLocal spare
    EXPECT_EQ(timer.mItems[12].mInt, 5); // "again"
    // Death pushes "player", its second local, so the name resolves to slot 1.
    EXPECT_EQ(script.GetRules()[2].mItems[0].mInt, 1);
}

TEST(ScriptAssemblerTest, ErrorsNameTheLineAndTheFault) {
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"variable byte x", "line 1: \"byte\" is not a type"},
        {"variable int x\nvariable int x", "line 2: the variable x is declared twice"},
        {"group G\n  rule Sunrise\n  end\nend", "line 2: \"Sunrise\" is not an event kind"},
        {"group G\n  rule 8\n  end\nend", "line 2: \"8\" is not an event kind"},
        {"group G\n  rule Start\n    Push 1\n  end\nend", "line 3: \"Push\" is not an item"},
        {"group G\n  rule Start\n    PushInt x\n  end\nend", "line 3: PushInt takes a 32-bit"},
        {"group G\n  rule Start\n    PushInt 1\n    Action Fly\n  end\nend",
         "line 4: \"Fly\" is not an action"},
        {"group G\n  rule Start\n    PushInt 1\n    Action 48\n  end\nend",
         "line 4: \"48\" is not an action"},
        {"group G\n  rule Start\n    Action Concat\n  end\nend",
         "line 3: Action Concat needs 2 values, the stack holds 0"},
        {"group G\n  rule Start\n    PushInt 1\n    Add\n  end\nend",
         "line 4: Add needs 2 values, the stack holds 1"},
        {"group G\n  rule Start\n    PushLocal 300\n  end\nend", "line 3: the local slot 300"},
        {"group G\n  rule Start\n    PushVariable 0\n  end\nend", "line 3: the variable 0 is"},
        {"group G\n  rule Start\n    StoreVariable count\n  end\nend",
         "line 3: \"count\" is not a variable"},
        {"group G\n  rule Start\n    Jump nowhere\n  end\nend", "line 3: the label nowhere"},
        {"group G\n  rule Start\n    Jump -1\n  end\nend", "line 3: a jump to -1"},
        {"group G\n  rule Start\n  top:\n    PushInt 1\n    Jump top\n  end\nend",
         "line 5: the stack holds 1 values here but 0"},
        {"group G\n  rule Start\n    PushInt 1\n    local int late\n  end\nend",
         "line 4: locals are declared before"},
        {"group G\n  rule Start\n  end", "line 1: the group opened here has no end"},
        {"group G\n  rule Start\n", "line 2: the rule opened here has no end"},
        {"group G\nend\ngroup G\nend", "line 3: the group G is named twice"},
        {"PushInt 1", "line 1: \"PushInt\" is not a statement"},
        {"group G\n  rule Start\n    PushString \"open\n  end\nend", "line 3: a quoted text"},
        {"group G\n  rule Start\n    PushString bare\n  end\nend", "line 3: PushString takes"},
    };
    std::string manyLocals = "group G\n  rule Start\n";
    for (int i = 0; i <= ScenarioScript::kLocals; ++i)
        manyLocals += "    local int x" + std::to_string(i) + "\n";
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        Program program;
        std::string error;
        EXPECT_FALSE(Assemble(in, program, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the expected texts may stop short of the full message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
    }
    std::istringstream in(manyLocals);
    Program program;
    std::string error;
    EXPECT_FALSE(Assemble(in, program, error));
    EXPECT_EQ(error, "line 303: a rule has at most 300 locals");
}

TEST(ScriptAssemblerTest, DisassemblingAndAssemblingAgainGivesTheSameBytes) {
    // Values that are easily lost on the way through text: a NaN with a set payload, -0.1, a large
    // float, control and non-ASCII bytes, the last local slot without a declaration, items given
    // by number and a jump far past the end. Six values are pushed, JumpIfFalse takes one and five
    // Pops the rest, so Jump 0 returns to the start with the empty stack it had there.
    const std::string odd = R"(
variable string s
group g0
  rule Collision
    local int a
    PushFloat bits:7fc00001
    PushFloat -0.1
    PushFloat 3e+38
    PushString "tab\there \x01\xff"
    PushLocal 299
    PushVariable s
    Item 31
    Item 0
    JumpIfFalse 400
    Pop
    Pop
    Pop
    Pop
    Pop
    Jump 0
  end
end
)";
    for (const std::string& text : {std::string(kSample), odd}) {
        const ByteVector bytes = WriteSection(AssembleText(text));
        Program read;
        std::string error;
        std::size_t offset = 0;
        ASSERT_TRUE(ReadSection(bytes, offset, read, error)) << error;
        // The reader moves the offset along, and it must end exactly behind the section with no
        // bytes left over.
        EXPECT_EQ(offset, bytes.size());
        std::ostringstream again;
        Disassemble(read, again);
        // Bytes are compared, not text or values: names and layout may differ in the disassembly,
        // and a NaN would not compare equal to itself.
        EXPECT_EQ(WriteSection(AssembleText(again.str())), bytes) << again.str();
    }
}

TEST(ScriptAssemblerTest, EveryActionHasItsOwnName) {
    for (int32_t action = 0; action < script_action::kCount; ++action) {
        ASSERT_NE(ActionName(action), nullptr);
        // Going from number to name and back fails if two actions share a name, since a name can
        // lead back to only one of them.
        EXPECT_EQ(ActionByName(ActionName(action)), action);
    }
    EXPECT_EQ(ActionName(48), nullptr);
}

} // namespace
