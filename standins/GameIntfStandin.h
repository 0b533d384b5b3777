#pragma once
// Stand-in for the in-game interface until it lands: starts, blanks the screen round the view
// where its panels will be, and stops. It keeps the last message line so the shell's messages
// can be seen.

#include <cstdint>
#include <string>
#include <vector>

class GameIntf {
public:
    GameIntf() = default;
    virtual ~GameIntf() = default;

    bool Init() { return true; }
    void Shutdown() {}
    void Draw();
    void DrawWorldOverlays() {}
    void Invalidate() {}
    int GetPanelLeft() const { return 640; }
    bool IsPanelShown() const { return false; }
    // A message line from a player, or from no player (-1).
    void AddMessageLine(int32_t player, const char* text) {
        mLastMessagePlayer = player;
        mLastMessage = text ? text : "";
    }

    std::vector<int32_t> mSelection; // object ids; the first is the console's selected object
    uint8_t mShowCollisionBoxes = 0;

    int32_t mLastMessagePlayer = 0;
    std::string mLastMessage;
};
