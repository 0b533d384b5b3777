/*
 * Runs one scripted process of a network game, as host or as client, and keeps its state in a
 * digest that other processes can read. RunHost and RunClient each build the world, restrict the
 * network to loopback before using it, and hand RunFrames three callbacks: one acts on the due
 * event and updates the server, one answers await conditions, one composes the digest. The
 * environment and shell classes hold what the network code and the script change, and the digest
 * reports much of it. ShutdownServer comes after the last digest, which still reads the record or
 * proxy data.
 */
#include "foundation/Buffer.h"
#include "platform/Ticks.h"
#include "server/NetworkGame.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "tools/netplay/Netplay.h"
#include "tools/netplay/NetplayWorld.h"
#include "world/ObjectDatabase.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kFrameMs = 10;
constexpr uint32_t kDigestEveryMs = 200;
constexpr uint32_t kListWaitMs = 30000; // a busy machine announces late

class HostEnvironment : public ServerEnvironment {
public:
    bool IsPaused() const override { return mPaused; }
    // Matches the three armies of BuildNetplayWorld and the records 1 to 3 in the host's digest,
    // so they have to change together.
    int32_t GetNumberOfArmies() const override { return 3; }
    bool IsNetworked() const override { return gnet::IsNetworked(); }
    // The network call gets a reference only; the buffer is destroyed when this returns.
    void SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) override {
        NetworkSendToConnection(connection, *message);
    }
    void Broadcast(std::unique_ptr<Buffer> message) override { NetworkBroadcast(*message); }
    bool mPaused = false;
};

class HostShellImpl : public HostShell {
public:
    explicit HostShellImpl(HostEnvironment& environment) : mEnvironment(environment) {}
    bool IsLobbyShown() const override { return mLobby; }
    void AddChatLine(const char* text, int32_t player) override {
        mChat += "chat " + std::to_string(player) + ": " + text + "\n";
    }
    // Sends the flag as it stands in the environment, so mPaused has to be changed first, as the
    // pause and resume events do.
    void SendPauseState() override {
        NetworkBroadcast(*gamemsg::Build(gamemsg::Pause{uint8_t(mEnvironment.mPaused)}));
    }
    gamemsg::Settings GetSettings() const override { return {"Netplay.kav", 3, 0, 0, 0}; }
    bool mLobby = true;
    std::string mChat;
    HostEnvironment& mEnvironment;
};

class ClientShellImpl : public ClientShell {
public:
    explicit ClientShellImpl(std::string name) : mName(std::move(name)) {}
    int32_t GetScreen() const override { return mScreen; }
    // Entering the loading screen only marks the load as due; RunClient's next frame answers the
    // host. The mark stays set if the screen changes again before that frame.
    void SetScreen(int32_t screen) override {
        mScreen = screen;
        mLoadDue = mLoadDue || screen == kLoading;
    }
    void SetErrorText(const std::string& text) override { mError = text; }
    std::string GetPlayerNameSetting() const override { return mName; }
    bool IsPaused() const override { return mPaused; }
    // Counts the pauses and not the resumes, so a digest written after the game went on still
    // shows that a pause arrived.
    void SetPaused(bool paused) override {
        mPaused = paused;
        mPauses += paused ? 1 : 0;
    }
    void AddChatLine(const char* text, int32_t player) override {
        mChat += "chat " + std::to_string(player) + ": " + text + "\n";
    }
    std::string mName;
    int32_t mScreen = kJoining;
    bool mLoadDue = false;
    bool mPaused = false;
    int mPauses = 0;
    std::string mError;
    std::string mChat;
};

void WriteDigest(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the rename.
    std::ofstream(temporary) << text;
    std::rename(temporary.c_str(), path.c_str()); // a reader never sees half a digest
}

bool FileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// Runs frames until the script quits or the time is up; `frame` gets the milliseconds since the
// start and the event due now. "await CONDITION" holds the script until `ready` (or, for
// "file PATH", the file's existence) says the condition holds, so a slow machine shifts the
// events instead of letting them miss each other; the delays count from the previous event.
template <typename Frame, typename Ready, typename Digest>
void RunFrames(const NetplayOptions& options, Frame frame, Ready ready, Digest digest) {
    const auto script = ParseScript(options.script);
    size_t next = 0;
    const uint32_t start = platform::GetTickCount();
    uint32_t lastEvent = 0;
    uint32_t lastDigest = 0;
    for (;;) {
        const uint32_t now = platform::TickDifference(platform::GetTickCount(), start);
        if (now >= uint32_t(options.seconds) * 1000u)
            break;
        std::string event;
        // At most one event is taken per frame, so events with a delay of 0 run on successive
        // frames in script order.
        if (next < script.size() && now - lastEvent >= script[next].first) {
            event = script[next].second;
            const bool awaiting = event.rfind("await ", 0) == 0;
            const std::string condition = awaiting ? event.substr(6) : "";
            // The condition is first tested once the event's own delay has passed, then again each
            // frame until it holds.
            const bool held =
                awaiting && (condition.rfind("file ", 0) == 0 ? !FileExists(condition.substr(5))
                                                              : !ready(condition));
            if (held) {
                event.clear();
            } else {
                ++next;
                // Counted from the release, not from when the event fell due: in "0:await file
                // F,0:start,500:pause", if F is seen at 3200 ms, start follows on the next frame
                // and pause about 500 ms after that. The released await still goes to the frame
                // callback, which has no case for it.
                lastEvent = now;
            }
        }
        if (event == "quit")
            break;
        frame(now, event);
        if (now - lastDigest >= kDigestEveryMs) {
            lastDigest = now;
            WriteDigest(options.digest, digest());
        }
        platform::SleepMilliseconds(kFrameMs);
    }
    // Covers what changed since the last periodic digest, on quit as well as on timeout.
    WriteDigest(options.digest, digest());
}

} // namespace

