#pragma once
// The item kinds of a rule's program and the event kinds rules answer to.

#include <cstdint>

namespace script_item {
constexpr uint32_t kPushInt = 1;
constexpr uint32_t kPushFloat = 2;
constexpr uint32_t kPushString = 3;
constexpr uint32_t kPushLocal = 4;
constexpr uint32_t kPushLocalIndexed = 5;
constexpr uint32_t kPeekLocalIndexed = 6;
constexpr uint32_t kPushVariable = 7;
constexpr uint32_t kPushVariableIndexed = 8;
constexpr uint32_t kPeekVariableIndexed = 9;
constexpr uint32_t kPop = 10;
constexpr uint32_t kJump = 11;
constexpr uint32_t kJumpIfFalse = 12;
constexpr uint32_t kAction = 13;
constexpr uint32_t kAdd = 14;
constexpr uint32_t kSubtract = 15;
constexpr uint32_t kMultiply = 16;
constexpr uint32_t kDivide = 17;
constexpr uint32_t kStoreLocal = 18;
constexpr uint32_t kStoreLocalIndexed = 19;
constexpr uint32_t kStoreVariable = 20;
constexpr uint32_t kStoreVariableIndexed = 21;
constexpr uint32_t kAnd = 22;
constexpr uint32_t kOr = 23;
constexpr uint32_t kNot = 24;
constexpr uint32_t kEqual = 25;
constexpr uint32_t kNotEqual = 26;
constexpr uint32_t kLess = 27;
constexpr uint32_t kGreater = 28;
constexpr uint32_t kLessOrEqual = 29;
constexpr uint32_t kGreaterOrEqual = 30;
constexpr uint32_t kLastKind = 30;

enum class Operand { None, Integer, Float, Text };
// What follows an item's kind in the file.
Operand OperandOf(uint32_t kind);
// "PushInt" .. "GreaterOrEqual"; null for kinds outside 1..30.
const char* NameOf(uint32_t kind);
} // namespace script_item

namespace script_event {
constexpr int kKinds = 8;
constexpr int32_t kStart = 0;
constexpr int32_t kPeriod = 1;
constexpr int32_t kTimer = 2;
constexpr int32_t kAdded = 3;
constexpr int32_t kCollision = 4;
constexpr int32_t kDamaged = 5;
constexpr int32_t kDeath = 6;
constexpr int32_t kBuilt = 7;
// How many integer arguments an event of the kind carries: 0, 1 or 2.
int ArgumentCount(int32_t kind);
} // namespace script_event

namespace script_action {
constexpr int kCount = 48;
// The argument count of each action, 0..3; -1 outside 0..47.
int ArgumentCount(int32_t action);
// Whether the action pushes a result.
bool HasResult(int32_t action);
} // namespace script_action
