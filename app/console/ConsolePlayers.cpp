// Console commands for players, the campaign and the network tolerances.
#include "app/Application.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleObjectState.h"
#include "app/console/ConsoleSupport.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "server/GameEnd.h"
#include "server/RealServer.h"
#include "server/ServerFront.h"

#include <algorithm>

// Changed by MoreSplurt, which copies the new value into the settings.
uint8_t gExtraGore = 0;

namespace console {

namespace {

// Turn tolerances are stored in radians but typed and logged in degrees; this factor serves the
// log.
constexpr float kRadiansToDegrees = 180.0f / 3.14159265f;

// The current level's entry, with the argument read first so that a bare command changes nothing.
float* CurrentTolerance(float (&table)[kDeadReckonLevels], float& argument) {
    const Settings* settings = GetSettings();
    if (!settings || !NextFloat(argument))
        return nullptr;
    // Points into the global table itself, so the caller's write changes the tolerance of the
    // current level and leaves the other levels alone.
    return &table[DeadReckonIndex(settings->DeadReckon)];
}

} // namespace

bool BioPower() {
    int32_t factor = 0;
    if (RefusedWhenNetworked() || !NextInt(factor))
        return false;
    gPlayerFactor = float(factor);
    return true;
}

bool DumpStats() {
    if (RefusedWhenNetworked())
        return false;
    // The argument is optional: the result of NextInt is ignored, and the player starts out as 1
    // for a bare command.
    int32_t player = 1;
    NextInt(player);
    DumpPlayerStats(player);
    return true;
}

bool ScrewYouGuys() {
    if (RefusedWhenNetworked())
        return false;
    // Without a hosted game nobody is eliminated, yet the command still reports success.
    if (RealServer* host = GetHostServer())
        EliminatePlayer(*host, GetLocalPlayer());
    return true;
}

bool SaveCampaign() {
    if (RefusedWhenNetworked())
        return false;
    gApplication.SaveCampaignState();
    return true;
}

bool MoreSplurt() {
    Settings* settings = GetSettings();
    if (RefusedWhenNetworked() || !settings)
        return false;
    // The global is what gets flipped, and the setting then follows it, whatever the setting held
    // before.
    Toggle(gExtraGore);
    settings->ExtraGore = gExtraGore;
    return true;
}

bool DRDist() {
    float distance = 0.0f;
    float* tolerance = CurrentTolerance(gDeadReckonDistance, distance);
    if (!tolerance)
        return false;
    // The old value has to be logged before the assignment, since the pointer refers to the live
    // entry.
    gDebugger << "dist tolerance was " << *tolerance << '\n';
    *tolerance = distance;
    gDebugger << "dist tolerance is now " << *tolerance << '\n' << std::flush;
    gDebugger.Flush();
    return true;
}

bool DRTurn() {
    float degrees = 0.0f;
    float* tolerance = CurrentTolerance(gDeadReckonTurn, degrees);
    if (!tolerance)
        return false;
    // Converts the stored radians for display, while the typed degrees are converted the other way
    // below: typing 90 stores about 1.571, which the next call logs as about 90.
    gDebugger << "turn tolerance was " << *tolerance * kRadiansToDegrees << " degrees " << '\n'
              << std::flush;
    *tolerance = degrees * kDegreesToRadians;
    gDebugger.Flush();
    return true;
}

bool DRLevel() {
    Settings* settings = GetSettings();
    int32_t level = 0;
    if (!settings || !NextInt(level))
        return false;
    gDebugger << "dr level was " << settings->DeadReckon << '\n';
    // The typed level passes through DeadReckonIndex before it is stored, the same mapping
    // CurrentTolerance uses to choose a table entry. The second log line therefore shows the level
    // in effect, not the number typed.
    settings->DeadReckon = DeadReckonIndex(level);
    SetDeadReckonLevel(settings->DeadReckon);
    gDebugger << "dr level is " << settings->DeadReckon << '\n' << std::flush;
    gDebugger.Flush();
    return true;
}

} // namespace console
