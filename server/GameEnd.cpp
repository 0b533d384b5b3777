/*
 * Carries out a player's departure and the end of the game on the host. Both paths call for the
 * statistics dump first, settle the local game state, release the objects of whoever is out, and
 * send the outcome to the clients last.
 */
#include "server/GameEnd.h"

#include "foundation/Buffer.h"
#include "server/GameMessages.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "world/GameThing.h"

#include <vector>

using namespace game_end;

namespace {

// The game state leaves "playing" once; a later end only changes the screen.
void SettleState(RealServer& server, int32_t state) {
    if (server.GetGameState() == kPlaying)
        server.SetGameState(state);
}

} // namespace

void ReleasePlayerObjects(RealServer& server, int32_t player) {
    PlayerRecord* record = server.GetRecord(player);
    if (!record)
        return;
    // Ids are copied before any event goes out, so an event that unlinks an object cannot
    // invalidate an iterator into the player's list.
    std::vector<int32_t> ids;
    for (GameThing* object : record->mObjects)
        ids.push_back(object->s.mId);
    for (int32_t id : ids)
        server.SendObjectEvent(id, 1);
    record->mInUse = 0;
}

void EliminatePlayer(RealServer& server, int32_t player) {
    if (!IsPlayerNumber(player))
        return;
    server.DumpPlayerStats(player);
    const bool local = player == server.GetLocalPlayer();
    if (local)
        SettleState(server, kLost);
    ReleasePlayerObjects(server, player);
    // A networked game broadcasts the elimination and leaves the screen alone; only without a
    // network is the defeat screen shown from here.
    if (server.IsNetworked()) {
        if (auto message =
                gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kEliminated, uint32_t(player)}))
            server.Broadcast(std::move(message));
    } else if (local) {
        server.GetEnvironment().ShowScreen(kDefeatScreen);
    }
}

void EndGame(RealServer& server, int32_t winner) {
    if (!IsPlayerNumber(winner))
        return;
    server.DumpPlayerStats(winner);
    // The test below reads the state before it is settled. With winner 3 and local player 1 not
    // hostile, player 1 wins while still playing, but gets the defeat screen if already
    // eliminated.
    const int32_t local = server.GetLocalPlayer();
    // Without a winner nobody has won, whatever the records of player 0 say.
    const bool won =
        winner != 0 && (winner == local || (server.GetGameState() == kPlaying &&
                                            !server.AreAllied(winner, local, kAllianceHostile)));
    if (won) {
        SettleState(server, kWon);
        server.GetEnvironment().ShowScreen(kVictoryScreen);
    } else {
        SettleState(server, winner != 0 ? kLost : kEndedWithoutWinner);
        server.GetEnvironment().ShowScreen(kDefeatScreen);
    }
    for (int32_t player = 1; player < kPlayerCount; ++player)
        if (player != winner && server.AreAllied(winner, player, kAllianceHostile))
            ReleasePlayerObjects(server, player);
    server.SendGameResult(winner);
}
