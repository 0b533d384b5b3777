#pragma once
// Stand-in for the game-server front until the server subsystem lands: a single-player game
// hosted on this machine, army 1, not networked.

#include <cstdint>

class Spectre;

extern float gPlayerFactor; // set to 1.1 at every game end

bool IsServer();    // true: this machine is the authority
bool IsNetworked(); // false
int32_t GetLocalPlayer();
Spectre* GetLocalSpectre(); // the viewpoint of army 1 once a server runs, else null
bool HostGame(bool networked);
void ShutdownServer();
void UpdateServer(float elapsedSeconds);
