#pragma once
// Hosting and joining a network game through the game's one network glue (gnet): the host's
// session or the client's proxy, installed as the front's server. The shell gives the hooks it
// offers (HostShell, ClientShell) and pumps the glue through UpdateServer; its server
// environment sends the host's broadcasts on with NetworkBroadcast and NetworkSendToConnection.

#include "server/FakeServer.h"
#include "server/HostSession.h"

#include <cstdint>
#include <memory>

class Buffer;
class ObjectDatabase;
class ServerEnvironment;

struct NetworkPorts {
    uint16_t connect = NetGlue::kDefaultConnectPort;
    uint16_t announce = NetGlue::kDefaultAnnouncePort;
};

// Starts the host's server with the local player as player 1, then the glue and its listener;
// false (logged, nothing left running) when any step fails.
bool HostNetworkGame(ObjectDatabase* objects, ServerEnvironment* environment, HostShell& shell,
                     const char* playerName, const char* gameName, const NetworkPorts& ports);
// Installs the client proxy and starts connecting to the host; the join itself runs in the
// pumps that follow. False when the connection cannot even be started.
bool JoinNetworkGame(ObjectDatabase* objects, ClientShell& shell, const char* playerName,
                     const char* address, const NetworkPorts& ports);
// The same for the game at that index of the LAN list (gnet::UpdateGameList).
bool JoinListedNetworkGame(ObjectDatabase* objects, ClientShell& shell, const char* playerName,
                           int32_t index);
// Shuts the glue down and forgets the session; the front's ShutdownServer calls it.
void EndNetworkSession();

HostSession* GetHostSession();
FakeServer* GetClientProxy();
// The host's broadcasts and single sends while a network game is hosted; false otherwise.
bool NetworkBroadcast(const Buffer& message);
bool NetworkSendToConnection(int32_t connection, const Buffer& message);
