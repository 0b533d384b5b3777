#pragma once
// Stand-in for the in-game interface until it lands: starts, draws nothing and stops.

class GameIntf {
public:
    GameIntf() = default;
    virtual ~GameIntf() = default;

    bool Init() { return true; }
    void Shutdown() {}
    void Draw() {}
    void DrawWorldOverlays() {}
    void Invalidate() {}
    int GetPanelLeft() const { return 640; }
    bool IsPanelShown() const { return false; }
};
