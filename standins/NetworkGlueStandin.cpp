/*
 * Pumps gnet and asks the hosted session whether its players are ready, with a control record that
 * counts the pumps and can force a wait.
 */
#include "standins/NetworkGlueStandin.h"

#include "platform/Ticks.h"
#include "server/NetworkGame.h"

#include <string>

namespace {
NetworkGlueStandinControls gControls;
} // namespace

void UpdateNetwork() {
    ++gControls.pumps;
    gnet::Update();
}

bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex) {
    // The forced wait is tested before the session, so it works with no game hosted.
    if (!gControls.playersReady) {
        if (waitingName)
            *waitingName = "Player 2";
        if (waitingIndex)
            *waitingIndex = 2;
        return false;
    }
    HostSession* session = GetHostSession();
    if (!session)
        return true;         // a game on this machine alone waits for nobody
    static std::string name; // the caller shows it until the next call
    int32_t index = 0;
    if (session->AllPlayersReady(&name, &index, platform::GetTickCount()))
        return true;
    // Both outputs are optional and are written only while someone is waited for.
    if (waitingName)
        *waitingName = name.c_str();
    if (waitingIndex)
        *waitingIndex = index;
    return false;
}

NetworkGlueStandinControls& GetNetworkGlueStandinControls() {
    return gControls;
}

void ResetNetworkGlueStandin() {
    gControls = NetworkGlueStandinControls();
}
