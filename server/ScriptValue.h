#pragma once
// The script's typed value: none, integer, float or text. A rule's items use the same record,
// the type field then holding the item kind and the fields its operand.

#include <cstdint>
#include <string>

enum class ScriptType : uint32_t { None = 0, Integer = 1, Float = 2, String = 3 };

struct ScriptValue {
    uint32_t mType = 0;
    int32_t mInt = 0;
    float mFloat = 0.0f;
    std::string mText;

    static ScriptValue Integer(int32_t value);
    static ScriptValue Float(float value);
    static ScriptValue Text(std::string text);

    ScriptType GetType() const { return ScriptType(mType); }
    bool Is(ScriptType type) const { return mType == uint32_t(type); }
    void SetInteger(int32_t value);
    void SetFloat(float value);
    void SetText(std::string text);
    // The integer converted, the float as it is, anything else 0.0.
    float ToFloat() const;
    // A float is false only strictly inside (-0.001, 0.001); a text when it is empty.
    bool IsTrue() const;
};

// The binary operators of the stack machine, by item kind (Add .. GreaterOrEqual).
namespace script_ops {
ScriptValue Arithmetic(uint32_t kind, const ScriptValue& a, const ScriptValue& b);
bool Compare(uint32_t kind, const ScriptValue& a, const ScriptValue& b);
} // namespace script_ops
