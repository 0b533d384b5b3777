/*
 * Takes the world's y extent from the terrain and drops the x, marks objects found by id for
 * removal, and reports no anima.
 */
#include "server/ScriptStandaloneGame.h"

#include "world/ObjectDatabase.h"

float ScriptStandaloneGame::GetWorldSizeY() const {
    float x = 0.0f, y = 0.0f;
    mObjects.GetTerrain().GetWorldSize(x, y);
    return y;
}

void ScriptStandaloneGame::RemoveObject(int32_t id) {
    mObjects.MarkForRemoval(mObjects.Find(id));
}

void ScriptStandaloneGame::GetPlayerAnima(int32_t, float amounts[3]) const {
    amounts[0] = amounts[1] = amounts[2] = 0.0f;
}
