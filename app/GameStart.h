#pragma once
// The rules a game start applies to a freshly read scenario: which armies stay in play, and
// how much anima every player starts with; and what a loaded save gives the hosted game back.

#include <cstdint>

class ObjectDatabase;
struct SavedPlayerRecords;

constexpr int32_t kStartingAnimaRows = 4;
constexpr int32_t kStartingAnimaKinds = 3;
// Row 0 is never applied: it keeps the scenario's own amounts.
constexpr float kStartingAnima[kStartingAnimaRows][kStartingAnimaKinds] = {
    {0.0f, 0.0f, 0.0f}, {1000.0f, 500.0f, 250.0f}, {500.0f, 250.0f, 0.0f}, {250.0f, 0.0f, 0.0f}};

// Whether an object leaves the game when `armies` armies play. Without the default objects
// the pre-placed objects (type value below 128) of the armies in play go as well.
bool IsOutsideArmiesInPlay(int32_t army, int32_t typeValue, int32_t armies, bool defaultObjects);
// Removes every such object of the world; nothing when `armies` is -1 (every army plays). Every
// object of a freshly read scenario is pre-placed.
void RemoveExtraArmies(ObjectDatabase& objects, int32_t armies, bool defaultObjects);
// Every player gets exactly the row's amounts; false, nothing changed, for a row out of range.
bool GiveStartingAnima(int32_t row);
// Hands the players' part of a loaded save to the hosted game's server; false when no game is
// hosted here or the part is short (logged), and the records stay as they were.
bool RestoreSavedPlayers(const SavedPlayerRecords& players);
