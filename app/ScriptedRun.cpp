#include "app/ScriptedRun.h"

#include "ai/RuneEffects.h"
#include "app/Application.h"
#include "app/GameClock.h"
#include "app/MainLoop.h"
#include "app/ScriptedRunDigest.h"
#include "app/ScriptedRunInput.h"
#include "app/ScriptedRunNetwork.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/ScreenManager.h"
#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "platform/Ticks.h"
#include "platform/window/EventInjection.h"
#include "server/ServerFront.h"
#include "ui/Spectre.h"
#include "units/HiveBld.h"
#include "world/Actor.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/Rune.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct ScriptEvent {
    uint32_t delayMs = 0;
    std::string verb;
    std::vector<std::string> words;
    std::string rest; // the line after the verb, as written
};

void Log(const std::string& text) {
    gDebugger << "Scripted run: " << text << '\n' << std::flush;
    gDebugger.Flush();
}

bool ReadEvent(const std::string& line, ScriptEvent& event) {
    std::istringstream words(line);
    long long delay = -1;
    if (!(words >> delay) || delay < 0 || delay > 3600000 || !(words >> event.verb))
        return false;
    event.delayMs = uint32_t(delay);
    std::getline(words >> std::ws, event.rest);
    while (!event.rest.empty() && (event.rest.back() == '\r' || event.rest.back() == ' '))
        event.rest.pop_back();
    std::istringstream restWords(event.rest);
    for (std::string word; restWords >> word;)
        event.words.push_back(word);
    return true;
}

int32_t ToInt(const std::string& word) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    return end && *end == '\0' ? int32_t(value) : -1;
}

int32_t PlayersInTheGame() {
    int32_t players = 0;
    for (int32_t player = 1; player <= 4; ++player)
        players += GetFrontEndNetwork().IsPlayerConnected(player) ? 1 : 0;
    return players;
}

template <typename T>
T* FindAs(int32_t id) {
    ObjectDatabase* objects = gApplication.mObjects;
    return objects && id > 0 ? dynamic_cast<T*>(objects->Find(id)) : nullptr;
}

constexpr uint32_t kDigestEveryMs = 1000;

class ScriptedRun {
public:
    ScriptedRun(std::vector<ScriptEvent> events, std::string digest)
        : mEvents(std::move(events)), mDigest(std::move(digest)) {}

    void Step() {
        const uint32_t realNow = platform::GetTickCount();
        // Under a stepped clock the events' delays count the frames' steps, not real time, so
        // a run plays the same on a busy machine as on an idle one.
        if (mClockStepMs)
            mSteppedNow += mClockStepMs;
        const uint32_t now = mClockStepMs ? mSteppedNow : realNow;
        const ScreenManager* screens = gApplication.mScreens;
        if (screens && screens->GetCurrentScreen() != ScreenManager::kQuit)
            mScreen = screens->GetCurrentScreen();
        if (!mDigest.empty() && platform::TickDifference(realNow, mLastDigest) >= kDigestEveryMs) {
            mLastDigest = realNow;
            WriteDigest(mDigest, mScreen);
        }
        // An input event's steps go one a frame, as the desktop would send them. Their pauses
        // count as the delays do: under a stepped clock in steps, which the interface also
        // times a held press by, so a box holds for the same frames on any machine.
        if (mNextStep < mSteps.size()) {
            InputStep& step = mSteps[mNextStep];
            if (platform::TickDifference(now, mLastRun) < step.afterMs)
                return;
            if (!gApplication.mActive)
                platform::InjectFocus(true);
            step.send();
            ++mNextStep;
            mLastRun = now;
            return;
        }
        while (mNext < mEvents.size()) {
            const ScriptEvent& event = mEvents[mNext];
            if (platform::TickDifference(now, mLastRun) < event.delayMs)
                return;
            if (!Run(event)) {
                // Said once: a run that stops short names the wait it stopped at.
                if (mWaitLogged != mNext) {
                    mWaitLogged = mNext;
                    Log("waits for " + event.rest);
                }
                return;
            }
            mLastRun = now;
            ++mNext;
            if (mNextStep < mSteps.size())
                return;
        }
    }

