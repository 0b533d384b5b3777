#pragma once
// A scenario script as the assembler holds it between its text and its section bytes:
// variables and named groups of rules, each rule with its event kind, local types and items.
//
// The text form, one statement a line, '#' starting a comment (docs/SCRIPTS.md):
//
//   variable int wave              a script variable: int, float or string
//   group Level                    a named group of rules ... end
//     rule Timer                   a rule for an event kind by name or number ... end
//       local int timer            the rule's local slots, in order, before its items
//       PushLocal timer            one item a line, by the item's name
//     again:                       a label: the next item's index, a jump target
//       Action StartTimer          actions by name or number
//     end
//   end

#include "server/ScriptValue.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace scriptasm {

using ByteVector = std::vector<std::uint8_t>;

struct Rule {
    std::int32_t kind = 0;
    std::vector<std::int32_t> localTypes;
    std::vector<std::string> localNames;
    std::vector<ScriptValue> items;
};

struct Group {
    std::string name;
    std::vector<Rule> rules;
};

struct Program {
    std::vector<std::int32_t> variableTypes;
    std::vector<std::string> variableNames;
    std::vector<Group> groups;

    // The group's index, or -1.
    std::int32_t FindGroup(const std::string& name) const;
};

// False with "line N: ..." when the text is malformed: an unknown statement, item, type, event
// kind, action, variable, local or label, an index out of range, more than 300 locals, or an
// item that needs more values than the stack can hold there.
bool Assemble(std::istream& text, Program& out, std::string& error);
// The canonical text: variables v0.., groups by name (g0.. when unnamed), locals l0..,
// labels L<index>; assembling it gives the same section bytes.
void Disassemble(const Program& program, std::ostream& text);

// The section in the scenario file's format.
ByteVector WriteSection(const Program& program);
// Reads a section at `offset` and moves the offset past it; the groups are named g0... False
// with a message when the game's reader refuses the section.
bool ReadSection(const ByteVector& bytes, std::size_t& offset, Program& out, std::string& error);

} // namespace scriptasm
