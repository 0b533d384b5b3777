#pragma once
// The console commands that act on the terrain: the clock ("Time", "Noon"), the day/night
// switch ("ClapOn", "ClapOff"), obstacle use ("Path") and the detail table ("DLev"). A terrain
// engine hands them in while it lives; they act on the engine that handed them in last.

class TerrainEngine;

void HandInTerrainConsoleCommands(TerrainEngine* terrain);
// Takes the commands back when they act on this engine; another engine's stay.
void TakeBackTerrainConsoleCommands(const TerrainEngine* terrain);