    // The clock and seed events the script opens with take hold before the first frame: the
    // scenario's load and the world's first tick then already step and draw from the seed,
    // where a frame of real time would have gone by first.
    void RunOpeningSetup() {
        while (mNext < mEvents.size() && mEvents[mNext].delayMs == 0 &&
               (mEvents[mNext].verb == "clock" || mEvents[mNext].verb == "seed")) {
            Run(mEvents[mNext]);
            ++mNext;
        }
    }

private:
    // False while an await still holds.
    bool Run(const ScriptEvent& event) {
        Application& app = gApplication;
        const int32_t screen = app.mScreens ? app.mScreens->GetCurrentScreen() : 0;
        if (event.verb == "await" && event.words.size() == 2 && event.words[0] == "file")
            return std::ifstream(event.words[1]).good();
        if (event.verb == "await" && event.words.size() == 2 && event.words[0] == "stored") {
            const Rune* rune = FindAs<Rune>(ToInt(event.words[1]));
            return rune && rune->mStoreId != 0;
        }
        if (event.verb == "await" && !event.words.empty() && event.words[0] == "digest")
            return DigestHasLine(event.rest.substr(event.rest.find("digest") + 6));
        if (event.verb == "await" && (event.words.size() == 3 || event.words.size() == 4) &&
            (event.words[0] == "count" || event.words[0] == "fewer")) {
            const int32_t player = event.words.size() == 4 ? ToInt(event.words[3]) : 0;
            const int32_t count =
                CountObjects(player > 0 ? player : GetLocalPlayer(), event.words[1]);
            const int32_t wanted = ToInt(event.words[2]);
            return event.words[0] == "count" ? count >= wanted : count < wanted;
        }
        if (event.verb == "await" && event.words.size() == 3 && event.words[0] == "anima")
            return LocalAnima(ToInt(event.words[1])) >= float(ToInt(event.words[2]));
        if (event.verb == "await" && event.words.size() == 2) {
            const int32_t value = ToInt(event.words[1]);
            if (event.words[0] == "screen")
                return screen == value;
            // A game that is over stops its clock: the wait ends with it instead of hanging.
            const auto secondsSince = [&](uint32_t start) {
                return (value >= 0 && app.mGameTime - start >= uint32_t(value) * 1000u) ||
                       GetGameState() != 0;
            };
            if (event.words[0] == "time")
                return secondsSince(0);
            if (event.words[0] == "for") {
                if (mWaitStarted != mNext) {
                    mWaitStarted = mNext;
                    mWaitStartTime = app.mGameTime;
                }
                return secondsSince(mWaitStartTime);
            }
            if (event.words[0] == "state")
                return GetGameState() == value;
            if (event.words[0] == "gone")
                return value > 0 && !FindAs<GameThing>(value);
            if (event.words[0] == "games")
                return GetFrontEndNetwork().GetGameCount() >= value;
            if (event.words[0] == "players") {
                std::string name;
                int32_t index = 0;
                return PlayersInTheGame() >= value &&
                       GetFrontEndNetwork().AllPlayersReady(name, index);
            }
        } else if (MakeInputSteps(event.verb, event.words, event.rest, mSteps)) {
            mNextStep = 0;
            return true;
        } else if (event.verb == "drive" && event.words.size() == 3) {
            Drive(ToInt(event.words[0]), std::strtof(event.words[1].c_str(), nullptr),
                  std::strtof(event.words[2].c_str(), nullptr));
            return true;
        } else if (event.verb == "clock" && event.words.size() == 1 && ToInt(event.words[0]) > 0) {
            mClockStepMs = uint32_t(ToInt(event.words[0]));
            StepTheClock(mClockStepMs);
            // The delays counted so far go on from here in steps.
            mSteppedNow = mLastRun = platform::GetTickCount();
            return true;
        } else if (event.verb == "seed" && event.words.size() == 1 && ToInt(event.words[0]) >= 0) {
            // The generator was seeded from the wall clock at start.
            Random::Seed(uint32_t(ToInt(event.words[0])));
            return true;
        } else if (event.verb == "store" && event.words.size() == 2) {
            Store(ToInt(event.words[0]), ToInt(event.words[1]));
            return true;
        } else if (event.verb == "rune" && event.words.size() == 3) {
            UseRuneOn(ToInt(event.words[0]), ToInt(event.words[1]), ToInt(event.words[2]));
            return true;
        } else if (event.verb == "raze" && event.words.size() == 1) {
            Raze(ToInt(event.words[0]));
            return true;
        } else if (event.verb == "shot" && event.words.size() == 1) {
            if (!gRenderer.SaveScreenshot(String(event.words[0].c_str())))
                Log("cannot take the screenshot " + event.words[0]);
            return true;
        } else if (event.verb == "quit") {
            // The last digest shows the world as the script left it, not the shut-down one.
            if (!mDigest.empty())
                mFinalDigestWritten = WriteDigest(mDigest, screen);
            RequestQuit();
            return true;
        }
        if (RunNetworkEvent(event.verb, event.words))
            return true;
        Log("event \"" + event.verb + "\" not understood; skipped");
        return true;
    }

