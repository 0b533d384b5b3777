/*
 * Connects the network host and client to the running program: the shell methods turn calls from
 * the network code into reads or changes of gApplication, its screens, sound, terrain and
 * interface. The host side packs the set-up into message bytes, and the client side unpacks them
 * into its own set-up. Messages about one object come in through ApplyUnitMessage, which picks a
 * reader by id and, where needed, by the object's class. Screens, sound, terrain and interface may
 * be absent, so their pointers are tested before use.
 */
#include "app/NetworkShells.h"

#include "ai/RuneEffects.h"
#include "ai/Task.h"
#include "ai/UnitAI.h"
#include "app/Application.h"
#include "app/ShellServerEnvironment.h"
#include "app/StringTable.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"
#include "sound/SoundManager.h"
#include "terrain/DayNightCycle.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "world/Fountain.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>

namespace {

// A time limit of none goes as 0 minutes; 255 also means none, so longer ones go as 254.
uint8_t TimeLimitByte(int32_t minutes) {
    // Clamped before the narrowing cast: -1 becomes 0 and 300 becomes 254, where a bare cast would
    // give 255 and 44.
    return static_cast<uint8_t>(std::clamp(minutes, 0, 254));
}

int32_t TimeLimitOf(uint8_t minutes) {
    // Both byte values for no limit come back as -1, so a limit of 300 minutes reaches the client
    // as 254.
    return minutes == 0 || minutes == 255 ? -1 : minutes;
}

void LogDropped(const GameThing& object, uint8_t id, const char* why) {
    gDebugger << "Client: message " << int(id) << " for object " << object.s.mId << ' ' << why
              << "; dropped\n"
              << std::flush;
    gDebugger.Flush();
}

// The host's change of a unit's task list ('h'), so that the owner's lists and panes show what
// the unit does: 0 a task at the front, 1 at the back, 2 one removed by serial, 3 all cleared.
void ApplyTaskMirrorMessage(GameThing& object, Buffer& message) {
    uint8_t type = 0;
    uint32_t unit = 0;
    uint8_t code = 0;
    UnitAI* controller = UnitAI::ControllerOf(object);
    // The reads run in message order and stop at the first that fails. Type and unit are read only
    // to get to the code, since the caller has already found the object. Codes above kCleared are
    // refused here, which leaves the default case below to the clearing of the list.
    if (!message.ReadU8(type) || !message.ReadU32(unit) || !message.ReadU8(code) ||
        code > UnitAI::kCleared) {
        LogDropped(object, UnitAI::kMirrorMessage, "is not a task change");
        return;
    }
    if (!controller) {
        LogDropped(object, UnitAI::kMirrorMessage, "has no controller");
        return;
    }
    switch (code) {
    case UnitAI::kPushedFront:
    case UnitAI::kQueued: {
        // The rest of the message describes the task. When no task can be made from it, the unit's
        // list stays as it was.
        std::unique_ptr<Task> task = Task::Create(message);
        if (!task)
            return LogDropped(object, UnitAI::kMirrorMessage, "carries no task");
        // The controller takes over ownership of the task in either case.
        if (code == UnitAI::kPushedFront)
            controller->PushTaskFront(std::move(task));
        else
            controller->QueueTask(std::move(task));
        break;
    }
    case UnitAI::kRemoved: {
        uint32_t serial = 0;
        if (!message.ReadU32(serial))
            return LogDropped(object, UnitAI::kMirrorMessage, "names no task");
        controller->RemoveTask(serial);
        break;
    }
    default:
        controller->ClearTasks();
        break;
    }
    // Reached only after a change was applied; the early returns above leave the interface alone.
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->OnTaskChanged(object.s.mId);
}

// The host's hit points for an object that took damage there. A client never destroys an
// object itself (the host's removal reaches it), so it keeps at least one.
void ApplyHitPoints(GameThing& object, Buffer& message) {
    gamemsg::HitPoints update;
    if (!gamemsg::Read(message, update))
        return;
    // This test of the type bits is what makes the static_cast below valid.
    if (!(object.ObjectTypeBits & type_bits::kVObject)) {
        LogDropped(object, gamemsg::kHitPoints, "has no hit points");
        return;
    }
    auto& visible = static_cast<VObject&>(object);
    // A host value of 0 or less is stored as 1.
    const int32_t hitPoints = std::max(update.hitPoints, 1);
    // An unchanged value ends here, so the interface is not told about it.
    if (visible.vs.mCurHitPoints == hitPoints)
        return;
    visible.vs.mCurHitPoints = hitPoints;
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->OnTaskChanged(object.s.mId);
}

} // namespace

// --- host ----------------------------------------------------------------------------------

bool ApplicationHostShell::IsLobbyShown() const {
    // Looks at the current screen only, unlike the client's GetScreen, which lets a pending one
    // win.
    const ScreenManager* screens = gApplication.mScreens;
    return screens && screens->GetCurrentScreen() == ScreenManager::kLobby;
}

