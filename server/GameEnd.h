#pragma once
// The end of a game on the host: a player leaves the game, or the game ends with a winner (0:
// none). The local player's result becomes the game state and the front end's end screen.
// A networked game also tells the clients: the eliminated player, the statistics and the winner.

#include <cstdint>

class RealServer;

namespace game_end {
constexpr int32_t kPlaying = 0;
constexpr int32_t kWon = 1;
constexpr int32_t kLost = 2;
constexpr int32_t kEndedWithoutWinner = 3;
constexpr int32_t kVictoryScreen = 37;
constexpr int32_t kDefeatScreen = 38;
constexpr uint32_t kResultWaitMs = 20000; // how long the host waits for a client's answer
} // namespace game_end

// Every object of the player is told it is out of the game (object event 1) and the record is
// no longer in use.
void ReleasePlayerObjects(RealServer& server, int32_t player);
void EliminatePlayer(RealServer& server, int32_t player);
// A winner of 0 ends the game without one: a draw on every machine.
void EndGame(RealServer& server, int32_t winner);
