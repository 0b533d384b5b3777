/*
 * Builds the script's typed values and applies the machine's operators to them. The factories go
 * through the setters, which reset the fields of the other types. Two integers are computed and
 * compared exactly; other pairs go through ToFloat, apart from two texts tested for equality. A
 * result is a new value, and the operands stay unchanged.
 */
#include "server/ScriptValue.h"

#include "server/ScriptItems.h"

#include <cmath>

namespace {

constexpr float kTruthEpsilon = 0.001f;
constexpr float kEqualEpsilon = 0.001f;

// 32-bit integer arithmetic that wraps instead of overflowing; the lowest integer divided by
// -1 stays the lowest integer.
int32_t Wrap(int64_t value) {
    // Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648.
    return int32_t(uint32_t(uint64_t(value)));
}

} // namespace

ScriptValue ScriptValue::Integer(int32_t value) {
    ScriptValue result;
    result.SetInteger(value);
    return result;
}

ScriptValue ScriptValue::Float(float value) {
    ScriptValue result;
    result.SetFloat(value);
    return result;
}

ScriptValue ScriptValue::Text(std::string text) {
    ScriptValue result;
    result.SetText(std::move(text));
    return result;
}

// Clearing the unused fields matters because the machine reads mInt as an index without looking at
// the type.
void ScriptValue::SetInteger(int32_t value) {
    mType = uint32_t(ScriptType::Integer);
    mInt = value;
    mFloat = 0.0f;
    mText.clear();
}

void ScriptValue::SetFloat(float value) {
    mType = uint32_t(ScriptType::Float);
    mInt = 0;
    mFloat = value;
    mText.clear();
}

void ScriptValue::SetText(std::string text) {
    mType = uint32_t(ScriptType::String);
    mInt = 0;
    mFloat = 0.0f;
    mText = std::move(text);
}

float ScriptValue::ToFloat() const {
    // Integers beyond 16777216 can lose their lowest digits here: 16777217 becomes 16777216.
    if (Is(ScriptType::Integer))
        return float(mInt);
    return Is(ScriptType::Float) ? mFloat : 0.0f;
}

bool ScriptValue::IsTrue() const {
    switch (GetType()) {
    case ScriptType::Integer:
        return mInt != 0;
    case ScriptType::Float:
        // Written as a negated range so that NaN, which fails both comparisons, counts as true.
        return !(mFloat > -kTruthEpsilon && mFloat < kTruthEpsilon);
    case ScriptType::String:
        return !mText.empty();
    default:
        return false;
    }
}

namespace script_ops {

ScriptValue Arithmetic(uint32_t kind, const ScriptValue& a, const ScriptValue& b) {
    using namespace script_item;
    if (a.Is(ScriptType::Integer) && b.Is(ScriptType::Integer)) {
        // Widened to 64 bits so that even the largest product fits before Wrap cuts it.
        const int64_t x = a.mInt, y = b.mInt;
        switch (kind) {
        case kAdd:
            return ScriptValue::Integer(Wrap(x + y));
        case kSubtract:
            return ScriptValue::Integer(Wrap(x - y));
        case kMultiply:
            return ScriptValue::Integer(Wrap(x * y));
        default:
            // Reached by Divide. A zero divisor gives a value of type None and the rule runs on;
            // otherwise the quotient is cut toward zero, so -7 / 2 gives -3.
            if (y == 0)
                return ScriptValue{};
            return ScriptValue::Integer(Wrap(x / y));
        }
    }
    // One float is enough to come here: 7 / 2.0 gives 3.5, where two integers give 3. A text
    // counts as 0.0.
    const float x = a.ToFloat(), y = b.ToFloat();
    switch (kind) {
    case kAdd:
        return ScriptValue::Float(x + y);
    case kSubtract:
        return ScriptValue::Float(x - y);
    case kMultiply:
        return ScriptValue::Float(x * y);
    default:
        return ScriptValue::Float(x / y);
    }
}

bool Compare(uint32_t kind, const ScriptValue& a, const ScriptValue& b) {
    using namespace script_item;
    if (a.Is(ScriptType::Integer) && b.Is(ScriptType::Integer)) {
        switch (kind) {
        case kEqual:
            return a.mInt == b.mInt;
        case kNotEqual:
            return a.mInt != b.mInt;
        case kLess:
            return a.mInt < b.mInt;
        case kGreater:
            return a.mInt > b.mInt;
        case kLessOrEqual:
            return a.mInt <= b.mInt;
        default:
            return a.mInt >= b.mInt;
        }
    }
    // Texts are compared by content only for equality. The ordering kinds see both as 0.0, so
    // LessOrEqual is true for any two texts and Less is false.
    const bool texts = a.Is(ScriptType::String) && b.Is(ScriptType::String);
    if (texts && kind == kEqual)
        return a.mText == b.mText;
    if (texts && kind == kNotEqual)
        return a.mText != b.mText;
    const float x = a.ToFloat(), y = b.ToFloat();
    switch (kind) {
    case kEqual:
        // The tolerance applies to equality only: 1.0 and 1.0005 are Equal, and 1.0 is also Less
        // than 1.0005.
        return std::fabs(x - y) < kEqualEpsilon;
    case kNotEqual:
        return std::fabs(x - y) > kEqualEpsilon;
    case kLess:
        return x < y;
    case kGreater:
        return x > y;
    case kLessOrEqual:
        return x <= y;
    default:
        return x >= y;
    }
}

} // namespace script_ops
