// netcheck: hosts, finds and joins games with the network library, printing its log lines.
//
//   netcheck host [--name TEXT] [--port N] [--announce-port N] [--seconds N] [--exchanges N]
//   netcheck find [--announce-port N] [--seconds N] [--expect N]
//   netcheck join [--host DOTTED --port N | --announce-port N] [--seconds N]
//
// By default everything stays on this machine: streams bind 127.0.0.1 and discovery uses the
// loopback broadcast address 127.255.255.255. --lan binds all interfaces and broadcasts to
// 255.255.255.255, as the game does. A port of 0 lets the system choose; the host prints the
// ports it got, for a finder or joiner to use.

#include "foundation/Debugger.h"
#include "net/ClientEndpoint.h"
#include "net/GameDiscovery.h"
#include "net/ServerEndpoint.h"
#include "net/UdpSocket.h"
#include "platform/DebugOutput.h"
#include "platform/Ticks.h"
#include "tools/netcheck/TextMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Filled once by ParseOptions and then read by the three commands. A field that a command does not
// use is accepted and ignored; `expect` counts for join as well when it has to discover its host.
struct Options {
    std::string command;
    std::string name = "netcheck game";
    std::string host;
    uint16_t port = 0;
    uint16_t announcePort = 0;
    int seconds = 10;
    int exchanges = 1;
    size_t expect = 1;
    bool lan = false;

    const char* BindHost() const { return lan ? "0.0.0.0" : "127.0.0.1"; }
    const char* DiscoveryHost() const { return lan ? "0.0.0.0" : "127.255.255.255"; }
    const char* BroadcastHost() const { return lan ? "255.255.255.255" : "127.255.255.255"; }
};

constexpr uint8_t kGameKind = 3;
constexpr uint32_t kFrameMilliseconds = 10;

void PrintRecord(const char* text) {
    std::fputs(text, stdout);
    // A stdout that goes to a pipe or file is buffered in blocks, so without the flush a script
    // waiting for the printed ports would not see them while the host runs.
    std::fflush(stdout);
}

void Log(const std::string& line) {
    LogLine(("netcheck: " + line).c_str());
}

// Answers false for an unknown option, for a value option that comes last with nothing after it,
// and for an unknown command, which is tested only after the options.
bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 2)
        return false;
    options.command = argv[1];
    for (int index = 2; index < argc; ++index) {
        std::string option = argv[index];
        bool hasValue = index + 1 < argc;
        // Moves `index` onto the value, so it may run just once per option and only behind a
        // `hasValue` test.
        auto number = [&] { return std::atoi(argv[++index]); };
        if (option == "--lan")
            options.lan = true;
        else if (option == "--name" && hasValue)
            options.name = argv[++index];
        else if (option == "--host" && hasValue)
            options.host = argv[++index];
        else if (option == "--port" && hasValue)
            options.port = static_cast<uint16_t>(number());
        else if (option == "--announce-port" && hasValue)
            options.announcePort = static_cast<uint16_t>(number());
        else if (option == "--seconds" && hasValue)
            options.seconds = number();
        else if (option == "--exchanges" && hasValue)
            options.exchanges = number();
        else if (option == "--expect" && hasValue)
            options.expect = static_cast<size_t>(number());
        else
            return false;
    }
    return options.command == "host" || options.command == "find" || options.command == "join";
}

NetAddress Resolved(uint32_t type, const char* host, uint16_t port) {
    NetAddress address(type, host, port);
    address.ResolveAndCache();
    return address;
}

// Runs `frame` every 10 ms until it answers true or the time is up.
template <typename Frame>
bool RunFor(int seconds, Frame frame) {
    // The clock is tested before each call, so 0 seconds never runs `frame` and answers false; 10
    // seconds gives a limit of 10000 ms. A call in progress is not cut short, so a slow frame can
    // overrun the limit.
    uint32_t start = platform::GetTickCount();
    while (platform::TickDifference(platform::GetTickCount(), start) <
           static_cast<uint32_t>(seconds) * 1000u) {
        if (frame())
            return true;
        platform::SleepMilliseconds(kFrameMilliseconds);
    }
    return false;
}