void ApplicationHostShell::RebuildLobby() {
    if (MenuPage* page = GetMenuPage())
        BuildLobbyPage(*page, GetFrontEndNetwork());
}

void ApplicationHostShell::PlaySound(const char* name) {
    SoundManager* sound = gApplication.mSound;
    if (!sound || !name)
        return;
    // Each name is registered once and its id kept. An id of 0 is kept too, so a sound that failed
    // to register is neither tried again nor played.
    auto [at, added] = mSounds.try_emplace(name, 0);
    if (added) {
        at->second = sound->RegisterSound(name);
        if (at->second != 0)
            sound->LoadSound(at->second);
    }
    if (at->second != 0)
        sound->PlaySound(at->second);
}

void ApplicationHostShell::AddChatLine(const char* text, int32_t player) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->AddChatLine(text, player);
}

void ApplicationHostShell::SendPauseState() {
    gApplication.SendPauseState();
}

gamemsg::Settings ApplicationHostShell::GetSettings() const {
    const GameSetup& setup = gApplication.mSetup;
    gamemsg::Settings settings;
    settings.scenario = setup.scenarioFile;
    // The clamps keep each value inside its byte's range before the cast; StoreSettings applies
    // the same limits on the client.
    settings.armies = static_cast<uint8_t>(std::clamp(setup.armies, 1, 4));
    settings.timeLimit = TimeLimitByte(setup.timeLimit);
    settings.anima = static_cast<uint8_t>(std::clamp(setup.startingAnima, 0, 3));
    settings.victory = static_cast<uint8_t>(std::clamp(setup.victoryConditions, 0, 3));
    return settings;
}

std::string ApplicationHostShell::GetString(const char* key) const {
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::GetString(key);
}

// --- client --------------------------------------------------------------------------------

int32_t ApplicationClientShell::GetScreen() const {
    const ScreenManager* screens = gApplication.mScreens;
    if (!screens)
        return kJoining;
    // A requested screen counts at once, before it becomes current, so the caller does not act on
    // a screen that is about to be left.
    const int32_t pending = screens->GetPendingScreen();
    return pending != ScreenManager::kNoPendingScreen ? pending : screens->GetCurrentScreen();
}

void ApplicationClientShell::SetScreen(int32_t screen) {
    if (gApplication.mScreens)
        gApplication.mScreens->RequestScreen(screen);
}

void ApplicationClientShell::SetErrorText(const std::string& text) {
    gApplication.mLastError = text.c_str();
}

std::string ApplicationClientShell::GetString(const char* key) const {
    return ::GetString(key);
}

std::string ApplicationClientShell::GetPlayerNameSetting() const {
    const Settings* settings = gApplication.mSettings;
    // Without loaded settings the name comes from the set-up.
    return settings ? settings->PlayerName : gApplication.mSetup.localPlayerName;
}

// The host's choices become this machine's set-up; the client proxy has made sure that the
// scenario is a plain file name.
void ApplicationClientShell::StoreSettings(const gamemsg::Settings& settings) {
    // The limits are applied again here, so the set-up stays in range whatever bytes arrive: 9
    // armies become 4, and 0 become 1. The anima value of 0 to 3 is then a valid row of
    // kStartingAnima.
    GameSetup& setup = gApplication.mSetup;
    CopyFieldText(setup.scenarioFile, settings.scenario);
    setup.armies = std::clamp<int32_t>(settings.armies, 1, 4);
    setup.timeLimit = TimeLimitOf(settings.timeLimit);
    setup.startingAnima = std::clamp<int32_t>(settings.anima, 0, 3);
    setup.victoryConditions = std::clamp<int32_t>(settings.victory, 0, 3);
}

void ApplicationClientShell::SetTimeOfDay(float timeOfDay) {
    TerrainEngine* terrain = gApplication.mTerrain;
    // Without a terrain or a day and night cycle the time is dropped, not kept for later.
    if (DayNightCycle* cycle = terrain ? terrain->GetDayNight() : nullptr)
        cycle->SetTime(timeOfDay);
}

bool ApplicationClientShell::IsPaused() const {
    return gApplication.mPaused != 0;
}

void ApplicationClientShell::SetPaused(bool paused) {
    gApplication.mPaused = paused ? 1 : 0;
}

void ApplicationClientShell::SetTimeScale(float scale) {
    gApplication.SetTimeScale(scale);
}

void ApplicationClientShell::ClearResultText() {
    GetShellServerEnvironment().mResultText.clear();
}

float ApplicationClientShell::GetLoadingProgress() const {
    // The global function fills in both values; the stage is not passed on.
    int32_t stage = 0;
    float progress = 0.0f;
    ::GetLoadingProgress(&stage, &progress);
    return progress;
}

