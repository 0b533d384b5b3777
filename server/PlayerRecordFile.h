#pragma once
// A player record as saves keep it: the 8 alliance words, then the 552-byte statistics, all
// little-endian.

#include "server/PlayerRecord.h"

#include <iosfwd>

void WritePlayerRecordFields(std::ostream& file, const uint32_t (&alliances)[kPlayerCount],
                             const PlayerStats& stats);
// False on a short read; the outputs are then partly filled.
bool ReadPlayerRecordFields(std::istream& file, uint32_t (&alliances)[kPlayerCount],
                            PlayerStats& stats);