    static void Drive(int32_t id, float x, float y) {
        ObjectDatabase* objects = gApplication.mObjects;
        auto* actor = objects && IsServer() ? dynamic_cast<Actor*>(objects->Find(id)) : nullptr;
        if (!actor) {
            Log("no actor " + std::to_string(id) + " to drive here");
            return;
        }
        actor->DriveTo(Vector3(x, y, actor->s.mPosition.z), true);
    }

    // From now on every frame is told that `frameMs` went by, whatever the real time. A frame
    // that would end within a quarter second of a whole second of game time is half a second
    // longer, so that no frame ends on the edge of a minute.
    static void StepTheClock(uint32_t frameMs) {
        static uint32_t ticks = 0, step = 0, shortBy = 0;
        // The steps go on from the tick the game clock last read: from the real time now, the
        // rest of this frame's real time would slip into the next frame's step.
        ticks = gApplication.mLastTick;
        step = frameMs;
        // The frames before ran in real time; the first step is cut short to a whole step of
        // game time, so the run goes on the same however long they took.
        shortBy = gApplication.mGameTime % frameMs;
        SetGameTickSource([] {
            constexpr uint32_t kSecond = 1000, kQuarter = 250, kHalf = 500;
            const uint32_t thisStep = step - shortBy;
            shortBy = 0;
            const uint32_t next = (gApplication.mGameTime + thisStep) % kSecond;
            const bool onEdge = next < kQuarter || next > kSecond - kQuarter;
            return ticks += thisStep + (onEdge ? kHalf : 0);
        });
        // The camera moves by the frames' steps too: in real time it would look elsewhere on a
        // busy machine, and the ground's drawn detail, which the world's heights follow, with it.
        Spectre::SetTickSource(&GetFrameTicks);
    }

    // The host puts a rune into a hive's slots and tells the clients.
    static void Store(int32_t runeId, int32_t hiveId) {
        auto* hive = IsServer() ? FindAs<HiveBld>(hiveId) : nullptr;
        auto* rune = FindAs<Rune>(runeId);
        if (!hive || !rune || !hive->AddRune(rune)) {
            Log("cannot store rune " + std::to_string(runeId) + " in hive " +
                std::to_string(hiveId) + " here");
            return;
        }
        hive->SendRuneSlots();
    }