// Splits at commas, so an event's text, a chat line included, can't hold one; later colons are
// kept, as only the first ends the delay. An item without a colon is skipped, and a delay that
// isn't a number makes std::stoul throw. An empty script gives no events, and the process then
// runs until its time is up.
std::vector<std::pair<uint32_t, std::string>> ParseScript(const std::string& script) {
    std::vector<std::pair<uint32_t, std::string>> events;
    std::istringstream list(script);
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        events.emplace_back(uint32_t(std::stoul(item.substr(0, colon))), item.substr(colon + 1));
    }
    return events;
}

int RunHost(const NetplayOptions& options) {
    ObjectDatabase objects;
    BuildNetplayWorld(objects, true);
    HostEnvironment environment;
    HostShellImpl shell(environment);
    gnet::Glue().SetLoopbackOnly(true);
    NetworkPorts ports;
    // Port 0 leaves the choice of a free port to the system; the one obtained goes into the port
    // file below.
    ports.connect = 0;
    ports.announce = options.announcePort;
    if (!HostNetworkGame(&objects, &environment, shell, "Host", "Netplay", ports)) {
        std::fprintf(stderr, "netplay: unable to host\n");
        return 1;
    }
    // Written only once hosting has succeeded, so whoever finds the file has a port to join. It
    // goes through WriteDigest for the same whole-file replacement.
    WriteDigest(options.portFile, std::to_string(gnet::Glue().GetListeningPort()) + "\n");
    auto* server = dynamic_cast<RealServer*>(GetServer());
    // The host's ready callback knows no conditions: any await other than "file PATH" would hold
    // its script until the time is up.
    RunFrames(
        options,
        [&](uint32_t now, const std::string& event) {
            if (event == "start") {
                shell.mLobby = false;
                NetworkBroadcast(*gamemsg::Build(gamemsg::GameStart{1.1f, 0.5f}));
            } else if (event == "pause" || event == "resume") {
                environment.mPaused = event == "pause";
                shell.SendPauseState();
            } else if (event == "end") {
                GetHostSession()->EndNetworkGame(now);
            }
            // A fixed step of 0.01 s, whatever the frame really took; on a slow machine the game
            // runs slower than the clock but in equal steps.
            UpdateServer(kFrameMs / 1000.0f);
        },
        [](const std::string&) { return false; },
        [&] {
            std::string text = DescribeObjects(objects) + shell.mChat;
            for (int32_t number = 1; number <= 3; ++number) {
                const PlayerRecord* record = server->GetRecord(number);
                text += "record " + std::to_string(number) + " " +
                        std::to_string(record->mConnectionId) + " " +
                        std::to_string(record->mInUse) + "\n";
            }
            return text;
        });
    ShutdownServer();
    return 0;
}

int RunClient(const NetplayOptions& options) {
    ObjectDatabase objects;
    BuildNetplayWorld(objects, false);
    ClientShellImpl shell(options.name);
    gnet::Glue().SetLoopbackOnly(true);
    bool joined = false;
    if (options.listed) {
        gnet::Init(options.name.c_str(), nullptr);
        gnet::FindGames(0, options.announcePort);
        const uint32_t start = platform::GetTickCount();
        // Nothing else drives the network before the join, so the loop has to update it and the
        // game list itself.
        while (gnet::GetGameCount() == 0 &&
               platform::TickDifference(platform::GetTickCount(), start) < kListWaitMs) {
            gnet::Update();
            gnet::UpdateGameList();
            platform::SleepMilliseconds(kFrameMs);
        }
        // Tried with the first listed game even after the wait ran out; the check of joined below
        // handles both ways of joining.
        joined = JoinListedNetworkGame(&objects, shell, options.name.c_str(), 0);
    } else {
        NetworkPorts ports;
        ports.connect = options.port;
        joined = JoinNetworkGame(&objects, shell, options.name.c_str(), "127.0.0.1", ports);
    }
    if (!joined) {
        std::fprintf(stderr, "netplay: unable to start joining\n");
        return 1;
    }
    FakeServer* proxy = GetClientProxy();
    RunFrames(
        options,
        [&](uint32_t, const std::string& event) {
            // Cleared before sending, so each load is reported to the host once.
            if (shell.mLoadDue) {
                shell.mLoadDue = false;
                gnet::SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
            }
            if (event == "order") {
                std::vector<uint32_t> ids;
                // A client whose join failed has no army to order.
                if (const auto* objects = proxy->GetPlayerObjects(proxy->GetLocalPlayer()))
                    for (GameThing* object : *objects)
                        if (dynamic_cast<Walker*>(object))
                            ids.push_back(uint32_t(object->s.mId));
                Order order;
                order.mKind = 1;
                order.mPoint = Vector3(3000.0f, 3000.0f, 0.0f);
                proxy->SetUnitOrder(proxy->GetLocalPlayer(), ids.data(), int32_t(ids.size()),
                                    &order);
            } else if (event.rfind("chat ", 0) == 0) {
                proxy->SendChatLine(event.substr(5).c_str());
            }
            UpdateServer(kFrameMs / 1000.0f);
        },
        [&](const std::string& condition) {
            // Only the exact text "screen N" with the current screen releases the script; a screen
            // that came and went between two checks is missed.
            return condition == "screen " + std::to_string(shell.mScreen);
        },
        [&] {
            return DescribeObjects(objects) + shell.mChat + "player " +
                   std::to_string(proxy->GetLocalPlayer()) + "\n" + "screen " +
                   std::to_string(shell.mScreen) + "\n" + "pauses " +
                   std::to_string(shell.mPauses) + "\n" + "error " + shell.mError + "\n";
        });
    ShutdownServer();
    return 0;
}
