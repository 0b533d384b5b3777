#pragma once
// The campaign: a text file naming the scenario of each mission. Line 1 holds a number that
// the game does not use; line 2 + k names the scenario of mission k (from 0), without its
// extension. Lines end in LF or CR LF, and the last one may have no line end at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kCampaignFileName = "VoreVUverer.cam";
// A scenario name with ".KAV" must fit the game's 260-byte file names.
constexpr std::size_t kCampaignMaxLineLength = 255;

enum class CampaignLookup {
    Found,
    CannotOpen,    // the player is told
    NoSuchMission, // the campaign has no such mission, or its line is unusable: no game starts
};

// Looks up the scenario of a mission. On Found, `scenarioFile` is its name with ".KAV".
CampaignLookup FindCampaignScenario(std::string_view campaignFile, int32_t mission,
                                    std::string& scenarioFile);
