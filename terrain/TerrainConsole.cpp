/*
 * Registers the terrain commands by name and runs them on the one engine held in a file-wide
 * pointer. A handler reads its arguments from the console, checks that pointer, acts, and returns
 * false if it was refused, lacked a number or found no engine or cycle. Handing in a new engine
 * redirects the commands at once, so an engine must take them back before it dies.
 */
#include "terrain/TerrainConsole.h"

#include "foundation/ConsoleCommand.h"
#include "terrain/TerrainEngine.h"

namespace {

TerrainEngine* gConsoleTerrain = nullptr;

// The cycle of the console's engine for a command that changes the shared game; null while it
// is refused or there is none.
DayNightCycle* SharedDayNight() {
    if (ConsoleRefusesSharedChange() || !gConsoleTerrain)
        return nullptr;
    return gConsoleTerrain->GetDayNight();
}

bool Time() {
    float time = 0.0f;
    // The refusal comes before NextConsoleFloat, so a refused command leaves its argument unread.
    if (ConsoleRefusesSharedChange() || !NextConsoleFloat(time))
        return false;
    DayNightCycle* cycle = SharedDayNight();
    if (cycle)
        cycle->SetTime(time);
    return cycle != nullptr;
}

bool Noon() {
    DayNightCycle* cycle = SharedDayNight();
    if (cycle)
        cycle->ResetClockToNoon();
    return cycle != nullptr;
}

bool SetSwitch(std::uint8_t value) {
    DayNightCycle* cycle = SharedDayNight();
    if (cycle)
        cycle->SetSwitch(value);
    return cycle != nullptr;
}

bool ClapOn() {
    return SetSwitch(0);
}

bool ClapOff() {
    return SetSwitch(1);
}

bool Path() {
    if (ConsoleRefusesSharedChange() || !gConsoleTerrain)
        return false;
    gConsoleTerrain->ToggleObstacles();
    return true;
}

// Alone among these commands, it does not ask ConsoleRefusesSharedChange. The detail table is set
// without naming an engine, then the engine is flagged to rebuild.
bool DLev() {
    int index = 0;
    float value = 0.0f;
    if (!NextConsoleInt(index) || !NextConsoleFloat(value) || !gConsoleTerrain)
        return false;
    SetTerrainDetailValue(index, value);
    gConsoleTerrain->mRebuild = 1;
    return true;
}

struct Command {
    const char* name;
    ConsoleHandler handler;
};

constexpr Command kCommands[] = {{"Time", Time},       {"Noon", Noon}, {"ClapOn", ClapOn},
                                 {"ClapOff", ClapOff}, {"Path", Path}, {"DLev", DLev}};

} // namespace

void HandInTerrainConsoleCommands(TerrainEngine* terrain) {
    gConsoleTerrain = terrain;
    // A null engine sets null handlers, which is how the commands are withdrawn.
    for (const Command& command : kCommands)
        SetConsoleHandler(command.name, terrain ? command.handler : nullptr);
}

void TakeBackTerrainConsoleCommands(const TerrainEngine* terrain) {
    if (terrain == gConsoleTerrain)
        HandInTerrainConsoleCommands(nullptr);
}
