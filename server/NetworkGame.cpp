/*
 * Ties a server to the one network glue: a RealServer with a HostSession when hosting, a
 * FakeServer when joining. The glue reports to whichever of them was set with SetEvents. Failures
 * after a server is installed go through ShutdownServer, which also ends the network session.
 */
#include "server/NetworkGame.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"

namespace {

std::unique_ptr<HostSession> gSession;

bool StartJoin(ObjectDatabase* objects, ClientShell& shell, const char* playerName) {
    // The old game must go first, since its shutdown also closes the glue that the next line sets
    // up.
    ShutdownServer();
    if (!objects || !gnet::Init(playerName, nullptr))
        return false;
    auto proxy = std::make_unique<FakeServer>(objects, gnet::Glue(), shell);
    // InstallServer takes the ownership, so a plain pointer is kept for the two calls that follow.
    FakeServer* client = proxy.get();
    InstallServer(std::move(proxy));
    client->Start();
    gnet::Glue().SetEvents(client);
    return true;
}

} // namespace

bool HostNetworkGame(ObjectDatabase* objects, ServerEnvironment* environment, HostShell& shell,
                     const char* playerName, const char* gameName, const NetworkPorts& ports) {
    if (!HostGame(objects, environment, false, playerName))
        return false;
    auto* host = dynamic_cast<RealServer*>(GetServer());
    if (!host || !gnet::Init(playerName, gameName)) {
        ShutdownServer();
        return false;
    }
    gSession = std::make_unique<HostSession>(*host, gnet::Glue(), shell);
    // The session receives events before the listener opens, so the first connection already finds
    // it in place.
    gnet::Glue().SetEvents(gSession.get());
    if (!gnet::Host(ports.connect, ports.announce)) {
        ShutdownServer();
        return false;
    }
    return true;
}

bool JoinNetworkGame(ObjectDatabase* objects, ClientShell& shell, const char* playerName,
                     const char* address, const NetworkPorts& ports) {
    if (!StartJoin(objects, shell, playerName))
        return false;
    if (gnet::JoinByAddress(address, ports.connect, ports.announce))
        return true;
    ShutdownServer();
    return false;
}

bool JoinListedNetworkGame(ObjectDatabase* objects, ClientShell& shell, const char* playerName,
                           int32_t index) {
    // The list belongs to the glue that browsed; joining keeps it.
    if (index < 0 || index >= gnet::GetGameCount())
        return false;
    // A copy, because the join shuts the glue down and starts it again while the address text is
    // still needed. Only the connect port comes from the entry; the announce port keeps its
    // default.
    const NetGlue::GameEntry entry = gnet::Glue().GetGames()[size_t(index)];
    NetworkPorts ports;
    ports.connect = entry.connectPort;
    return JoinNetworkGame(objects, shell, playerName, entry.hostIp.GetText(), ports);
}

void EndNetworkSession() {
    // Events are detached first, so that closing the glue cannot call into a session about to be
    // destroyed.
    gnet::Glue().SetEvents(nullptr);
    gnet::shutdown();
    gSession.reset();
}

HostSession* GetHostSession() {
    return gSession.get();
}

FakeServer* GetClientProxy() {
    return dynamic_cast<FakeServer*>(GetServer());
}

bool NetworkBroadcast(const Buffer& message) {
    if (!gSession)
        return false;
    gSession->Broadcast(message);
    return true;
}

bool NetworkSendToConnection(int32_t connection, const Buffer& message) {
    return gSession && gnet::SendToConnection(message, connection);
}
