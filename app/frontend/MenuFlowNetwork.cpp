/*
 * Routes the front end's network calls through one installed object and supplies the base class's
 * answers for a game without a network. gNetwork is never null, so UpdateNetwork and
 * AllPlayersReady use it unchecked.
 */
#include "app/frontend/MenuFlowNetwork.h"

#include "app/Application.h"
#include "app/frontend/GlueFrontEndNetwork.h"

namespace {

GlueFrontEndNetwork gDefaultNetwork;
FrontEndNetwork* gNetwork = &gDefaultNetwork;

} // namespace

void FrontEndNetwork::FindGames(int32_t, uint16_t) {}

std::string FrontEndNetwork::GetGameName(int32_t) {
    return {};
}

// Slot 0 is the local player, named from the game setup; other slots are empty and leave the
// outputs untouched.
bool FrontEndNetwork::GetPlayerInfo(int32_t slot, std::string& name, uint8_t& flag) {
    if (slot != 0)
        return false;
    name = gApplication.mSetup.localPlayerName;
    flag = 0;
    return true;
}

bool FrontEndNetwork::AllPlayersReady(std::string& name, int32_t& index) {
    name.clear();
    index = 0;
    return true;
}

void FrontEndNetwork::SetLocalPlayerName(const char*) {}

void FrontEndNetwork::Broadcast(const uint8_t*, size_t) {}

void FrontEndNetwork::SendToHost(const uint8_t*, size_t) {}

FrontEndNetwork& GetFrontEndNetwork() {
    return *gNetwork;
}

void SetFrontEndNetwork(FrontEndNetwork* network) {
    // Only the pointer is kept, so an installed object must outlive its use here.
    gNetwork = network ? network : &gDefaultNetwork;
}

void UpdateNetwork() {
    GetFrontEndNetwork().Update();
}

// The outputs are written only when a player is still awaited, and either may be null.
bool AllPlayersReady(const char** waitingName, int32_t* waitingIndex) {
    static std::string name; // the caller shows it until the next call
    int32_t index = 0;
    if (GetFrontEndNetwork().AllPlayersReady(name, index))
        return true;
    if (waitingName)
        *waitingName = name.c_str();
    if (waitingIndex)
        *waitingIndex = index;
    return false;
}
