#pragma once
// Stand-in for the shell's side of the network glue until the network screens are wired: the
// network pump and the host's wait for its players, passed on to gnet and the hosted game's
// session. A game on this machine alone has nobody to wait for; tests can hold a player back
// and count the pumps.

#include <cstdint>

// Pumps the network.
void UpdateNetwork();
// True when every player is ready; otherwise names the one waited for and its index.
bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex);

struct NetworkGlueStandinControls {
    bool playersReady = true;
    uint32_t pumps = 0; // since the last reset
};
NetworkGlueStandinControls& GetNetworkGlueStandinControls();
void ResetNetworkGlueStandin();
