/*
 * Holds the one settings object, which starts with the header's defaults.
 */
#include "terrain/TerrainSettings.h"

TerrainSettings gTerrainSettings;
