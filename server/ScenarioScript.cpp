/*
 * Turns a script section into rules and feeds those rules events while the game runs. Read fills
 * the variables, rules and group tables; Attach then uses the group tables to put rule numbers on
 * objects and templates, and empties them, so it has to follow a successful Read. Start queues the
 * first events, and each Process call moves the clock, queues what fell due and drains the queue
 * through RunRule. A rule is known everywhere by its index in mRules, with -1 for no rule.
 */
#include "server/ScenarioScript.h"

#include "foundation/Debugger.h"
#include "server/ScriptGame.h"
#include "server/ScriptItems.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <istream>

namespace {

// IsDeclaredType accepts 1 up to this as one unbroken range, so a type numbered above String is
// refused until this limit moves.
constexpr uint32_t kHighestType = uint32_t(ScriptType::String);

void LogRefusal(const std::string& what) {
    gDebugger << "*** scenario script refused: " << what << '\n' << std::flush;
    gDebugger.Flush();
}

bool IsDeclaredType(int32_t type) {
    return type >= 1 && uint32_t(type) <= kHighestType;
}

} // namespace

// The section's bytes, with what is left of the file so that no count or length can ask for
// more than the file holds.
struct ScenarioScript::Reading {
    // Measures what is left by seeking to the end and back. If the stream can't tell its position,
    // mLeft stays at UINT64_MAX: the size checks then stop nothing, and a failed read is what ends
    // the section.
    explicit Reading(std::istream& file) : mFile(file) {
        const std::streampos start = file.tellg();
        if (start != std::streampos(-1) && file.seekg(0, std::ios::end)) {
            const std::streampos end = file.tellg();
            file.seekg(start);
            if (end != std::streampos(-1) && end >= start)
                mLeft = uint64_t(end - start);
        }
        // Drops just the end-of-file mark; a failed or bad stream stays so, and the first read
        // reports it.
        file.clear(file.rdstate() & ~std::ios::eofbit);
    }

    // Builds the number low byte first, whatever the machine's own byte order: bytes 44, 1, 0, 0
    // give 44 + 256 = 300. On failure the value is left untouched.
    bool U32(uint32_t& value, const char* what) {
        unsigned char bytes[4];
        if (mLeft < 4 || !mFile.read(reinterpret_cast<char*>(bytes), 4))
            return Refuse(std::string("the section ends inside ") + what);
        mLeft -= 4;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                uint32_t(bytes[3]) << 24;
        return true;
    }
    // Same four bytes taken as signed, so four bytes of 255 give -1. On failure the value becomes
    // 0.
    bool I32(int32_t& value, const char* what) {
        uint32_t bits = 0;
        const bool ok = U32(bits, what);
        value = int32_t(bits);
        return ok;
    }
    // A count of items of at least `bytesEach` bytes each, which the file must still hold.
    bool Count(uint32_t& count, uint32_t bytesEach, const char* what) {
        if (!U32(count, what))
            return false;
        // The product is taken in 64 bits: 1073741824 items of 4 bytes would wrap to 0 in 32 bits
        // and pass. Checking here, before the caller resizes a vector, keeps a damaged count from
        // asking for a huge allocation.
        if (uint64_t(count) * bytesEach > mLeft)
            return Refuse(std::string(what) + " of " + std::to_string(count) +
                          " is more than the file holds");
        return true;
    }
    bool Text(std::string& text, uint32_t length) {
        // Tested before the resize, so a damaged length is refused without allocating for it.
        if (length > mLeft)
            return Refuse("a text runs past the end of the file");
        text.resize(length);
        if (!mFile.read(text.data(), std::streamsize(length)))
            return Refuse("a text runs past the end of the file");
        mLeft -= length;
        return true;
    }
    // Returns false in every case, which lets a reader log and give up in one return statement.
    bool Refuse(const std::string& what) {
        LogRefusal(what);
        return false;
    }

    std::istream& mFile;
    uint64_t mLeft = UINT64_MAX;
};

ScenarioScript::ScenarioScript() : mLocals(kLocals) {
    // 0 is a real rule index, so an empty slot has to be -1.
    mLevelTriggers.fill(-1);
}

