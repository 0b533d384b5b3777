// The script text into a program: statements, items with their operands by name, labels, and
// the checks that keep a program within what the game runs.

#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "tools/scriptasm/ScriptNames.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <istream>
#include <map>
#include <optional>

namespace scriptasm {
namespace {

using namespace script_item;

// Turns script text into a Program, one line at a time, and stops at the first error. Assemble
// splits a line into tokens and hands them to an Assembler, which reads them as a top-level, group
// or rule statement depending on what is open. Items are checked and stored as they come, while
// jumps to labels wait until the rule's end, when the labels are known. Closing a rule fills in
// those jumps and then follows its paths to check the stack depth. The assembler's current line
// travels along so that an error can name the line at fault.
struct Token {
    std::string text;
    // Keeps a quoted text apart from a bare word with the same letters: a quoted 5 is refused as
    // an integer operand, and a quoted item name is not an item.
    bool quoted = false;
};

// Gives 0 to 15, or -1 for anything else, which SplitLine uses to test for a digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Words and "quoted texts" (with \" \\ \n \t and \xHH); '#' outside quotes ends the line.
bool SplitLine(const std::string& line, std::vector<Token>& out, std::string& error) {
    out.clear();
    // The header has no step, so each branch must move i forward itself or the loop would not end.
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        Token token;
        // A bare word runs to the next blank or '#'. A quote inside it is an ordinary character,
        // so ab"c" is one word with its quotes kept.
        if (c != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#')
                token.text += line[i++];
            out.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        // Starts after the opening quote and leaves on the closing one. Blanks and '#' in between
        // belong to the text.
        for (++i;; ++i) {
            if (i >= line.size()) {
                error = "a quoted text is not closed";
                return false;
            }
            if (line[i] == '"')
                break;
            if (line[i] != '\\') {
                token.text += line[i];
                continue;
            }
            if (++i >= line.size()) {
                error = "a quoted text ends in a backslash";
                return false;
            }
            const char e = line[i];
            if (e == 'n')
                token.text += '\n';
            else if (e == 't')
                token.text += '\t';
            else if (e == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 &&
                     HexDigit(line[i + 2]) >= 0) {
                // Two digits make one byte: \x41 is 4 * 16 + 1 = 65, the letter A. With fewer than
                // two hex digits the escape ends in the unknown escape error.
                token.text += char(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
                i += 2;
            } else if (e == '"' || e == '\\')
                token.text += e;
            else {
                error = std::string("unknown escape \\") + e;
                return false;
            }
        }
        // Steps over the closing quote. The token is stored even if its text is empty, and another
        // may follow without a blank.
        ++i;
        out.push_back(std::move(token));
    }
    return true;
}

// Accepts a text only if all of it is a number that fits 32 signed bits. Base 0 lets the prefix
// choose: 0x10 is 16 and 010 is octal 8. 0xFFFFFFFF is refused, as it exceeds INT32_MAX.
std::optional<std::int32_t> ParseInt(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<float> ParseFloat(const std::string& text) {
    // The bits: form gives the exact bit pattern in hex, so bits:3F800000 is 1.0. It can carry
    // values that decimal text does not pin down, such as a particular NaN. The size test refuses
    // the prefix with nothing after it.
    if (text.rfind("bits:", 0) == 0) {
        errno = 0;
        char* end = nullptr;
        const unsigned long bits = std::strtoul(text.c_str() + 5, &end, 16);
        if (errno != 0 || *end != '\0' || text.size() == 5 || bits > 0xFFFFFFFFul)
            return std::nullopt;
        return std::bit_cast<float>(std::uint32_t(bits));
    }
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // A value too large for a float sets errno and is refused instead of becoming infinity, as is
    // a text with anything left over after the number.
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

// What the word after an item refers to, and so how Item reads it and which field of the
// ScriptValue it fills. None means that the item stands alone.
enum class Target { None, Local, Variable, Label, Action, Integer, Float, Text };

// A kind not listed here takes no operand, so a new kind with an operand must be added here as
// well as in EffectOf.
Target TargetOf(std::uint32_t kind) {
    switch (kind) {
    case kPushInt:
        return Target::Integer;
    case kPushFloat:
        return Target::Float;
    case kPushString:
        return Target::Text;
    case kPushLocal:
    case kPushLocalIndexed:
    case kPeekLocalIndexed:
    case kStoreLocal:
    case kStoreLocalIndexed:
        return Target::Local;
    case kPushVariable:
    case kPushVariableIndexed:
    case kPeekVariableIndexed:
    case kStoreVariable:
    case kStoreVariableIndexed:
        return Target::Variable;
    case kJump:
    case kJumpIfFalse:
        return Target::Label;
    case kAction:
        return Target::Action;
    default:
        return Target::None;
    }
}

// How many values an item needs on the stack and how it changes the depth.
struct StackEffect {
    // The two are separate because an item may need values without changing the depth: kNot needs
    // one and leaves one.
    int needs = 0;
    int change = 0;
};

StackEffect EffectOf(const ScriptValue& item) {
    switch (item.mType) {
    case kPushInt:
    case kPushFloat:
    case kPushString:
    case kPushLocal:
    case kPushVariable:
        return {0, 1};
    case kPushLocalIndexed:
    // The stores in this group leave the depth unchanged, so a value remains on the stack
    // afterwards and takes a kPop to remove.
    case kPushVariableIndexed:
    case kStoreLocal:
    case kStoreVariable:
    case kNot:
        return {1, 0};
    case kPeekLocalIndexed:
    case kPeekVariableIndexed:
        // Unlike the indexed push, which ends at the depth it started from, the peek ends one
        // value higher.
        return {1, 1};
    case kPop:
    case kJumpIfFalse:
        return {1, -1};
    case kAction: {
        // An action with two arguments and a result needs 2 and changes the depth by -1; without a
        // result the change is -2. The count must not be negative, which Item checks for actions
        // given by number.
        const int count = script_action::ArgumentCount(item.mInt);
        return {count, (script_action::HasResult(item.mInt) ? 1 : 0) - count};
    }
    case kAdd:
    case kSubtract:
    case kMultiply:
    case kDivide:
    case kStoreLocalIndexed:
    case kStoreVariableIndexed:
    case kAnd:
    case kOr:
    case kEqual:
    case kNotEqual:
    case kLess:
    case kGreater:
    case kLessOrEqual:
    case kGreaterOrEqual:
        return {2, -1};
    default:
        // Covers kJump, which leaves the stack alone, and raw kinds without a name, whose effect
        // is taken as none.
        return {0, 0};
    }
}

// The assembler's state between lines.
class Assembler {
public:
    // Keeps a reference to the program and later pointers into it, so the program must outlive the
    // assembler.
    explicit Assembler(Program& out) : mOut(out) {}

    // Expects at least one token and an empty error, since some branches tell from the error
    // whether a word count has already failed. An open rule is tested before an open group because
    // a rule lies inside one.
    bool Line(const std::vector<Token>& t, std::string& error) {
        const std::string& word = t[0].text;
        if (mRule)
            return RuleLine(t, error);
        if (mGroup) {
            if (word == "end" && Count(t, 1, error)) {
                mGroup = nullptr;
                return true;
            }
            if (word == "rule" && Count(t, 2, error))
                return OpenRule(t[1].text, error);
            return Fail(error, "\"" + word + "\" is not a statement inside a group");
        }
        if (word == "variable" && Count(t, 3, error))
            return Variable(t[1].text, t[2].text, error);
        if (word == "group" && Count(t, 2, error)) {
            if (mOut.FindGroup(t[1].text) >= 0)
                return Fail(error, "the group " + t[1].text + " is named twice");
            mOut.groups.push_back({t[1].text, {}});
            // The pointer stays good because no group can be added while this one is open, so the
            // vector does not grow under it.
            mGroup = &mOut.groups.back();
            mGroupLine = mLine;
            return true;
        }
        // A known word with the wrong number of words has already left its message in error, which
        // is kept.
        return error.empty() ? Fail(error, "\"" + word + "\" is not a statement") : false;
    }

    bool Finish(std::string& error) {
        if (mRule || mGroup) {
            // The rule is named first, being the inner of the two. This message carries its own
            // line prefix, as Assemble returns it unchanged.
            error = "line " + std::to_string(mRule ? mRuleLine : mGroupLine) + ": the " +
                    (mRule ? "rule" : "group") + " opened here has no end";
            return false;
        }
        return true;
    }

    // Must be called before Line, which stores the number with items, jumps and openings.
    void SetLine(int line) { mLine = line; }

private:
    // Returns false in all cases, so a caller can set the message and leave in one statement.
    bool Fail(std::string& error, const std::string& message) {
        error = message;
        return false;
    }
    // The count includes the statement word itself, so the message gives one less: a count of 3
    // reads as 2 words after it.
    bool Count(const std::vector<Token>& t, std::size_t count, std::string& error) {
        if (t.size() == count)
            return true;
        error = t[0].text + " takes " + std::to_string(count - 1) + " word" +
                (count == 2 ? "" : "s") + " after it";
        return false;
    }
    // A name may not read as an integer, because operands accept slot numbers in the same place,
    // nor contain a colon, which marks a label. An empty name can come from a pair of quotes.
    bool Name(const std::string& name, std::string& error) {
        if (name.empty() || ParseInt(name) || name.find(':') != std::string::npos)
            return Fail(error, "\"" + name + "\" cannot be a name");
        return true;
    }

    bool Variable(const std::string& type, const std::string& name, std::string& error) {
        const std::int32_t code = TypeByName(type);
        if (code < 0)
            return Fail(error, "\"" + type + "\" is not a type (int, float or string)");
        if (!Name(name, error))
            return false;
        if (mVariables.count(name))
            return Fail(error, "the variable " + name + " is declared twice");
        // The index is the size before the type is added, so the first variable gets 0. The map,
        // the types and the names must grow together, as this index serves both lists.
        mVariables[name] = std::int32_t(mOut.variableTypes.size());
        mOut.variableTypes.push_back(code);
        mOut.variableNames.push_back(name);
        return true;
    }

    bool OpenRule(const std::string& kind, std::string& error) {
        std::int32_t code = EventKindByName(kind);
        if (code < 0) {
            const auto number = ParseInt(kind);
            // A number is tried when the name is unknown, and it must lie below kKinds; anything
            // else becomes -1 and is refused below.
            code = number && *number >= 0 && *number < script_event::kKinds ? *number : -1;
        }
        if (code < 0)
            return Fail(error, "\"" + kind + "\" is not an event kind (Start .. Built or 0..7)");
        mGroup->rules.push_back(Rule{});
        // Stays valid until the rule closes, since another rule cannot be opened before that.
        mRule = &mGroup->rules.back();
        mRule->kind = code;
        mRuleLine = mLine;
        // Labels, jumps and item lines belong to one rule. Clearing them here lets two rules use
        // the same label without meeting each other's.
        mLabels.clear();
        mJumps.clear();
        mItemLines.clear();
        return true;
    }

    bool RuleLine(const std::vector<Token>& t, std::string& error) {
        const std::string& word = t[0].text;
        if (word == "end" && Count(t, 1, error))
            return CloseRule(error);
        if (word == "local" && Count(t, 3, error))
            return Local(t[1].text, t[2].text, error);
        // A bare word ending in a colon places a label. A lone colon is too short and goes on to
        // be refused as an item.
        if (t.size() == 1 && !t[0].quoted && word.size() > 1 && word.back() == ':') {
            const std::string label = word.substr(0, word.size() - 1);
            if (!Name(label, error))
                return false;
            // A label stands for the index of the next item. Placed after the last one it equals
            // the item count, and a jump there ends the rule.
            if (!mLabels.emplace(label, std::int32_t(mRule->items.size())).second)
                return Fail(error, "the label " + label + " is placed twice");
            return true;
        }
        // Keeps the message of an end or local with the wrong number of words, which Item would
        // otherwise replace.
        if (!error.empty())
            return false;
        return Item(t, error);
    }

    bool Local(const std::string& type, const std::string& name, std::string& error) {
        const std::int32_t code = TypeByName(type);
        if (!mRule->items.empty())
            return Fail(error, "locals are declared before the rule's items");
        if (code < 0)
            return Fail(error, "\"" + type + "\" is not a type (int, float or string)");
        if (!Name(name, error))
            return false;
        for (const std::string& known : mRule->localNames)
            if (known == name)
                return Fail(error, "the local " + name + " is declared twice");
        // Tested before adding, so a rule can fill all kLocals slots but not go past them. A
        // local's slot is its position in the list.
        if (mRule->localTypes.size() >= std::size_t(ScenarioScript::kLocals))
            return Fail(error, "a rule has at most " + std::to_string(ScenarioScript::kLocals) +
                                   " locals");
        mRule->localTypes.push_back(code);
        mRule->localNames.push_back(name);
        return true;
    }

    bool Item(const std::vector<Token>& t, std::string& error) {
        ScriptValue item;
        const std::string& word = t[0].text;
        // A quoted word is refused as an item even if its text matches an item's name.
        std::int32_t kind = t[0].quoted ? -1 : ItemKindByName(word);
        if (word == "Item" && t.size() == 2) {
            // A raw item kind without operand, as the disassembler writes kinds it has no name
            // for.
            const auto raw = ParseInt(t[1].text);
            if (!raw || *raw < 0 || (*raw >= 1 && *raw <= std::int32_t(kLastKind)))
                return Fail(error, "Item takes a kind outside 1..30");
            // Such a kind is kept as it stands, without an operand, and CheckStack treats it as
            // leaving the stack alone.
            item.mType = std::uint32_t(*raw);
            return Keep(item, error);
        }
        if (kind < 0)
            return Fail(error, "\"" + word + "\" is not an item");
        item.mType = std::uint32_t(kind);
        const Target target = TargetOf(item.mType);
        if (target == Target::None)
            return Count(t, 1, error) && Keep(item, error);
        if (!Count(t, 2, error))
            return false;
        const Token& operand = t[1];
        switch (target) {
        case Target::Integer: {
            const auto value = operand.quoted ? std::nullopt : ParseInt(operand.text);
            if (!value)
                return Fail(error, word + " takes a 32-bit integer, not " + operand.text);
            item.mInt = *value;
            break;
        }
        case Target::Float: {
            const auto value = operand.quoted ? std::nullopt : ParseFloat(operand.text);
            if (!value)
                return Fail(error, word + " takes a number, not " + operand.text);
            item.mFloat = *value;
            break;
        }
        case Target::Text:
            if (!operand.quoted)
                return Fail(error, word + " takes a quoted text");
            item.mText = operand.text;
            break;
        case Target::Local:
            if (!LocalIndex(operand.text, item.mInt, error))
                return false;
            break;
        case Target::Variable:
            if (!VariableIndex(operand.text, item.mInt, error))
                return false;
            break;
        case Target::Action: {
            std::int32_t action = ActionByName(operand.text);
            if (action < 0) {
                const auto number = ParseInt(operand.text);
                // An action may be given by number as long as ArgumentCount knows it, that is,
                // returns 0 or more.
                action = number && script_action::ArgumentCount(*number) >= 0 ? *number : -1;
            }
            if (action < 0)
                return Fail(error, "\"" + operand.text + "\" is not an action (a name or 0..47)");
            item.mInt = action;
            break;
        }
        case Target::Label: {
            const auto number = ParseInt(operand.text);
            if (number && *number < 0)
                return Fail(error, "a jump to " + operand.text);
            // A number is used directly as an item index and may lie past the end, where the rule
            // stops. A label may be placed further down, so its jump is noted under the index this
            // item is about to get and filled in by CloseRule.
            if (number)
                item.mInt = *number;
            else
                mJumps.push_back({mRule->items.size(), operand.text, mLine});
            break;
        }
        case Target::None:
            break;
        }
        return Keep(item, error);
    }

    // The item and its source line are added together, so the same index finds both when
    // CheckStack reports an error.
    bool Keep(const ScriptValue& item, std::string&) {
        mRule->items.push_back(item);
        mItemLines.push_back(mLine);
        return true;
    }

    bool LocalIndex(const std::string& text, std::int32_t& index, std::string& error) {
        // Names are tried before numbers; the two cannot clash, because Name refuses anything that
        // reads as an integer.
        for (std::size_t i = 0; i < mRule->localNames.size(); ++i)
            if (mRule->localNames[i] == text) {
                index = std::int32_t(i);
                return true;
            }
        const auto number = ParseInt(text);
        if (!number)
            return Fail(error, "\"" + text + "\" is not a local of this rule");
        // A number is checked against the slots a rule may have, not the locals declared, so a
        // slot without a name can still be used.
        if (*number < 0 || *number >= ScenarioScript::kLocals)
            return Fail(error, "the local slot " + text + " is outside 0.." +
                                   std::to_string(ScenarioScript::kLocals - 1));
        index = *number;
        return true;
    }

    bool VariableIndex(const std::string& text, std::int32_t& index, std::string& error) {
        if (auto found = mVariables.find(text); found != mVariables.end()) {
            index = found->second;
            return true;
        }
        const auto number = ParseInt(text);
        if (!number)
            return Fail(error, "\"" + text + "\" is not a variable declared before it");
        // Unlike local slots, a number must belong to a variable already declared. With three
        // declared, 0 to 2 are accepted.
        if (*number < 0 || std::size_t(*number) >= mOut.variableTypes.size())
            return Fail(error, "the variable " + text + " is outside the " +
                                   std::to_string(mOut.variableTypes.size()) + " declared");
        index = *number;
        return true;
    }

    // Jumps are filled in before the stack check, which follows their targets.
    bool CloseRule(std::string& error) {
        for (const Jump& jump : mJumps) {
            auto found = mLabels.find(jump.label);
            if (found == mLabels.end()) {
                // Moves the current line back to the jump, so the error names that line and not
                // the rule's end.
                mLine = jump.line;
                return Fail(error, "the label " + jump.label + " is not in this rule");
            }
            mRule->items[jump.item].mInt = found->second;
        }
        if (!CheckStack(error))
            return false;
        mRule = nullptr;
        return true;
    }

    // Follows every path through the rule: each item must find the values it takes, and the
    // paths that meet at an item must bring the same stack depth.
    bool CheckStack(std::string& error) {
        const std::size_t count = mRule->items.size();
        // The depth on arrival at each item, with -1 for one not reached yet. Items that no path
        // reaches keep it and are not checked.
        std::vector<int> depth(count, -1);
        std::vector<std::size_t> work;
        // Records the depth on the first arrival and queues the item; a later arrival just
        // compares. An item is therefore queued at most once, and loops in the rule cannot keep
        // the search going. A loop body that leaves one value too many comes back with depth 1
        // where 0 was recorded, and fails.
        auto reach = [&](std::size_t at, int value, std::size_t from) {
            if (at >= count)
                return true; // the rule ends
            if (depth[at] < 0) {
                depth[at] = value;
                work.push_back(at);
                return true;
            }
            if (depth[at] == value)
                return true;
            // Blames the item the path came from; the message gives the line where the paths meet.
            mLine = mItemLines[from];
            return Fail(error, "the stack holds " + std::to_string(value) + " values here but " +
                                   std::to_string(depth[at]) + " on another path to line " +
                                   std::to_string(mItemLines[at]));
        };
        // A rule starts with an empty stack. One without items has nothing to follow and passes.
        if (count > 0) {
            depth[0] = 0;
            work.push_back(0);
        }
        while (!work.empty()) {
            const std::size_t at = work.back();
            work.pop_back();
            const ScriptValue& item = mRule->items[at];
            const StackEffect effect = EffectOf(item);
            if (depth[at] < effect.needs) {
                mLine = mItemLines[at];
                const char* name = NameOf(item.mType);
                return Fail(error,
                            std::string(name ? name : "Item") +
                                (item.mType == kAction ? std::string(" ") + ActionName(item.mInt)
                                                       : std::string()) +
                                " needs " + std::to_string(effect.needs) + " value" +
                                (effect.needs == 1 ? "" : "s") + ", the stack holds " +
                                std::to_string(depth[at]));
            }
            const int after = depth[at] + effect.change;
            // After kJump the next item is not reached from here. kJumpIfFalse goes on to both the
            // next item and its target, with the condition already taken off the stack in either
            // case.
            if (item.mType != kJump && !reach(at + 1, after, at))
                return false;
            if ((item.mType == kJump || item.mType == kJumpIfFalse) &&
                !reach(std::size_t(item.mInt), after, at))
                return false;
        }
        return true;
    }

    // A jump waiting for its label: the index of the item to fill in, and the line to report if
    // the label is missing.
    struct Jump {
        std::size_t item;
        std::string label;
        int line;
    };

    Program& mOut;
    // Null while no group is open. mRule is set only inside an open group, so both are null
    // between groups.
    Group* mGroup = nullptr;
    Rule* mRule = nullptr;
    int mLine = 0;
    int mGroupLine = 0;
    int mRuleLine = 0;
    // Variables last for the whole program and are visible from their declaration on, across
    // groups, while the labels below are cleared for each rule.
    std::map<std::string, std::int32_t> mVariables;
    std::map<std::string, std::int32_t> mLabels;
    std::vector<Jump> mJumps;
    std::vector<int> mItemLines;

public:
    // May differ from the number last set, since CloseRule and CheckStack move it to the item they
    // blame.
    int GetLine() const { return mLine; }
};

} // namespace

// Empties the program first and fills it as lines are read. On failure it holds what was built up
// to that point, so the caller should use it only when the result is true.
bool Assemble(std::istream& text, Program& out, std::string& error) {
    out = Program();
    Assembler assembler(out);
    std::string line;
    std::vector<Token> tokens;
    for (int number = 1; std::getline(text, line); ++number) {
        // A fresh message for each line, because Line and RuleLine take a non-empty one to mean
        // that a check has failed.
        std::string fault;
        assembler.SetLine(number);
        // Blank lines and pure comments give no tokens and are skipped, as Line reads the first
        // token without asking whether there is one.
        if (!SplitLine(line, tokens, fault) ||
            (!tokens.empty() && !assembler.Line(tokens, fault))) {
            error = "line " + std::to_string(assembler.GetLine()) + ": " + fault;
            return false;
        }
    }
    // The end of the text can still be an error, if a group or rule was left open.
    return assembler.Finish(error);
}

} // namespace scriptasm
