#pragma once
// The campaign state: "QuorTel.csv" holds the index of the campaign mission that was being
// played when it was written, as 4 bytes, little-endian. Continuing the campaign starts the
// mission after it.

#include <cstdint>
#include <string_view>

constexpr const char* kCampaignStateFileName = "QuorTel.csv";

// Replaces the state in one step, so a failed write keeps the previous state. False (logged)
// when it cannot be written.
bool WriteCampaignState(std::string_view stateFile, int32_t mission);

// False (logged) when the file is missing, short, or holds an index that has no next mission
// (below -1, or the largest index).
bool ReadCampaignState(std::string_view stateFile, int32_t& mission);