// Answers each text message with a welcome to its sender and counts it. Host polls `exchanges`
// between updates to learn when to finish.
class HostEndpoint : public ServerEndpoint {
public:
    explicit HostEndpoint(const Options& options)
        : ServerEndpoint(LocalAddress(false, options.BindHost())) {
        Register(TextMessage::kType, TextMessage::Create);
    }
    void OnMessage(NetMessage& message) override {
        // The base class sees each message first, whatever its type; only text messages go on to
        // the answer below.
        ServerEndpoint::OnMessage(message);
        auto* text = dynamic_cast<TextMessage*>(&message);
        if (!text)
            return;
        int id = message.GetSenderId();
        Log("client " + std::to_string(id) + " says \"" + text->GetText().GetText() + "\"");
        std::string answer = "welcome, client " + std::to_string(id);
        SendToClient(TextMessage(answer.c_str()), id);
        // Counts answers handed to SendToClient, not answers delivered, which is why Host keeps
        // updating for a while after the count is reached.
        ++exchanges;
    }
    int exchanges = 0;

protected:
    void OnClientConnected(int id) override {
        Log("client " + std::to_string(id) + " connected: " + DescribeClient(id).GetText());
    }
    void OnClientDisconnected(int id) override {
        Log("client " + std::to_string(id) + " disconnected");
    }
};

// Listens first, because the announcement carries the listening address with the port really in
// use. Returns 0 only if the wanted number of exchanges was reached in time.
int Host(const Options& options) {
    HostEndpoint host(options);
    if (!host.Listen(options.port) || !host.OpenListener()) {
        Log("unable to listen on port " + std::to_string(options.port));
        return 1;
    }
    const NetAddress& listening = host.GetListeningAddress();
    Log(std::string("listening on ") + listening.ToString().GetText());
    // With port 0 a socket held during set-up picks the announce port.
    UdpSocket reserved(Resolved(NetAddress::kUdp, options.DiscoveryHost(), options.announcePort),
                       16, 16);
    // A failed reservation is not an error here: port 0 is passed on, and the IsActive test below
    // decides whether announcing works.
    uint16_t announcePort = reserved.IsValid() ? reserved.GetAddress().GetPort() : 0;
    NetAddress own = Resolved(NetAddress::kUdp, options.DiscoveryHost(), announcePort);
    // Built while `reserved` still holds the port, so the system cannot hand that port to another
    // socket in between. The second entry of the address list is the one FindGames prints and Join
    // takes its port from, so its position matters.
    auto announcer = std::make_unique<GameAnnouncer>(
        kGameKind, options.name.c_str(), GameInfoMessage::Addresses{listening, listening, own},
        Resolved(NetAddress::kUdp, options.BroadcastHost(), announcePort), own);
    reserved.Close();
    if (!announcer->IsActive()) {
        Log("unable to announce the game");
        return 1;
    }
    Log("announcing \"" + options.name + "\" on port " +
        std::to_string(announcer->GetConnection().GetSocket()->GetAddress().GetPort()));
    // Two texts from one client count the same as one text from each of two clients. With
    // --exchanges 0 the first frame already ends the run.
    bool done = RunFor(options.seconds, [&] {
        host.Update();
        announcer->Update();
        return host.exchanges >= options.exchanges;
    });
    // The callback never answers true, so this takes the full second, and its result is ignored.
    RunFor(1, [&] { // let the last answers leave
        host.Update();
        return false;
    });
    // The game is withdrawn before the endpoint stops, so it is no longer offered once nobody can
    // join it.
    announcer->Stop();
    Log("withdrew the game");
    host.Stop();
    Log(done ? "host finished" : "host timed out");
    return done ? 0 : 1;
}

// Listens and broadcasts on the same announce port, so it must equal the host's. The browser may
// come back inactive; both callers test that before browsing.
std::unique_ptr<GameBrowser> Browse(const Options& options) {
    NetAddress own = Resolved(NetAddress::kUdp, options.DiscoveryHost(), options.announcePort);
    return std::make_unique<GameBrowser>(
        0, Resolved(NetAddress::kUdp, options.BroadcastHost(), options.announcePort), own);
}