ScenarioScript::~ScenarioScript() = default;

void ScenarioScript::InstallAsReader() {
    InstallScenarioScriptFactory([]() -> std::unique_ptr<ScenarioScriptSection> {
        return std::make_unique<ScenarioScript>();
    });
}

// Forgets the script and its timers, queue and clock, but leaves texts, watched ids, locals and
// stack to Clear. With mGame null, Process does nothing until the next Attach.
void ScenarioScript::Reset() {
    mGame = nullptr;
    mEndTitle = kDefaultTitle;
    mQueue.clear();
    mVariables.clear();
    mRules.clear();
    mEventKinds.clear();
    mGroupFirst.clear();
    mGroupCount.clear();
    mLevelTriggers.fill(-1);
    mTimers.clear();
    mLastTimerId = -1;
    mPeriodAccumulator = 0.0f;
    mClock = 0.0f;
    mLastTextKey = 0;
    // Makes the next TakeTextsChanged report a change, so the display is refreshed for the new
    // script.
    mTextsChanged = true;
    mResultDeclared.fill(false);
}

void ScenarioScript::Clear() {
    Reset();
    mStack.clear();
    mLocals.assign(kLocals, ScriptValue{});
    mTexts.clear();
    mWatched.clear();
}

bool ScenarioScript::Read(std::istream& file, int32_t levelGroup) {
    Reset();
    Reading in(file);
    if (ReadSection(in, levelGroup))
        return true;
    // A refusal can come halfway through, with some rules already stored; this second reset drops
    // them.
    Reset();
    return false;
}

