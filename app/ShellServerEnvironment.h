#pragma once
// What the shell gives the server and the viewpoint: the terrain's heights, water and viewpoint
// bounds, and the game clock. Without a terrain the ground is flat at 0.

#include "server/ServerEnvironment.h"

class ShellServerEnvironment : public ServerEnvironment {
public:
    int32_t GetGameClock() const override;
    bool HasTerrain() const override;
    float GetTerrainHeight(float x, float y) const override;
    float GetWaterLevel() const override;
    void GetStartView(float bounds[4]) const override;
};

// The one the shell hands to the viewpoint class and the server.
ShellServerEnvironment& GetShellServerEnvironment();
