// The script section's bytes: written here, read by the game's own reader so that the tool
// takes exactly what the game takes.

#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <bit>
#include <sstream>

namespace scriptasm {
namespace {

// Collects the section in memory, in the order of the calls; it adds no padding, tags or lengths
// of its own.
class Writer {
public:
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            mBytes.push_back(std::uint8_t(value >> shift));
    }
    void I32(std::int32_t value) { U32(std::uint32_t(value)); }
    // Writes neither length nor terminator, so the caller must put the size in front.
    void Raw(const std::string& text) { mBytes.insert(mBytes.end(), text.begin(), text.end()); }
    // Moves the bytes out, so it has to be the last call on a writer.
    ByteVector Take() { return std::move(mBytes); }

private:
    ByteVector mBytes;
};

} // namespace

// The match is exact, and with duplicate names the first group wins.
std::int32_t Program::FindGroup(const std::string& name) const {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name)
            return std::int32_t(i);
    return -1;
}

// Every list is preceded by its count, and the total number of rules comes before the first group.
// Groups of two and one rules give 2, 3, then 2 with its rules and 1 with its rule. Names of
// variables, groups and locals are not written.
ByteVector WriteSection(const Program& program) {
    Writer out;
    out.U32(std::uint32_t(program.variableTypes.size()));
    for (std::int32_t type : program.variableTypes)
        out.I32(type);
    std::size_t rules = 0;
    for (const Group& group : program.groups)
        rules += group.rules.size();
    out.U32(std::uint32_t(program.groups.size()));
    out.U32(std::uint32_t(rules));
    for (const Group& group : program.groups) {
        out.U32(std::uint32_t(group.rules.size()));
        for (const Rule& rule : group.rules) {
            out.I32(rule.kind);
            out.U32(std::uint32_t(rule.localTypes.size()));
            for (std::int32_t type : rule.localTypes)
                out.I32(type);
            out.U32(std::uint32_t(rule.items.size()));
            for (const ScriptValue& item : rule.items) {
                out.U32(item.mType);
                // The operand's form follows from the item's type alone, and an item without one
                // is just its type. Floats go out as raw bits, which keeps -0 and NaN payloads.
                switch (script_item::OperandOf(item.mType)) {
                case script_item::Operand::Integer:
                    out.I32(item.mInt);
                    break;
                case script_item::Operand::Float:
                    out.U32(std::bit_cast<std::uint32_t>(item.mFloat));
                    break;
                case script_item::Operand::Text:
                    out.U32(std::uint32_t(item.mText.size()));
                    out.Raw(item.mText);
                    break;
                case script_item::Operand::None:
                    break;
                }
            }
        }
    }
    return out.Take();
}

// Clears the result first, so a refused section leaves it empty and the offset where it was.
bool ReadSection(const ByteVector& bytes, std::size_t& offset, Program& out, std::string& error) {
    out = Program();
    if (offset > bytes.size()) {
        error = "the script section lies past the end of the file";
        return false;
    }
    std::istringstream in(std::string(bytes.begin() + std::ptrdiff_t(offset), bytes.end()));
    ScenarioScript script;
    if (!script.Read(in, -1)) {
        error = "the script section: " + script.GetReadError();
        return false;
    }
    // The stream began at the old offset, so its position is the length read: 100 plus 40 gives
    // 140. A negative position is taken to mean that everything up to the end was read.
    offset += std::size_t(in.tellg() < 0 ? bytes.size() - offset : std::size_t(in.tellg()));
    for (const ScriptValue& variable : script.GetVariables()) {
        out.variableTypes.push_back(std::int32_t(variable.mType));
        out.variableNames.push_back("v" + std::to_string(out.variableNames.size()));
    }
    // The reader keeps all rules in one flat list, and each group is a run in it. Firsts 0, 2 with
    // counts 2, 1 give rules 0 and 1 to g0 and rule 2 to g1.
    const auto& firsts = script.GetGroupFirstRules();
    const auto& counts = script.GetGroupRuleCounts();
    for (std::size_t g = 0; g < firsts.size(); ++g) {
        Group group;
        group.name = std::string("g").append(std::to_string(g));
        for (std::int32_t r = firsts[g]; r < firsts[g] + counts[g]; ++r) {
            Rule rule;
            rule.kind = script.GetEventKinds()[std::size_t(r)];
            rule.localTypes = script.GetRules()[std::size_t(r)].mLocalTypes;
            for (std::size_t l = 0; l < rule.localTypes.size(); ++l)
                rule.localNames.push_back(std::string("l").append(std::to_string(l)));
            rule.items = script.GetRules()[std::size_t(r)].mItems;
            group.rules.push_back(std::move(rule));
        }
        out.groups.push_back(std::move(group));
    }
    return true;
}

} // namespace scriptasm