// Reads in file order: the variable count and types, the group count, the rule count, then for
// each group its own rule count and rules. A rule is its event kind, its local types and its
// items.
bool ScenarioScript::ReadSection(Reading& in, int32_t levelGroup) {
    uint32_t variables = 0;
    if (!in.Count(variables, 4, "a variable count"))
        return false;
    mVariables.resize(variables);
    for (ScriptValue& variable : mVariables) {
        int32_t type = 0;
        if (!in.I32(type, "the variable types"))
            return false;
        if (!IsDeclaredType(type))
            return in.Refuse("a variable of the unknown type " + std::to_string(type));
        variable.mType = uint32_t(type);
    }
    uint32_t groups = 0, rules = 0;
    // A rule takes at least 12 bytes: event kind, local count and item count, 4 bytes each.
    if (!in.Count(groups, 4, "a group count") || !in.Count(rules, 12, "a rule count"))
        return false;
    mRules.reserve(rules);
    mEventKinds.reserve(rules);
    for (uint32_t group = 0; group < groups; ++group) {
        uint32_t count = 0;
        if (!in.Count(count, 12, "a group's rule count"))
            return false;
        // The subtraction can't wrap, because this test keeps mRules from growing past the count.
        // With 10 rules declared and 7 read, a group of 4 is refused as only 3 remain.
        if (count > rules - mRules.size())
            return in.Refuse("the groups hold more rules than the " + std::to_string(rules) +
                             " the section counts");
        // All groups share one rule vector and each is a slice of it: groups of 3 and 2 rules
        // start at 0 and 3.
        mGroupFirst.push_back(int32_t(mRules.size()));
        mGroupCount.push_back(int32_t(count));
        for (uint32_t r = 0; r < count; ++r) {
            uint32_t kind = 0, locals = 0, items = 0;
            if (!in.U32(kind, "a rule's event kind"))
                return false;
            if (kind >= uint32_t(script_event::kKinds))
                return in.Refuse("a rule of the event kind " + std::to_string(kind));
            ScriptRule rule;
            if (!in.Count(locals, 4, "a local type count"))
                return false;
            if (locals > uint32_t(kLocals))
                return in.Refuse("a rule with " + std::to_string(locals) + " local types");
            rule.mLocalTypes.resize(locals);
            for (int32_t& type : rule.mLocalTypes) {
                if (!in.I32(type, "the local types"))
                    return false;
                if (!IsDeclaredType(type))
                    return in.Refuse("a local of the unknown type " + std::to_string(type));
            }
            if (!in.Count(items, 4, "an item count"))
                return false;
            rule.mItems.resize(items);
            for (ScriptValue& item : rule.mItems) {
                if (!in.U32(item.mType, "an item"))
                    return false;
                // The item's type decides what follows it: 4 bytes for an integer or float, a
                // length and its bytes for a text, nothing otherwise. That is why an item is
                // counted as at least 4 bytes.
                switch (script_item::OperandOf(item.mType)) {
                case script_item::Operand::Integer:
                    if (!in.I32(item.mInt, "an item's operand"))
                        return false;
                    break;
                case script_item::Operand::Float: {
                    uint32_t bits = 0;
                    if (!in.U32(bits, "an item's operand"))
                        return false;
                    item.mFloat = std::bit_cast<float>(bits);
                    break;
                }
                case script_item::Operand::Text: {
                    uint32_t length = 0;
                    if (!in.U32(length, "a text's length") || !in.Text(item.mText, length))
                        return false;
                    break;
                }
                case script_item::Operand::None:
                    break;
                }
                // Unknown action numbers are refused at load, so the whole section fails instead
                // of one rule failing in play.
                if (item.mType == script_item::kAction &&
                    script_action::ArgumentCount(item.mInt) < 0)
                    return in.Refuse("the action " + std::to_string(item.mInt));
                if ((item.mType == script_item::kJump || item.mType == script_item::kJumpIfFalse) &&
                    item.mInt < 0)
                    return in.Refuse("a jump to " + std::to_string(item.mInt));
            }
            mRules.push_back(std::move(rule));
            mEventKinds.push_back(int32_t(kind));
        }
    }
    // Too many rules were caught inside the loop, so what this finds is groups that hold fewer
    // than declared.
    if (mRules.size() != rules)
        return in.Refuse("the groups hold " + std::to_string(mRules.size()) + " rules, not " +
                         std::to_string(rules));

    if (levelGroup == -1)
        return true;
    // A missing group is logged but is no read failure: the rules stay loaded for the objects, and
    // just the level goes without.
    if (levelGroup < 0 || uint32_t(levelGroup) >= groups) {
        gDebugger << "*** the level's script group " << levelGroup << " does not exist; the level "
                  << "has no rules" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return true;
    }
    const int32_t first = mGroupFirst[size_t(levelGroup)];
    // Each kind has one slot, so a later rule of the same kind replaces an earlier one: if rules 5
    // and 7 share a kind, 7 is kept.
    for (int32_t rule = first; rule < first + mGroupCount[size_t(levelGroup)]; ++rule)
        mLevelTriggers[size_t(mEventKinds[size_t(rule)])] = rule;
    return true;
}

int32_t ScenarioScript::GetLevelTrigger(int32_t kind) const {
    return kind >= 0 && kind < script_event::kKinds ? mLevelTriggers[size_t(kind)] : -1;
}