void ApplicationClientShell::SetLoadingProgress(int32_t stage, float progress) {
    ::SetLoadingProgress(stage, progress);
}

void ApplicationClientShell::AddChatLine(const char* text, int32_t player) {
    // A line that arrives while there is no interface is lost.
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->AddChatLine(text, player);
}

void ApplicationClientShell::InvalidatePanel() {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->Invalidate();
}

void ApplicationClientShell::RefreshCommandBar(int32_t id) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->RefreshCommandBar(id);
}

// The object is not used: the call advances the application's terrain by the elapsed time.
void ApplicationClientShell::AdvanceTerrain(GameThing*, float elapsedSeconds) {
    gApplication.AdvanceTerrain(elapsedSeconds);
}

void ApplicationClientShell::UpdateMapKnowledge(float elapsedSeconds) {
    if (gApplication.mGameIntf)
        gApplication.mGameIntf->UpdateMapKnowledge(elapsedSeconds);
}

// The messages a unit of this build reads itself; the others have no reader here yet and are
// dropped with a log line.
void ApplicationHostShell::UseRune(const gamemsg::RuneAction& action) {
    ApplyRuneUseOnHost(action);
}

void ApplicationClientShell::ApplyRuneEffect(const gamemsg::RuneAction& action) {
    // The global function takes a pointer it may write through, so it gets a copy and the caller's
    // action stays unchanged.
    gamemsg::RuneAction copy = action;
    ::ApplyRuneEffect(&copy);
}

void ApplicationClientShell::ApplyUnitMessage(GameThing& object, uint8_t id, Buffer& message) {
    // Creatures get the first look at each message; the ids below are tried only when this returns
    // false.
    if (Creature::ApplyStateMessage(object, id, message))
        return;
    // The branch below tests one constant for both meanings, so the build has to stop if the two
    // ids ever differ.
    static_assert(HiveBld::kRuneSlotsMessage == Creature::kCarriedRuneMessage);
    if (id == HiveBld::kRuneSlotsMessage) {
        // One id, two meanings: a hive's slots or the rune a creature carries.
        message.Rewind();
        // The object's class decides which meaning applies. Only the buffer is passed on, so the
        // reader has to work from the message alone.
        if (dynamic_cast<HiveBld*>(&object))
            ApplyRuneSlotsMessage(message);
        else if (dynamic_cast<Creature*>(&object))
            Creature::ApplyCarriedRuneMessage(message);
        else
            LogDropped(object, id, "names neither a hive nor a creature");
        return;
    }
    if (id == gamemsg::kHitPoints) {
        ApplyHitPoints(object, message);
        return;
    }
    if (id == Building::kProductionStateMessage) {
        message.Rewind();
        ApplyProductionStateMessage(message);
        return;
    }
    if (id == UnitAI::kMirrorMessage) {
        // ApplyTaskMirrorMessage reads the type and unit fields itself, so it has to begin at the
        // start of the message.
        message.Rewind();
        ApplyTaskMirrorMessage(object, message);
        return;
    }
    if (id == Fountain::kStateMessageType) {
        // An object that is not a fountain is passed over without a log line.
        if (auto* fountain = dynamic_cast<Fountain*>(&object)) {
            message.Rewind();
            fountain->ReadState(message);
        }
        return;
    }
    LogDropped(object, id, "has no reader");
}

void SendTaskMirror(int32_t player, std::unique_ptr<Buffer> message) {
    HostSession* session = GetHostSession();
    // Without a hosted session there is nobody to send to, and the buffer is freed on return.
    if (!session || !message)
        return;
    // The offset serves as the message's length. An oversized change is logged and not sent, so
    // the player's copy of the list misses it.
    if (message->GetOffset() > gamemsg::kMaxSize) {
        gDebugger << "Task change of " << message->GetOffset() << " bytes is too long to send\n"
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    session->SendToPlayer(player, *message);
}

ApplicationHostShell& GetApplicationHostShell() {
    // Built at the first call and kept until the program ends, so everyone who asks shares this
    // one object and its table of sound ids.
    static ApplicationHostShell shell;
    return shell;
}

ApplicationClientShell& GetApplicationClientShell() {
    static ApplicationClientShell shell;
    return shell;
}

NetworkPorts GetSettingsNetworkPorts() {
    NetworkPorts ports;
    // Without settings the ports keep the defaults of NetworkPorts.
    if (const Settings* settings = gApplication.mSettings) {
        // Clamped so that the cast cannot wrap: 70000 becomes 65535 and not 4464.
        ports.connect = static_cast<uint16_t>(std::clamp(settings->ConnectPort, 0, 65535));
        ports.announce = static_cast<uint16_t>(std::clamp(settings->AnnouncePort, 0, 65535));
    }
    return ports;
}
