#pragma once
// Shared by the script tests: a script section built from a short description and a fixture
// holding a host server, the script's view of it and a script.

#include "foundation/SaveGameFile.h"
#include "server/GameEnd.h"
#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "server/ServerScriptGame.h"
#include "tests/server/ServerTestSupport.h"
#include "world/KeyPoint.h"

#include <sstream>

namespace script_test {

inline ScriptValue Item(uint32_t kind, int32_t operand = 0) {
    ScriptValue item;
    item.mType = kind;
    item.mInt = operand;
    return item;
}
inline ScriptValue Float(float value) {
    ScriptValue item;
    item.mType = script_item::kPushFloat;
    item.mFloat = value;
    return item;
}
inline ScriptValue Text(const std::string& text) {
    ScriptValue item;
    item.mType = script_item::kPushString;
    item.mText = text;
    return item;
}
inline ScriptValue Int(int32_t value) {
    return Item(script_item::kPushInt, value);
}
inline ScriptValue Action(int32_t number) {
    return Item(script_item::kAction, number);
}

inline void ExpectSameValue(const ScriptValue& got, const ScriptValue& expected,
                            const std::string& what) {
    EXPECT_EQ(got.mType, expected.mType) << what;
    EXPECT_EQ(got.mInt, expected.mInt) << what;
    EXPECT_FLOAT_EQ(got.mFloat, expected.mFloat) << what;
    EXPECT_EQ(got.mText, expected.mText) << what;
}

struct Rule {
    Rule(int32_t k, std::vector<ScriptValue> i, std::vector<int32_t> l = {})
        : kind(k), items(std::move(i)), locals(std::move(l)) {}
    int32_t kind = 0;
    std::vector<ScriptValue> items;
    std::vector<int32_t> locals;
};

struct Script {
    Script(std::vector<int32_t> v = {}, std::vector<std::vector<Rule>> g = {}, int32_t count = -1)
        : variables(std::move(v)), groups(std::move(g)), ruleCount(count) {}
    std::vector<int32_t> variables;
    std::vector<std::vector<Rule>> groups;
    int32_t ruleCount = -1; // -1: the sum of the groups
};

// The section in the scenario file's format.
inline std::string SectionOf(const Script& script) {
    Bytes bytes;
    bytes.U32(uint32_t(script.variables.size()));
    for (int32_t type : script.variables)
        bytes.I32(type);
    size_t rules = 0;
    for (const auto& group : script.groups)
        rules += group.size();
    bytes.U32(uint32_t(script.groups.size()));
    bytes.I32(script.ruleCount >= 0 ? script.ruleCount : int32_t(rules));
    for (const auto& group : script.groups) {
        bytes.U32(uint32_t(group.size()));
        for (const Rule& rule : group) {
            bytes.I32(rule.kind).U32(uint32_t(rule.locals.size()));
            for (int32_t type : rule.locals)
                bytes.I32(type);
            bytes.U32(uint32_t(rule.items.size()));
            for (const ScriptValue& item : rule.items) {
                bytes.U32(item.mType);
                switch (script_item::OperandOf(item.mType)) {
                case script_item::Operand::Integer:
                    bytes.I32(item.mInt);
                    break;
                case script_item::Operand::Float:
                    bytes.F32(item.mFloat);
                    break;
                case script_item::Operand::Text:
                    bytes.U32(uint32_t(item.mText.size())).Raw(item.mText);
                    break;
                case script_item::Operand::None:
                    break;
                }
            }
        }
    }
    return bytes.str();
}

// A host server with a spectre template (template 0), the script's view of it and a script.
class ScriptFixture : public ServerFixture {
protected:
    ScriptFixture() : mGame(mServer) {}

    // Reads the script; the level's group is the given one.
    bool Read(const Script& script, int32_t levelGroup = 0) {
        std::istringstream in(SectionOf(script));
        return mScript.Read(in, levelGroup);
    }
    // Reads the script and attaches it to the game.
    void Load(const Script& script, int32_t levelGroup = 0) {
        ASSERT_TRUE(Read(script, levelGroup));
        mScript.Attach(&mGame);
    }
    // Runs the items as the level's start rule and gives what they leave in variable 0.
    ScriptValue Evaluate(std::vector<ScriptValue> items) {
        items.push_back(Item(script_item::kStoreVariable, 0));
        Load(Script{{1}, {{Rule{0, items}}}});
        mScript.Start();
        return mScript.GetVariables().at(0);
    }

    ServerScriptGame mGame;
    ScenarioScript mScript;
};

} // namespace script_test
