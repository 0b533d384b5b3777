#include "standins/NetworkGlueStandin.h"

namespace {
NetworkGlueStandinControls gControls;
} // namespace

void UpdateNetwork() {
    ++gControls.pumps;
}

bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex) {
    if (gControls.playersReady)
        return true;
    if (waitingName)
        *waitingName = "Player 2";
    if (waitingIndex)
        *waitingIndex = 2;
    return false;
}

NetworkGlueStandinControls& GetNetworkGlueStandinControls() {
    return gControls;
}

void ResetNetworkGlueStandin() {
    gControls = NetworkGlueStandinControls();
}
