#pragma once
// One page of the information window: the big map, the creature and structure lists, the
// message log or the objectives. Every pane draws into the window surface its frame owns,
// inside the interior rectangle (border, border) to (border + width, border + height), and
// rebuilds its image only when its dirty flag says so.

#include <cstdint>
#include <vector>

class Surface;
struct Vector3;

// The window geometry shared by the information window and all its panes.
struct InfoFrame {
    bool highResolution = true; // the screen is 640 wide
    int32_t border = 6;         // 3 in low resolution
    int32_t width = 320;        // the interior; 160 in low resolution
    int32_t height = 320;
    Surface* surface = nullptr; // (width + 2 border) square, owned by the information window

    static InfoFrame ForScreenWidth(int32_t screenWidth) {
        InfoFrame frame;
        if (screenWidth != 640) {
            frame.highResolution = false;
            frame.border = 3;
            frame.width = 160;
            frame.height = 160;
        }
        return frame;
    }
    int32_t WindowSize() const { return width + 2 * border; }
    int32_t LineHeight() const { return highResolution ? 16 : 8; }
};

class InfoPane {
public:
    explicit InfoPane(InfoFrame* frame) : mFrame(frame) {}
    virtual ~InfoPane() = default;
    InfoPane(const InfoPane&) = delete;
    InfoPane& operator=(const InfoPane&) = delete;

    // Redraws the interior into the window surface; Draw clears the dirty flag after it.
    virtual void Rebuild() = 0;
    virtual void Scroll(int32_t dx, int32_t dy, bool pressed) { (void)dx, (void)dy, (void)pressed; }
    virtual void Zoom(int32_t delta, int32_t x, int32_t y) { (void)delta, (void)x, (void)y; }
    // The objects shown inside a rectangle of pane coordinates.
    virtual bool GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2) {
        (void)ids, (void)x1, (void)y1, (void)x2, (void)y2;
        return false;
    }
    // The world point under a pane point.
    virtual bool ScreenToWorld(Vector3& out, int32_t x, int32_t y) {
        (void)out, (void)x, (void)y;
        return false;
    }
    virtual void Toggle(bool on) { (void)on; }
    // Rebuilds when needed and copies the whole window, border included, to (x, y).
    virtual void Draw(Surface* target, int32_t x, int32_t y);

    void SetDirty() { mDirty = true; }
    bool IsDirty() const { return mDirty; }

protected:
    InfoFrame* mFrame;
    bool mDirty = true;
};
