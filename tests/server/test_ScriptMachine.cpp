/*
 * Checks the script interpreter from single values up to whole scripts. Truth, arithmetic and
 * comparison are tested on bare values without a machine; after that, short item lists run on the
 * fixture's mScript and leave a result on its stack, and last come scripts whose rules work on
 * variables, locals and event arguments. All cases of one test share that machine, so the looped
 * ones clear it before the next case. Outcomes are read from the stack, from the variables and
 * from the captured log.
 */
#include "tests/server/ScriptTestSupport.h"

#include <climits>

using namespace script_test;
using namespace script_item;

namespace {

// Fills the number and text fields whatever the type is, so a case can carry a payload its type
// must ignore: type 0 with 5 and 5.0f is still false.
ScriptValue Value(uint32_t type, int32_t i, float f, const char* text = "") {
    ScriptValue value;
    value.mType = type;
    value.mInt = i;
    value.mFloat = f;
    value.mText = text;
    return value;
}

// The tolerance is 0.001 and the bound itself is already true: 0.0005 is false with either sign,
// 0.001 is true. Text is judged by being empty or not, so "0" is true.
TEST(ScriptValueTest, TruthFollowsTheTypeAndTheFloatTolerance) {
    struct Case {
        ScriptValue value;
        bool truth;
    } cases[] = {
        {Value(0, 5, 5.0f), false},
        {ScriptValue::Integer(0), false},
        {ScriptValue::Integer(-3), true},
        {ScriptValue::Float(0.0005f), false},
        {ScriptValue::Float(-0.0005f), false},
        {ScriptValue::Float(0.001f), true},
        {ScriptValue::Float(-0.001f), true},
        {ScriptValue::Text(""), false},
        {ScriptValue::Text("0"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.IsTrue(), c.truth) << c.value.mType << " " << c.value.mFloat;
}

// The value an operator leaves, for every pair of operand types.
struct OperatorCase {
    ScriptValue a;
    ScriptValue b;
    uint32_t kind;
    ScriptValue expected;
};

// Two integers stay an integer and division cuts toward zero, so -7 / 2 is -3. Other pairs are
// computed as floats, with text and the empty value counting as 0: "abc" + 2 gives 2.0. INT_MAX +
// 1 and INT_MIN / -1 both have to give INT_MIN, although plain signed C++ arithmetic leaves them
// undefined. An integer divided by integer 0 gives the empty value.
TEST(ScriptValueTest, ArithmeticKeepsIntegersAndOtherwiseTakesFloats) {
    const auto I = ScriptValue::Integer;
    const auto F = ScriptValue::Float;
    const auto T = ScriptValue::Text;
    const OperatorCase cases[] = {
        {I(1), F(2.0f), kAdd, F(3.0f)},
        {I(7), I(2), kDivide, I(3)},
        {I(-7), I(2), kDivide, I(-3)},
        {I(7), I(0), kDivide, ScriptValue{}},
        {I(INT_MIN), I(-1), kDivide, I(INT_MIN)},
        {I(INT_MAX), I(1), kAdd, I(INT_MIN)},
        {I(6), I(7), kMultiply, I(42)},
        {I(1), I(3), kSubtract, I(-2)},
        {F(1.5f), I(2), kMultiply, F(3.0f)},
        {T("abc"), I(2), kAdd, F(2.0f)},
        {T("a"), T("b"), kAdd, F(0.0f)},
        {ScriptValue{}, I(4), kSubtract, F(-4.0f)},
        {F(1.0f), F(4.0f), kDivide, F(0.25f)},
    };
    for (const OperatorCase& c : cases)
        ExpectSameValue(script_ops::Arithmetic(c.kind, c.a, c.b), c.expected, NameOf(c.kind));
    // A float on one side takes the division to the float path, where dividing by 0 gives infinity
    // and not the empty value that 7 / 0 gives.
    EXPECT_TRUE(std::isinf(script_ops::Arithmetic(kDivide, F(1.0f), I(0)).mFloat));
}

// Equality with a float has a tolerance but ordering has none, so 1.0005 is equal to 1 and also
// greater than 1. Two texts are equal by content, yet "b" is not greater than "a". Beside a number
// a text counts as 0, which makes "abc" equal to 0.
TEST(ScriptValueTest, ComparisonsByTypePair) {
    const auto I = ScriptValue::Integer;
    const auto F = ScriptValue::Float;
    const auto T = ScriptValue::Text;
    struct Case {
        ScriptValue a, b;
        uint32_t kind;
        bool result;
    } cases[] = {
        {I(2), I(3), kLess, true},
        {I(3), I(3), kLessOrEqual, true},
        {I(3), I(2), kGreater, true},
        {I(2), I(3), kGreaterOrEqual, false},
        {I(2), I(2), kEqual, true},
        {I(2), I(3), kNotEqual, true},
        {T("abc"), T("abc"), kEqual, true},
        {T("abc"), T("abd"), kEqual, false},
        {T("ab"), T("abc"), kNotEqual, true},
        {T("abc"), I(0), kEqual, true},
        {F(1.0005f), I(1), kEqual, true},
        {F(1.0005f), I(1), kNotEqual, false},
        {F(1.01f), I(1), kNotEqual, true},
        {F(1.0005f), I(1), kGreater, true},
        {T("b"), T("a"), kGreater, false},
        {ScriptValue{}, F(0.0f), kEqual, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script_ops::Compare(c.kind, c.a, c.b), c.result)
            << NameOf(c.kind) << " " << c.a.mType << "/" << c.b.mType;
}

using ScriptMachineTest = ScriptFixture;

// Jump targets are item positions counted from 0, not distances: in "jump skips" item 1 goes to
// item 3, leaving 1 + 3. A conditional jump takes its condition off the stack, so the taken case
// adds 5 and 7. Stores leave their value behind, hence the kPop after them. A peek keeps the index
// under the value: index 1 plus base 2 reads slot 3, and 1 + 7 is 8.
TEST_F(ScriptMachineTest, ItemsComputeWhatTheyLeaveOnTheStack) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> items;
        ScriptValue expected;
    } cases[] = {
        {"float sum", {Int(1), Float(2.0f), Item(kAdd)}, ScriptValue::Float(3.0f)},
        {"text", {Text("hi")}, ScriptValue::Text("hi")},
        {"not", {Int(0), Item(kNot)}, ScriptValue::Integer(1)},
        {"and", {Int(1), Float(0.0f), Item(kAnd)}, ScriptValue::Integer(0)},
        {"or", {Int(0), Text("x"), Item(kOr)}, ScriptValue::Integer(1)},
        {"store and push local",
         {Int(9), Item(kStoreLocal, 4), Item(kPop), Item(kPushLocal, 4)},
         ScriptValue::Integer(9)},
        {"indexed local",
         {Int(2), Int(5), Item(kStoreLocalIndexed, 10), Item(kPop), Int(2),
          Item(kPushLocalIndexed, 10)},
         ScriptValue::Integer(5)},
        {"peek keeps the index",
         {Int(7), Item(kStoreLocal, 3), Item(kPop), Int(1), Item(kPeekLocalIndexed, 2), Item(kAdd)},
         ScriptValue::Integer(8)},
        {"jump skips",
         {Int(1), Item(kJump, 3), Int(2), Int(3), Item(kAdd)},
         ScriptValue::Integer(4)},
        {"jump if false taken",
         {Int(5), Int(0), Item(kJumpIfFalse, 4), Int(6), Int(7), Item(kAdd)},
         ScriptValue::Integer(12)},
        {"jump if false not taken",
         {Int(5), Int(1), Item(kJumpIfFalse, 4), Int(6), Item(kAdd)},
         ScriptValue::Integer(11)},
        {"unknown kinds do nothing", {Int(3), Item(0), Item(31)}, ScriptValue::Integer(3)},
    };
    for (const Case& c : cases) {
        // Locals and stack entries of one case must not become the operands of the next.
        mScript.Clear();
        ExpectSameValue(Evaluate(c.items), c.expected, c.name);
    }
}

// The start rule stores 40 at index 2 + 0, then peeks at 1 + 1, the same variable, and copies it
// to variable 0. The second rule reads it again at 1 + 1, adds 2 and puts 42 in variable 1, which
// works only if variables outlive the rule that set them.
TEST_F(ScriptMachineTest, VariablesAreReachedByIndexAndKeepTheirValuesAcrossRules) {
    Script script{{1, 1, 1},
                  {{Rule{0,
                         {Int(2), Int(40), Item(kStoreVariableIndexed, 0), Item(kPop), Int(1),
                          Item(kPeekVariableIndexed, 1), Item(kStoreVariable, 0)}},
                    Rule{2,
                         {Int(1), Item(kPushVariableIndexed, 1), Int(2), Item(kAdd),
                          Item(kStoreVariable, 1)}}}}};
    Load(script);
    mScript.Start();
    EXPECT_EQ(mScript.GetVariables()[2].mInt, 40);
    EXPECT_EQ(mScript.GetVariables()[0].mInt, 40);
    mScript.RunRule({1, {0, 0}, 1});
    EXPECT_EQ(mScript.GetVariables()[1].mInt, 42);
    // The start rule ends with its index and stored value still on the stack, so a depth of 0
    // shows that leftovers do not reach a later rule.
    EXPECT_EQ(mScript.GetStackDepth(), 0u);
}

// The script has a single variable, so index 1 is already out of range. The endless loop jumps to
// itself and is ended by the limit on items per event.
TEST_F(ScriptMachineTest, ARuleGoingWrongStopsWithOneLogLineAndTheNextRuleRuns) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> items;
        const char* log;
    } cases[] = {
        {"underflow", {Item(kAdd)}, "the value stack is empty"},
        {"pop of nothing", {Item(kPop)}, "the value stack is empty"},
        {"local past the end", {Item(kPushLocal, 300)}, "local slot out of range"},
        {"indexed local below 0", {Int(-1), Item(kPushLocalIndexed, 0)}, "local slot out of range"},
        {"variable past the end", {Int(1), Item(kStoreVariable, 1)}, "variable out of range"},
        {"action short of arguments", {Action(30)}, "too few arguments"},
        {"endless loop", {Item(kJump, 0)}, "more items than one event may run"},
    };
    for (const Case& c : cases) {
        WorldLogCapture log;
        std::vector<ScriptValue> items = c.items;
        // A sentinel behind the faulty items: if the rule went on after its error, variable 0
        // would become 99.
        items.push_back(Int(99));
        items.push_back(Item(kStoreVariable, 0));
        Script script{{1}, {{Rule{0, items}, Rule{0, {Int(5), Item(kStoreVariable, 0)}}}}};
        mScript.Clear();
        Load(script);
        // The later start rule replaces the earlier one at the level: run both by hand.
        mScript.RunRule({0, {0, 0}, 0});
        EXPECT_NE(mScript.GetVariables()[0].mInt, 99) << c.name;
        EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << log.GetText();
        // Exactly one record, so a stopped rule may not report again for the items it leaves out.
        EXPECT_EQ(log.GetRecords().size(), 1u) << c.name;
        // The failed rule must leave the machine usable: the second one still stores its 5.
        mScript.RunRule({1, {0, 0}, 0});
        EXPECT_EQ(mScript.GetVariables()[0].mInt, 5) << c.name;
        EXPECT_EQ(mScript.GetStackDepth(), 0u);
    }
}

// The rule's last list declares its locals. The arguments 17 and 3 land in locals 0 and 1, while
// local 2 gets no argument and is expected to reach variable 2 as a Float.
TEST_F(ScriptMachineTest, LocalsTakeTheirDeclaredTypesAndTheEventsArguments) {
    Script script{{1, 1, 2},
                  {{Rule{5,
                         {Item(kPushLocal, 0), Item(kStoreVariable, 0), Item(kPushLocal, 1),
                          Item(kStoreVariable, 1), Item(kPushLocal, 2), Item(kStoreVariable, 2)},
                         {1, 1, 2}}}}};
    Load(script);
    mScript.RunRule({0, {17, 3}, 2});
    EXPECT_EQ(mScript.GetVariables()[0].mInt, 17);
    EXPECT_EQ(mScript.GetVariables()[1].mInt, 3);
    EXPECT_EQ(mScript.GetVariables()[2].mType, uint32_t(ScriptType::Float));
}

} // namespace
