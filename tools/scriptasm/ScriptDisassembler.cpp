// A program back into the script text, written so that assembling it gives the same bytes.

#include "server/ScriptItems.h"
#include "tools/scriptasm/ScriptNames.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>

namespace scriptasm {
namespace {

using namespace script_item;

// Keeps the result in plain ASCII on one line: a newline becomes \n, while other control bytes and
// everything from 0x7F up become \x and exactly two hex digits, so byte 0xE9 is written as \xe9.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // A plain char may be signed; without the cast 0xE9 could widen to a negative int and
        // print as ffffffe9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", byte);
            out += hex;
        } else
            out += c;
    }
    return out + "\"";
}

// The shortest decimal that reads back as the same float; raw bits otherwise (NaN payloads).
std::string FloatText(float value) {
    // Nine significant digits are enough for any finite float. 0.1f already matches at six, while
    // 16777216 fails at six and seven and comes out whole at eight.
    for (int digits = 6; digits <= 9; ++digits) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.*g", digits, double(value));
        // Bits are compared because == would take -0 for 0 and would not match a NaN even to
        // itself.
        if (std::bit_cast<std::uint32_t>(std::strtof(text, nullptr)) ==
            std::bit_cast<std::uint32_t>(value))
            return text;
    }
    char bits[32];
    std::snprintf(bits, sizeof(bits), "bits:%08x", std::bit_cast<std::uint32_t>(value));
    return bits;
}

std::string LocalText(const Rule& rule, std::int32_t index) {
    if (index >= 0 && std::size_t(index) < rule.localNames.size())
        return rule.localNames[std::size_t(index)];
    return std::to_string(index);
}

std::string VariableText(const Program& program, std::int32_t index) {
    if (index >= 0 && std::size_t(index) < program.variableNames.size())
        return program.variableNames[std::size_t(index)];
    return std::to_string(index);
}

void WriteRule(const Program& program, const Rule& rule, std::ostream& text) {
    const char* kind = EventKindName(rule.kind);
    // The temporary string lives until this statement ends, so its characters are still there when
    // the stream reads them.
    text << "  rule " << (kind ? kind : std::to_string(rule.kind).c_str()) << '\n';
    for (std::size_t l = 0; l < rule.localTypes.size(); ++l)
        text << "    local " << TypeName(rule.localTypes[l]) << ' '
             << LocalText(rule, std::int32_t(l)) << '\n';
    const std::size_t count = rule.items.size();
    // Jump targets are gathered before anything is written, since a backward jump stands below the
    // line that needs its label. Targets outside 0..count get no label and are written as bare
    // numbers.
    std::set<std::int32_t> labels;
    for (const ScriptValue& item : rule.items)
        if ((item.mType == kJump || item.mType == kJumpIfFalse) && item.mInt >= 0 &&
            std::size_t(item.mInt) <= count)
            labels.insert(item.mInt);
    // Runs one step past the last item so that a jump to the end gets its label too: with three
    // items, Jump 3 puts L3: after the last one.
    for (std::size_t at = 0; at <= count; ++at) {
        if (labels.count(std::int32_t(at)))
            text << "  L" << at << ":\n";
        if (at == count)
            break;
        const ScriptValue& item = rule.items[at];
        const char* name = NameOf(item.mType);
        if (!name) {
            text << "    Item " << item.mType << '\n';
            continue;
        }
        text << "    " << name;
        switch (item.mType) {
        case kPushInt:
            text << ' ' << item.mInt;
            break;
        case kPushFloat:
            text << ' ' << FloatText(item.mFloat);
            break;
        case kPushString:
            text << ' ' << Quote(item.mText);
            break;
        case kJump:
        case kJumpIfFalse:
            if (labels.count(item.mInt))
                text << " L" << item.mInt;
            else
                text << ' ' << item.mInt;
            break;
        case kAction:
            text << ' ' << ActionName(item.mInt);
            break;
        // The listed kinds index the rule's locals; any other integer operand that gets here is
        // taken as a variable index, so a kind with another meaning needs its own case.
        default:
            if (OperandOf(item.mType) != Operand::Integer)
                break;
            if (item.mType == kPushLocal || item.mType == kPushLocalIndexed ||
                item.mType == kPeekLocalIndexed || item.mType == kStoreLocal ||
                item.mType == kStoreLocalIndexed)
                text << ' ' << LocalText(rule, item.mInt);
            else
                text << ' ' << VariableText(program, item.mInt);
            break;
        }
        text << '\n';
    }
    text << "  end\n";
}

} // namespace

// List order carries the numbering, so variables, groups and rules are written exactly in program
// order. An unnamed group is called by its position: the third one in the list becomes g2.
void Disassemble(const Program& program, std::ostream& text) {
    for (std::size_t v = 0; v < program.variableTypes.size(); ++v)
        text << "variable " << TypeName(program.variableTypes[v]) << ' '
             << VariableText(program, std::int32_t(v)) << '\n';
    for (std::size_t g = 0; g < program.groups.size(); ++g) {
        const Group& group = program.groups[g];
        text << "\ngroup "
             << (group.name.empty() ? std::string("g").append(std::to_string(g)) : group.name)
             << '\n';
        for (const Rule& rule : group.rules)
            WriteRule(program, rule, text);
        text << "end\n";
    }
}

} // namespace scriptasm
