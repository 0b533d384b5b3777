/*
 * Keeps one factory pointer for the whole program, which decides the reader that each later
 * MakeScenarioScript call builds; sections already made are not affected by a new install.
 */
#include "world/ScenarioScriptSection.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Debugger.h"

namespace {
ScenarioScriptFactory gFactory = nullptr;
} // namespace

bool ScenarioScriptSection::Read(std::istream& file, std::int32_t levelGroup) {
    (void)levelGroup;
    std::uint32_t counts[3] = {};
    for (std::uint32_t& count : counts) {
        if (!ReadU32(file, count)) {
            LogLine("*** error reading the scenario script");
            return false;
        }
    }
    // A nonzero count fails the read with the stream just past the three counts, so nothing of the
    // script's body has been consumed.
    if (counts[0] != 0 || counts[1] != 0 || counts[2] != 0) {
        LogLine("*** this build cannot run scenario scripts; the script must be empty");
        return false;
    }
    return true;
}

void InstallScenarioScriptFactory(ScenarioScriptFactory factory) {
    gFactory = factory;
}

std::unique_ptr<ScenarioScriptSection> MakeScenarioScript() {
    return gFactory ? gFactory() : std::make_unique<ScenarioScriptSection>();
}