void ScenarioScript::BindGroup(GameThing& object) {
    // Done before the group is looked at, so an object with no group or a missing one ends up with
    // no rules.
    object.ResetTriggerIds();
    const int32_t group = object.mScriptIndex;
    if (group < 0)
        return;
    if (size_t(group) >= mGroupFirst.size()) {
        gDebugger << "*** object " << object.s.mId << " names the script group " << group
                  << ", which does not exist" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    const int32_t first = mGroupFirst[size_t(group)];
    for (int32_t rule = first; rule < first + mGroupCount[size_t(group)]; ++rule)
        object.SetTriggerId(mEventKinds[size_t(rule)], rule);
}

// Passing null detaches the game and keeps the group tables. Otherwise objects and templates are
// bound, and objects with a period rule go on the watch list; templates are not watched.
void ScenarioScript::Attach(ScriptGame* game) {
    mGame = game;
    if (!game)
        return;
    ObjectDatabase& objects = game->GetObjects();
    for (GameThing* object : objects.GetAllObjects()) {
        BindGroup(*object);
        if (object->GetTriggerId(script_event::kPeriod) != -1)
            WatchObject(uint32_t(object->s.mId));
    }
    for (int32_t index = 0; GameThing* object = objects.GetTemplateAt(index); ++index)
        BindGroup(*object);
    // With the tables emptied, a second Attach would clear the objects' rules and find no group to
    // bind, so Read has to run again first.
    mGroupFirst.clear();
    mGroupCount.clear();
}

// The level's start event goes in ahead of those of the objects. Processing zero seconds then runs
// them at once without moving the clock.
void ScenarioScript::Start() {
    if (mLevelTriggers[script_event::kStart] != -1)
        QueueEvent(mLevelTriggers[script_event::kStart], script_event::kStart, 0, 0);
    if (mGame) {
        for (GameThing* object : mGame->GetObjects().GetAllObjects()) {
            const int32_t rule = object->GetTriggerId(script_event::kStart);
            if (rule != -1)
                QueueEvent(rule, script_event::kStart, 0, 0);
        }
    }
    Process(0.0f);
}

void ScenarioScript::QueueEvent(const ScriptEvent& event) {
    mQueue.push_back(event);
}

// Both argument slots are filled whatever the kind; mArgumentCount tells how many of them the kind
// really has.
void ScenarioScript::QueueEvent(int32_t rule, int32_t kind, int32_t first, int32_t second) {
    ScriptEvent event;
    event.mRule = uint32_t(rule);
    event.mArgumentCount = script_event::ArgumentCount(kind);
    event.mArguments[0] = first;
    event.mArguments[1] = second;
    QueueEvent(event);
}

// An id is held once, since each entry brings one period event per round and a duplicate would run
// the rule twice.
void ScenarioScript::WatchObject(uint32_t id) {
    if (std::find(mWatched.begin(), mWatched.end(), id) == mWatched.end())
        mWatched.push_back(id);
}

// Reading the flag also clears it, so with two callers just the first would see a change. The map
// is the live one, not a copy.
const std::map<int32_t, std::string>& ScenarioScript::TakeTextsChanged(bool& changed) {
    changed = mTextsChanged;
    mTextsChanged = false;
    return mTexts;
}

void ScenarioScript::Process(float elapsedSeconds) {
    if (!mGame)
        return;
    mPeriodAccumulator += elapsedSeconds;
    mClock += elapsedSeconds;
    // One call queues at most one round of period events, even when a long frame covers several
    // periods.
    if (mPeriodAccumulator >= kPeriodSeconds) {
        const float periods = mPeriodAccumulator / kPeriodSeconds;
        mPeriodAccumulator = periods - std::floor(periods);
        if (mLevelTriggers[script_event::kPeriod] != -1)
            QueueEvent(mLevelTriggers[script_event::kPeriod], script_event::kPeriod, 0, 0);
        ObjectDatabase& objects = mGame->GetObjects();
        // Queues the period events and prunes the list in one pass: an id leaves it when its
        // object is gone or no longer has a period rule. QueueEvent doesn't touch mWatched, so it
        // can be called from inside the erase.
        std::erase_if(mWatched, [&](uint32_t id) {
            GameThing* object = objects.Find(int32_t(id));
            const int32_t rule = object ? object->GetTriggerId(script_event::kPeriod) : -1;
            if (rule == -1)
                return true;
            QueueEvent(rule, script_event::kPeriod, object->s.mId, object->s.mPlayerId);
            return false;
        });
    }
    // Action 3 keeps the timers sorted by due time, so testing the front is enough. A due timer is
    // removed even if the level has no timer rule.
    while (!mTimers.empty() && mTimers.front().mDue <= mClock) {
        if (mLevelTriggers[script_event::kTimer] != -1)
            QueueEvent(mLevelTriggers[script_event::kTimer], script_event::kTimer,
                       int32_t(mTimers.front().mId), 0);
        mTimers.pop_front();
    }
    while (!mQueue.empty()) {
        // Copied and popped before it runs, because the rule may queue more events. Those go to
        // the back and run in this same call.
        const ScriptEvent event = mQueue.front();
        mQueue.pop_front();
        // Tested for each event, as a rule can switch the script off by declaring a result; the
        // rest of the queue is then dropped without running.
        if (mEnabled)
            RunRule(event);
    }
}
