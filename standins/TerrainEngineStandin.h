#pragma once
// Stand-in for the terrain engine until the terrain subsystem lands. The shell only owns and
// deletes one.

class TerrainEngine {
public:
    virtual ~TerrainEngine() = default;
    int Render() { return 0; }
};
