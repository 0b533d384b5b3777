#include "app/saves/CampaignFile.h"

#include "foundation/Debugger.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace {

constexpr const char* kScenarioExtension = ".KAV";

// Reads one line without its line end. Keeps no more of it than it takes to tell an
// over-long line apart. False at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = std::getc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::getc(file))
        if (line.size() <= kCampaignMaxLineLength + 1)
            line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

CampaignLookup NoMission(std::string_view campaignFile, int32_t mission, const char* why) {
    LogPieces("Campaign ", campaignFile, " has no mission ", mission, ": ", why);
    return CampaignLookup::NoSuchMission;
}

} // namespace

CampaignLookup FindCampaignScenario(std::string_view campaignFile, int32_t mission,
                                    std::string& scenarioFile) {
    std::FILE* file = platform::OpenFile(campaignFile, "rb");
    if (!file) {
        LogPieces("Cannot open the campaign file ", campaignFile);
        return CampaignLookup::CannotOpen;
    }
    if (mission < 0) {
        std::fclose(file);
        return NoMission(campaignFile, mission, "missions count from 0");
    }
    // The mission's line comes after the first line and the lines of the missions before it.
    std::string line;
    bool found = ReadLine(file, line);
    for (int64_t read = 0; found && read <= mission; ++read)
        found = ReadLine(file, line);
    std::fclose(file);

    if (!found)
        return NoMission(campaignFile, mission, "the file ends before it");
    if (line.empty())
        return NoMission(campaignFile, mission, "its line is empty");
    if (line.size() > kCampaignMaxLineLength)
        return NoMission(campaignFile, mission, "its line is too long");
    scenarioFile = line + kScenarioExtension;
    return CampaignLookup::Found;
}