    // The local player uses the rune on the target, as the command bar does.
    static void UseRuneOn(int32_t kind, int32_t targetId, int32_t runeId) {
        const GameThing* target = FindAs<GameThing>(targetId);
        gamemsg::RuneAction action;
        action.kind = uint32_t(kind);
        action.position = target ? target->s.mPosition : Vector3::Zero();
        action.target = uint32_t(targetId);
        action.rune = uint32_t(runeId);
        action.player = uint32_t(GetLocalPlayer());
        ::UseRune(action);
    }

    // The host deals the object a blow nothing survives.
    static void Raze(int32_t id) {
        GameThing* object = IsServer() ? FindAs<GameThing>(id) : nullptr;
        if (!object) {
            Log("nothing to raze as " + std::to_string(id) + " here");
            return;
        }
        constexpr int32_t kFatalAmount = 1000000, kDamageType = 9;
        SendMessageToObject(object, MsgDamage, intptr_t(kFatalAmount) << 8 | kDamageType, 0);
    }

    // Whether a line of the digest holds these words, spaced as the digest spaces them.
    static bool DigestHasLine(const std::string& words) {
        std::istringstream wanted(words);
        std::string part;
        for (std::string word; wanted >> word;)
            part += (part.empty() ? "" : " ") + word;
        std::istringstream digest(DescribeRun(0));
        for (std::string line; std::getline(digest, line);)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<ScriptEvent> mEvents;
    size_t mNext = 0;
    size_t mWaitLogged = size_t(-1);
    size_t mWaitStarted = size_t(-1); // the "await for" that mWaitStartTime belongs to
    uint32_t mWaitStartTime = 0;
    std::vector<InputStep> mSteps;
    size_t mNextStep = 0;
    // When the last event or input step ran, on the run's clock: delays and pauses count from it.
    uint32_t mLastRun = platform::GetTickCount();
    uint32_t mSteppedNow = 0;

public:
    const std::string mDigest;
    int32_t mScreen = 0; // the last screen before quitting
    bool mFinalDigestWritten = false;
    MainLoopHook mPreviousHook;
    uint32_t mClockStepMs = 0; // the stepped clock's frame, 0 while the clock is real time

private:
    uint32_t mLastDigest = platform::GetTickCount();
};

std::shared_ptr<ScriptedRun> gRun;

} // namespace

bool StartScriptedRun(const std::string& scriptFile, const std::string& digestFile) {
    std::vector<ScriptEvent> events;
    if (!scriptFile.empty()) {
        std::ifstream file(scriptFile);
        if (!file) {
            Log("cannot read " + scriptFile);
            return false;
        }
        int lineNumber = 0;
        for (std::string line; std::getline(file, line);) {
            ++lineNumber;
            if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#')
                continue;
            ScriptEvent event;
            if (ReadEvent(line, event))
                events.push_back(std::move(event));
            else
                Log(scriptFile + " line " + std::to_string(lineNumber) +
                    " cannot be read; skipped");
        }
    }
    gRun = std::make_shared<ScriptedRun>(std::move(events), digestFile);
    gRun->RunOpeningSetup();
    // A hook already there (a test's) keeps running before the script's.
    gRun->mPreviousHook = GetMainLoopHook();
    SetMainLoopHook([run = gRun](uint32_t frame) {
        if (run->mPreviousHook)
            run->mPreviousHook(frame);
        run->Step();
    });
    return true;
}

void FinishScriptedRun() {
    if (!gRun)
        return;
    if (!gRun->mDigest.empty() && !gRun->mFinalDigestWritten)
        WriteDigest(gRun->mDigest, gRun->mScreen);
    SetMainLoopHook(gRun->mPreviousHook);
    // A clock the run stepped goes back to real time: it would otherwise step the next run in
    // the process too.
    if (gRun->mClockStepMs) {
        SetGameTickSource(nullptr);
        Spectre::SetTickSource(nullptr);
    }
    gRun.reset();
}
