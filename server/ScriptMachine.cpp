// The stack machine that runs one rule's items for one event.

#include "foundation/Debugger.h"
#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"

using namespace script_item;

// Marks the running rule as failed, which makes Step answer Stop. Only the first failure of a run
// is logged; RunRule clears the flag before the next rule.
void ScenarioScript::Fail(const char* what) {
    if (!mRuleFailed) {
        gDebugger << "*** script rule " << mRunningRule << " stopped: " << what << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    mRuleFailed = true;
}

// Takes a 64-bit index so that a base plus an offset can be checked before it is narrowed. Null
// means the rule has already been failed, so callers just skip their work.
ScriptValue* ScenarioScript::LocalAt(int64_t index) {
    if (index < 0 || index >= int64_t(mLocals.size())) {
        Fail("a local slot out of range");
        return nullptr;
    }
    return &mLocals[size_t(index)];
}

ScriptValue* ScenarioScript::VariableAt(int64_t index) {
    if (index < 0 || index >= int64_t(mVariables.size())) {
        Fail("a variable out of range");
        return nullptr;
    }
    return &mVariables[size_t(index)];
}

// On an empty stack this fails the rule and leaves the output untouched, so callers chain pops
// with && and push only when all of them succeeded.
bool ScenarioScript::Pop(ScriptValue& out) {
    if (mStack.empty()) {
        Fail("the value stack is empty");
        return false;
    }
    out = std::move(mStack.back());
    mStack.pop_back();
    return true;
}

// Runs the rule's items until the index passes the last one, a step stops it or the budget is
// spent. The locals and the value stack belong to the script, not to the rule, so one run must end
// before the next begins.
void ScenarioScript::RunRule(const ScriptEvent& event) {
    if (event.mRule >= mRules.size()) {
        gDebugger << "*** script event for rule " << event.mRule << ", which does not exist" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    const ScriptRule& rule = mRules[event.mRule];
    mRunningRule = int32_t(event.mRule);
    mRuleFailed = false;
    for (size_t slot = 0; slot < rule.mLocalTypes.size(); ++slot)
        mLocals[slot].mType = uint32_t(rule.mLocalTypes[slot]);
    const int kindArguments = script_event::ArgumentCount(mEventKinds[event.mRule]);
    // The arguments go in after the declared types, so these slots become integers whatever the
    // rule declared. The smaller count wins: a timer event carrying two arguments fills slot 0
    // only.
    for (int slot = 0; slot < kindArguments && slot < event.mArgumentCount; ++slot)
        mLocals[size_t(slot)].SetInteger(event.mArguments[slot]);

    const int32_t itemCount = int32_t(rule.mItems.size());
    int32_t budget = kMaxItemsPerEvent;
    for (int32_t index = 0; index < itemCount && !mRuleFailed;) {
        // Stops rules that jump backwards forever: kMaxItemsPerEvent items may run, and one more
        // fails the rule.
        if (budget-- == 0) {
            Fail("more items than one event may run");
            break;
        }
        // Step overwrites this only for a jump; a target equal to the item count ends the rule
        // normally.
        int32_t next = index + 1;
        if (Step(rule.mItems[size_t(index)], next) == Outcome::Stop)
            break;
        index = next;
    }
    // Drops whatever the rule left behind, also after a failure, so that the next event starts
    // with an empty stack.
    mStack.clear();
    mRunningRule = -1;
}

// Binary operators pop the right-hand value first, since it was pushed last: push 7, push 2,
// Subtract gives b = 2, a = 7 and pushes 5.
ScenarioScript::Outcome ScenarioScript::Step(const ScriptValue& item, int32_t& next) {
    const int32_t n = item.mInt;
    ScriptValue a, b;
    switch (item.mType) {
    case kPushInt:
        mStack.push_back(ScriptValue::Integer(n));
        break;
    case kPushFloat:
        mStack.push_back(ScriptValue::Float(item.mFloat));
        break;
    case kPushString:
        mStack.push_back(ScriptValue::Text(item.mText));
        break;
    case kPushLocal:
        if (ScriptValue* local = LocalAt(n))
            mStack.push_back(*local);
        break;
    case kPushLocalIndexed:
    case kPushVariableIndexed:
        if (Pop(a)) {
            // The operand is the base and the popped value the offset: base 4 with 3 on the stack
            // reads slot 7. The 64-bit sum cannot overflow before the range check.
            ScriptValue* slot = item.mType == kPushLocalIndexed ? LocalAt(int64_t(n) + a.mInt)
                                                                : VariableAt(int64_t(n) + a.mInt);
            if (slot)
                mStack.push_back(*slot);
        }
        break;
    case kPeekLocalIndexed:
    case kPeekVariableIndexed: {
        if (mStack.empty()) {
            Fail("the value stack is empty");
            break;
        }
        // The index stays on the stack beneath the value read. That suits an update in place:
        // peek, push 1, Add and an indexed store find the index and the new value in the right
        // order.
        const int64_t index = int64_t(n) + mStack.back().mInt;
        ScriptValue* slot = item.mType == kPeekLocalIndexed ? LocalAt(index) : VariableAt(index);
        if (slot)
            mStack.push_back(*slot);
        break;
    }
    case kPushVariable:
        if (ScriptValue* variable = VariableAt(n))
            mStack.push_back(*variable);
        break;
    case kPop:
        Pop(a);
        break;
    case kJump:
        next = n;
        break;
    case kJumpIfFalse:
        if (Pop(a) && !a.IsTrue())
            next = n;
        break;
    case kAction:
        ExecuteAction(n);
        break;
    case kAdd:
    case kSubtract:
    case kMultiply:
    case kDivide:
        if (Pop(b) && Pop(a))
            mStack.push_back(script_ops::Arithmetic(item.mType, a, b));
        break;
    case kStoreLocal:
    case kStoreVariable: {
        if (mStack.empty()) {
            Fail("the value stack is empty");
            break;
        }
        // The value stays on the stack, so a store can be part of a larger expression.
        ScriptValue* slot = item.mType == kStoreLocal ? LocalAt(n) : VariableAt(n);
        if (slot)
            *slot = mStack.back();
        break;
    }
    case kStoreLocalIndexed:
    case kStoreVariableIndexed:
        if (Pop(b) && Pop(a)) {
            const int64_t index = int64_t(n) + a.mInt;
            ScriptValue* slot =
                item.mType == kStoreLocalIndexed ? LocalAt(index) : VariableAt(index);
            if (slot) {
                *slot = b;
                // The value goes back as the result of the store, while the index is gone. The
                // slot is filled first because the move may empty b.
                mStack.push_back(std::move(b));
            }
        }
        break;
    case kAnd:
    case kOr:
        if (Pop(b) && Pop(a)) {
            // Both operands were computed by earlier items, so && and || skip no script work here.
            const bool result =
                item.mType == kAnd ? a.IsTrue() && b.IsTrue() : a.IsTrue() || b.IsTrue();
            mStack.push_back(ScriptValue::Integer(result ? 1 : 0));
        }
        break;
    case kNot:
        if (mStack.empty())
            Fail("the value stack is empty");
        else
            mStack.back().SetInteger(mStack.back().IsTrue() ? 0 : 1);
        break;
    case kEqual:
    case kNotEqual:
    case kLess:
    case kGreater:
    case kLessOrEqual:
    case kGreaterOrEqual:
        if (Pop(b) && Pop(a))
            mStack.push_back(ScriptValue::Integer(script_ops::Compare(item.mType, a, b) ? 1 : 0));
        break;
    default:
        break; // kinds 0 and above 30 do nothing
    }
    return mRuleFailed ? Outcome::Stop : Outcome::Continue;
}
