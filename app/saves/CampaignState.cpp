/*
 * Stores the campaign position as a single integer through SaveGameFile and checks its range when
 * reading it back.
 */
#include "app/saves/CampaignState.h"

#include "foundation/SaveGameFile.h"
#include "foundation/Debugger.h"

#include <limits>
#include <string>

namespace {

constexpr const char* kCannotOpen = "Couldn't open campaign save file";

} // namespace

bool WriteCampaignState(std::string_view stateFile, int32_t mission) {
    SaveGameFile file;
    if (!file.Create(stateFile)) {
        LogLine(kCannotOpen);
        return false;
    }
    file.WriteI32(mission);
    // The state counts as written only if Commit succeeds.
    return file.Commit();
}

bool ReadCampaignState(std::string_view stateFile, int32_t& mission) {
    SaveGameFile file;
    if (!file.OpenForReading(stateFile)) {
        LogLine(kCannotOpen);
        return false;
    }
    // Read into a local first, so the caller's `mission` changes only when the function returns
    // true.
    int32_t stored = 0;
    if (!file.ReadI32(stored))
        return false;
    // -1 is what a game outside the campaign writes; the next mission is then the first.
    if (stored < -1 || stored == std::numeric_limits<int32_t>::max()) {
        // The next mission is the index plus one: -1 leads to 0, while 2147483647 plus one would
        // overflow.
        file.Fail("mission " + std::to_string(stored) + " has no next mission");
        return false;
    }
    mission = stored;
    return true;
}