// Browses until `expect` games are listed; prints each game once.
bool FindGames(const Options& options, GameBrowser& browser, int seconds) {
    // Both the count of games shown and the index of the next one. When the list grows from 2 to
    // 3, only index 2 is printed.
    size_t printed = 0;
    uint32_t lastQuery = platform::GetTickCount();
    return RunFor(seconds, [&] {
        browser.Update();
        for (; printed < browser.GetGameCount(); ++printed) {
            const GameBrowser::Game& game = browser.GetGame(printed);
            Log(std::string("found \"") + game.name.GetText() + "\" from " +
                game.sender.ToString().GetText() + ", join at " +
                game.addresses[1].ToString().GetText());
        }
        // Asks again about once a second, since a UDP broadcast can be lost and a host may start
        // after the browser.
        if (platform::TickDifference(platform::GetTickCount(), lastQuery) >= 1000) {
            browser.Query();
            lastQuery = platform::GetTickCount();
        }
        return browser.GetGameCount() >= options.expect;
    });
}

int Find(const Options& options) {
    // A port picked by the system would not match the one the host announces on.
    if (options.announcePort == 0) {
        Log("find needs --announce-port");
        return 1;
    }
    auto browser = Browse(options);
    // An inactive browser fails at once instead of waiting out the time.
    bool found = browser->IsActive() && FindGames(options, *browser, options.seconds);
    Log("listed " + std::to_string(browser->GetGameCount()) + " game(s)");
    browser->Stop();
    return found ? 0 : 1;
}

// Greets the host once connected, then records the outcome in two flags that Join polls:
// `answered` for a text from the host, `failed` for a lost or refused connection.
class JoinEndpoint : public ClientEndpoint {
public:
    explicit JoinEndpoint(const Options& options)
        : ClientEndpoint(LocalAddress(false, options.BindHost())) {
        Register(TextMessage::kType, TextMessage::Create);
    }
    void OnMessage(NetMessage& message) override {
        if (auto* text = dynamic_cast<TextMessage*>(&message)) {
            Log(std::string("host says \"") + text->GetText().GetText() + "\"");
            answered = true;
        }
    }
    bool answered = false;
    bool failed = false;

protected:
    void OnConnected(int) override {
        Log(std::string("connected: ") + GetStream()->ToString().GetText());
        Send(TextMessage("hello from netcheck"));
    }
    void OnDisconnected(int) override {
        Log("disconnected from the host");
        failed = true;
    }
    void OnConnectFailed(int) override {
        Log("unable to connect to the host");
        failed = true;
    }
};

// Explicit --host and --port win over discovery. If either is missing, the announce port is used
// to find a game, and the first one listed is joined.
int Join(const Options& options) {
    NetAddress target;
    if (!options.host.empty() && options.port) {
        target = Resolved(NetAddress::kTcp, options.host.c_str(), options.port);
    } else if (options.announcePort) {
        auto browser = Browse(options);
        // Waits for `expect` games even though one is enough to join.
        if (!browser->IsActive() || !FindGames(options, *browser, options.seconds)) {
            Log("no game to join");
            return 1;
        }
        // The game's own address may name all interfaces: join its sender's host on its port.
        const GameBrowser::Game& game = browser->GetGame(0);
        // `game` refers into the browser, so the target is built before the browser is stopped.
        target = Resolved(NetAddress::kTcp, game.sender.GetHost().GetText(),
                          game.addresses[1].GetPort());
        browser->Stop();
    } else {
        Log("join needs --host and --port, or --announce-port");
        return 1;
    }
    Log(std::string("joining ") + target.ToString().GetText());
    JoinEndpoint client(options);
    if (!client.Connect(target)) {
        Log("unable to start the connect");
        return 1;
    }
    // The time starts afresh here: with --seconds 10, discovery and joining may take up to 10
    // seconds each.
    bool done = RunFor(options.seconds, [&] {
        client.Update();
        return client.answered || client.failed;
    });
    client.Stop();
    Log(client.answered ? "join finished" : "join failed");
    // `done` is also true when the connection failed, so `answered` is what separates success from
    // failure.
    return done && client.answered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Set before any command runs, so that the log lines from set-up reach stdout too.
    platform::SetDebugOutputSink(PrintRecord);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: netcheck host|find|join [--lan] [--name TEXT] [--host DOTTED] "
                             "[--port N] [--announce-port N] [--seconds N] [--exchanges N] "
                             "[--expect N]\n");
        // Exit code 2 means bad usage; a command that ran and failed returns 1.
        return 2;
    }
    if (options.command == "host")
        return Host(options);
    if (options.command == "find")
        return Find(options);
    // ParseOptions lets only three commands through, so what remains is join.
    return Join(options);
}
