/*
 * Answers questions about the plain numbers in a scenario script: what operand follows an item
 * kind, what the kind is called, how many arguments an event or action takes, and whether an
 * action leaves a result. The functions keep no state and can be called in any order. They accept
 * numbers outside the known ranges too, answering with a fallback instead of failing. The machine
 * uses the event counts to decide how many arguments go into a rule's local slots.
 */
#include "server/ScriptItems.h"

namespace script_item {

// Kinds without an operand and unknown kinds both give None, so this cannot tell whether a kind is
// valid; NameOf can, by returning null.
Operand OperandOf(uint32_t kind) {
    switch (kind) {
    case kPushInt:
    case kPushLocal:
    case kPushLocalIndexed:
    case kPeekLocalIndexed:
    case kPushVariable:
    case kPushVariableIndexed:
    case kPeekVariableIndexed:
    case kJump:
    case kJumpIfFalse:
    case kAction:
    case kStoreLocal:
    case kStoreLocalIndexed:
    case kStoreVariable:
    case kStoreVariableIndexed:
        return Operand::Integer;
    case kPushFloat:
        return Operand::Float;
    case kPushString:
        return Operand::Text;
    default:
        return Operand::None;
    }
}

const char* NameOf(uint32_t kind) {
    // Indexed by the kind itself. Kinds start at 1, so slot 0 holds null, and the order must
    // follow the constants in the header.
    static const char* const kNames[] = {nullptr,
                                         "PushInt",
                                         "PushFloat",
                                         "PushString",
                                         "PushLocal",
                                         "PushLocalIndexed",
                                         "PeekLocalIndexed",
                                         "PushVariable",
                                         "PushVariableIndexed",
                                         "PeekVariableIndexed",
                                         "Pop",
                                         "Jump",
                                         "JumpIfFalse",
                                         "Action",
                                         "Add",
                                         "Subtract",
                                         "Multiply",
                                         "Divide",
                                         "StoreLocal",
                                         "StoreLocalIndexed",
                                         "StoreVariable",
                                         "StoreVariableIndexed",
                                         "And",
                                         "Or",
                                         "Not",
                                         "Equal",
                                         "NotEqual",
                                         "Less",
                                         "Greater",
                                         "LessOrEqual",
                                         "GreaterOrEqual"};
    return kind <= kLastKind ? kNames[kind] : nullptr;
}

} // namespace script_item

namespace script_event {

// Every number other than the start and timer kinds gives 2, including numbers that are no event
// kind.
int ArgumentCount(int32_t kind) {
    if (kind == kStart)
        return 0;
    return kind == kTimer ? 1 : 2;
}

} // namespace script_event

namespace script_action {

int ArgumentCount(int32_t action) {
    static const int kArguments[kCount] = {3, 1, 1, 1, 1, 1, 1, 1, 2, 2, // 0-9
                                           1, 2, 2, 3, 2, 2, 2, 2, 2, 1, // 10-19
                                           1, 1, 1, 1, 1, 1, 1, 1, 2, 2, // 20-29
                                           2, 1, 1, 1, 2, 1, 2, 2, 2, 2, // 30-39
                                           1, 1, 2, 1, 1, 1, 2, 2};      // 40-47
    // The range is tested before the table is read. Action 13 is the fourth entry of the second
    // row, so it takes 3 arguments.
    return action >= 0 && action < kCount ? kArguments[action] : -1;
}

bool HasResult(int32_t action) {
    switch (action) {
    case 0:
    case 3:
    case 5:
    case 40:
    case 42:
    case 43:
    case 44:
    case 45:
        return true;
    default:
        // Actions 21 to 33 all push a result; unknown numbers come here too and give false.
        return action >= 21 && action <= 33;
    }
}

} // namespace script_action
