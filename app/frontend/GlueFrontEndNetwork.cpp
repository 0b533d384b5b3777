/*
 * Passes the front end's network calls on to gnet and to the hosted game's session. The session is
 * looked up anew in each call that needs it, so no pointer to it is kept here. Without a session,
 * queries give a local answer and session commands do nothing. Outgoing bytes are first wrapped in
 * a Buffer by MessageOf.
 */
#include "app/frontend/GlueFrontEndNetwork.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "server/NetworkGame.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"

#include <limits>

namespace {

// A game message as the glue sends it: the bytes up to the cursor. Null (logged) when the
// bytes cannot be one.
std::unique_ptr<Buffer> MessageOf(const uint8_t* bytes, size_t size) {
    // Buffer takes a 16-bit size, so 65535 bytes is the limit; without the check a size of 65536
    // would be cut to 0.
    if (!bytes || size == 0 || size > std::numeric_limits<uint16_t>::max()) {
        LogLine("Network: a front-end message of no usable size was dropped");
        return nullptr;
    }
    auto message = std::make_unique<Buffer>(static_cast<uint16_t>(size));
    message->Write(static_cast<uint16_t>(size), bytes);
    return message;
}

} // namespace

bool GlueFrontEndNetwork::Init() {
    return gnet::Init(nullptr, nullptr);
}

void GlueFrontEndNetwork::Shutdown() {
    EndNetworkSession();
}

void GlueFrontEndNetwork::Update() {
    gnet::Update();
}

void GlueFrontEndNetwork::FindGames(int32_t timeoutMilliseconds, uint16_t announcePort) {
    gnet::FindGames(static_cast<uint32_t>(timeoutMilliseconds), announcePort);
}

void GlueFrontEndNetwork::UpdateGameList() {
    gnet::UpdateGameList();
}

int32_t GlueFrontEndNetwork::GetGameCount() {
    return gnet::GetGameCount();
}

std::string GlueFrontEndNetwork::GetGameName(int32_t index) {
    String name;
    // A failed lookup gives an empty name, which the caller cannot tell from a game whose name is
    // empty.
    if (!gnet::GetGameName(index, name))
        return {};
    return name.GetText();
}

int32_t GlueFrontEndNetwork::GetNumPlayers() {
    // The leading :: picks the global function; without it the member would call itself without
    // end.
    return GetHostSession() ? ::GetNumPlayers() : FrontEndNetwork::GetNumPlayers();
}

// Slot n is player n + 1; a slot nobody has joined yet stays out of the list.
bool GlueFrontEndNetwork::GetPlayerInfo(int32_t slot, std::string& name, uint8_t& flag) {
    auto* host = dynamic_cast<RealServer*>(GetServer());
    if (!GetHostSession() || !host)
        return FrontEndNetwork::GetPlayerInfo(slot, name, flag);
    // Slots count from 0 and records from 1, so slot 0 reads the record of player 1. On a false
    // return here, name and flag keep what the caller had in them.
    const PlayerRecord* record = host->GetRecord(slot + 1);
    if (!record || !record->mInUse)
        return false;
    name = record->mName;
    flag = record->mOpenSlot;
    return true;
}

bool GlueFrontEndNetwork::IsPlayerConnected(int32_t player) {
    const HostSession* session = GetHostSession();
    // Without a session the only connected player is number 1, the local one.
    return session ? session->IsPlayerConnected(player) : player == 1;
}

bool GlueFrontEndNetwork::AllPlayersReady(std::string& name, int32_t& index) {
    // Both results are reset first, so they hold defined values even when there is no session and
    // the answer is simply true.
    name.clear();
    index = 0;
    HostSession* session = GetHostSession();
    return !session || session->AllPlayersReady(&name, &index, platform::GetTickCount());
}

// Tells every client that the game ends; the server-closing screen then waits for them.
void GlueFrontEndNetwork::StartNetworkGame() {
    if (HostSession* session = GetHostSession())
        session->EndNetworkGame(platform::GetTickCount());
}

void GlueFrontEndNetwork::SetLocalPlayerName(const char* name) {
    // The local player of a hosted game is player 1.
    if (HostSession* session = GetHostSession())
        session->SetPlayerName(1, name);
}

void GlueFrontEndNetwork::RemoveMarkedPlayers() {
    if (HostSession* session = GetHostSession())
        session->RemoveMarkedPlayers();
}

void GlueFrontEndNetwork::Broadcast(const uint8_t* bytes, size_t size) {
    // The message is only lent to the broadcast and is freed when this block ends; SendToHost
    // hands over its pointer instead.
    if (auto message = MessageOf(bytes, size))
        NetworkBroadcast(*message);
}

void GlueFrontEndNetwork::SendToHost(const uint8_t* bytes, size_t size) {
    if (auto message = MessageOf(bytes, size))
        gnet::SendToHost(std::move(message));
}
