// The script's section of a save game: the variables' values, the timers, the clocks and the
// texts on screen. The types come from the script, which is read again before a load.

#include "foundation/SaveGameFile.h"
#include "server/ScenarioScript.h"

#include <algorithm>
#include <climits>

namespace {

// The largest length in bytes that ReadText lets ReadLength accept: 1,048,576.
constexpr uint32_t kMaxText = 1u << 20;
// One timer as Save writes it: id, duration and due time at 4 bytes each.
constexpr uint32_t kTimerBytes = 12;
// The least a text entry can take: a 4-byte key and a 4-byte length, followed by an empty text.
constexpr uint32_t kTextHeaderBytes = 8;

bool WriteText(SaveGameFile& file, const std::string& text) {
    return file.WriteU32(uint32_t(text.size())) && file.Write(text.data(), text.size());
}

bool ReadText(SaveGameFile& file, std::string& text) {
    uint32_t length = 0;
    if (!file.ReadLength(length, kMaxText))
        return false;
    text.resize(length);
    return file.Read(text.data(), length);
}

} // namespace

// Neither the number of the variables nor their types are written, so the loading script must hold
// the same variables in the same order. Single writes go unchecked because the file is asked once,
// at the end, whether any failed.
bool ScenarioScript::Save(SaveGameFile& file) const {
    for (const ScriptValue& variable : mVariables) {
        switch (variable.GetType()) {
        case ScriptType::Integer:
            file.WriteI32(variable.mInt);
            break;
        case ScriptType::Float:
            file.WriteF32(variable.mFloat);
            break;
        // None shares this branch with text. Load must group the types in the same way, or it
        // loses its place in the file.
        default:
            WriteText(file, variable.mText);
            break;
        }
    }
    file.WriteU32(uint32_t(mTimers.size()));
    for (const ScriptTimer& timer : mTimers) {
        file.WriteU32(timer.mId);
        file.WriteI32(timer.mDurationMs);
        file.WriteF32(timer.mDue);
    }
    file.WriteI32(mLastTimerId);
    file.WriteF32(mPeriodAccumulator);
    file.WriteF32(mClock);
    file.WriteU32(uint32_t(mTexts.size()));
    for (const auto& [key, text] : mTexts) {
        file.WriteI32(key);
        WriteText(file, text);
    }
    return !file.HasFailed();
}

// Reads everything into local copies and changes the script only after the last read, so a false
// return leaves the running state as it was.
bool ScenarioScript::Load(SaveGameFile& file) {
    // Copied for the types, which choose the read for each variable.
    std::vector<ScriptValue> variables = mVariables;
    for (ScriptValue& variable : variables) {
        switch (variable.GetType()) {
        case ScriptType::Integer:
            file.ReadI32(variable.mInt);
            break;
        case ScriptType::Float:
            file.ReadF32(variable.mFloat);
            break;
        default:
            ReadText(file, variable.mText);
            break;
        }
    }
    uint32_t timerCount = 0;
    std::deque<ScriptTimer> timers;
    if (file.ReadLength(timerCount, UINT32_MAX, kTimerBytes)) {
        // The failure test ends the loop at the first bad entry instead of running through the
        // whole count.
        for (uint32_t i = 0; i < timerCount && !file.HasFailed(); ++i) {
            ScriptTimer timer;
            file.ReadU32(timer.mId);
            file.ReadI32(timer.mDurationMs);
            file.ReadF32(timer.mDue);
            timers.push_back(timer);
        }
    }
    int32_t lastTimerId = -1;
    float accumulator = 0.0f, clock = 0.0f;
    file.ReadI32(lastTimerId);
    file.ReadF32(accumulator);
    file.ReadF32(clock);
    uint32_t textCount = 0;
    std::map<int32_t, std::string> texts;
    int32_t lastKey = 0;
    if (file.ReadLength(textCount, UINT32_MAX, kTextHeaderBytes)) {
        for (uint32_t i = 0; i < textCount && !file.HasFailed(); ++i) {
            int32_t key = 0;
            std::string text;
            if (file.ReadI32(key) && ReadText(file, text)) {
                texts[key] = std::move(text);
                // Keys 3 and 7 give 7; with no texts it stays 0.
                lastKey = std::max(lastKey, key);
            }
        }
    }
    if (file.HasFailed())
        return false;
    mVariables = std::move(variables);
    mTimers = std::move(timers);
    mLastTimerId = lastTimerId;
    mPeriodAccumulator = accumulator;
    mClock = clock;
    mTexts = std::move(texts);
    // New texts follow the keys on screen instead of overwriting them.
    mLastTextKey = lastKey;
    mTextsChanged = true;
    return true;
}
