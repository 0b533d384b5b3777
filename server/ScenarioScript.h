#pragma once
// The scenario's compiled script for the running game: typed variables and rules, each rule a
// short program for a small stack machine that runs when an event of its kind reaches the level
// or an object. It reads the script section of the scenario file, binds rules to the level, the
// objects and the templates, keeps the variables, timers and on-screen texts, queues events and
// runs them once a frame, acts on the game through its 48 actions and saves its state.
//
// A damaged section is refused when it is read; a rule that goes wrong while it runs (stack
// underflow, an index out of range, a runaway loop) ends with one log line and the game goes on.

#include "server/ScriptValue.h"
#include "world/ScenarioScriptSection.h"

#include <array>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class GameThing;
class SaveGameFile;
class ScriptGame;

struct ScriptRule {
    std::vector<int32_t> mLocalTypes;
    std::vector<ScriptValue> mItems;
};

struct ScriptEvent {
    uint32_t mRule = 0;
    int32_t mArguments[2] = {0, 0};
    int mArgumentCount = 0;
};

struct ScriptTimer {
    uint32_t mId = 0;
    int32_t mDurationMs = 0;
    float mDue = 0.0f; // script-clock seconds
};

class ScenarioScript : public ScenarioScriptSection {
public:
    static constexpr int kLocals = 300;
    static constexpr int kEndTitleSize = 1000;
    static constexpr int kResultPlayers = 6;
    static constexpr float kPeriodSeconds = 3.0f;
    static constexpr int32_t kMaxItemsPerEvent = 100000;
    static constexpr const char* kDefaultTitle = "Game Over";

    ScenarioScript();
    ~ScenarioScript() override;
    ScenarioScript(const ScenarioScript&) = delete;
    ScenarioScript& operator=(const ScenarioScript&) = delete;

    // Makes the scenario reader build this script (see InstallScenarioScriptFactory).
    static void InstallAsReader();

    // The section in its file format; false (logged) on a damaged section, which leaves the
    // script empty. A level group of -1 or one the file does not have binds no level rule.
    bool Read(std::istream& file, int32_t levelGroup) override;
    // Binds the rules to the objects and templates of the game's database and starts running.
    void Attach(ScriptGame* game);
    // Queues the start events of the level and the objects and runs them.
    void Start();
    // One frame: the 3-second period, the timers that fell due, then the queued events.
    void Process(float elapsedSeconds);
    void QueueEvent(const ScriptEvent& event);
    // The event of the kind for the rule, its arguments taken as the kind has them.
    void QueueEvent(int32_t rule, int32_t kind, int32_t first, int32_t second);
    void WatchObject(uint32_t id);
    // The texts to show and whether they changed since the last call.
    const std::map<int32_t, std::string>& TakeTextsChanged(bool& changed);

    // The save section; Load expects the same script read again and refuses (logged, nothing
    // changed) a short or damaged section.
    bool Save(SaveGameFile& file) const;
    bool Load(SaveGameFile& file);

    void Clear();
    void Reset();

    bool IsEnabled() const { return mEnabled; }
    bool IsAttached() const { return mGame != nullptr; }
    const char* GetEndTitle() const { return mEndTitle.c_str(); }
    float GetClock() const { return mClock; }
    float GetPeriodAccumulator() const { return mPeriodAccumulator; }
    const std::vector<ScriptValue>& GetVariables() const { return mVariables; }
    const std::vector<ScriptRule>& GetRules() const { return mRules; }
    const std::vector<int32_t>& GetEventKinds() const { return mEventKinds; }
    // Each group's first rule and rule count, kept from the read until the script is attached.
    const std::vector<int32_t>& GetGroupFirstRules() const { return mGroupFirst; }
    const std::vector<int32_t>& GetGroupRuleCounts() const { return mGroupCount; }
    int32_t GetLevelTrigger(int32_t kind) const;
    const std::deque<ScriptTimer>& GetTimers() const { return mTimers; }
    const std::vector<uint32_t>& GetWatched() const { return mWatched; }
    const std::deque<ScriptEvent>& GetQueue() const { return mQueue; }
    const std::map<int32_t, std::string>& GetTexts() const { return mTexts; }
    size_t GetStackDepth() const { return mStack.size(); }

    // Runs one rule for the event at once; the stack is empty afterwards.
    void RunRule(const ScriptEvent& event);

private:
    enum class Outcome { Continue, Stop };
    struct Reading;
    bool ReadSection(Reading& in, int32_t levelGroup);
    void BindGroup(GameThing& object);
    Outcome Step(const ScriptValue& item, int32_t& next);
    ScriptValue* LocalAt(int64_t index);
    ScriptValue* VariableAt(int64_t index);
    bool Pop(ScriptValue& out);
    void Fail(const char* what);
    void ExecuteAction(int32_t action);
    ScriptValue RunAction(int32_t action, ScriptValue* arguments);
    void DeclareResult(int32_t player, bool win);
    void QueueDeathAndRemove(GameThing& object);

    bool mEnabled = true;
    ScriptGame* mGame = nullptr;
    std::string mEndTitle = kDefaultTitle;
    std::vector<int32_t> mGroupFirst;
    std::vector<int32_t> mGroupCount;
    std::vector<ScriptValue> mVariables;
    std::vector<ScriptRule> mRules;
    std::vector<int32_t> mEventKinds;
    std::array<int32_t, 8> mLevelTriggers;
    std::deque<ScriptTimer> mTimers;
    int32_t mLastTimerId = -1;
    float mPeriodAccumulator = 0.0f;
    float mClock = 0.0f;
    std::vector<uint32_t> mWatched;
    std::map<int32_t, std::string> mTexts;
    int32_t mLastTextKey = 0;
    bool mTextsChanged = true;
    std::array<bool, kResultPlayers> mResultDeclared{};
    std::deque<ScriptEvent> mQueue;
    std::vector<ScriptValue> mLocals;
    std::vector<ScriptValue> mStack;
    bool mRuleFailed = false;
    int32_t mRunningRule = -1;
};
