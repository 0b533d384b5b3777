#pragma once
// The information window: a bordered window over the right of the 3D view that shows one of
// five pages at a time. It owns the window surface its pages draw into and the pages installed
// in its slots; every page operation goes to the page being shown. A slot may stay empty (the
// window then shows its border round an empty interior and its operations do nothing).

#include "ui/InfoPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class InterfaceServices;
class Surface;
struct Vector3;

class InfoView {
public:
    // Slots, in the order the page keys and buttons map to them.
    enum PaneIndex : uint32_t {
        kBigMapPane,
        kCreaturesPane,
        kStructuresPane,
        kMessageLogPane,
        kObjectivesPane,
        kPaneCount
    };

    // The geometry follows the screen width; the borders come from the services' bitmaps (a
    // missing one is left out). Without a window surface the window draws nothing.
    InfoView(int32_t screenWidth, InterfaceServices* services);
    ~InfoView();
    InfoView(const InfoView&) = delete;
    InfoView& operator=(const InfoView&) = delete;

    // The geometry the pages share, for a page being made.
    InfoFrame* GetSharedFrame() { return &mFrame; }
    const InfoFrame& GetFrame() const { return mFrame; }

    // Puts a page into a slot, replacing the one there; it is rebuilt before it is next drawn.
    // An index out of range keeps nothing.
    void InstallPane(uint32_t index, std::unique_ptr<InfoPane> pane);
    InfoPane* GetPane(uint32_t index) const;

    uint32_t GetCurrentPane() const { return mCurrent; }
    // Another page becomes current and is rebuilt before it is drawn; the current one again
    // changes nothing. An index out of range is refused.
    void SelectPane(uint32_t index);

    // The current page's operations, in window coordinates.
    void Scroll(int32_t dx, int32_t dy, bool pressed);
    void Zoom(int32_t delta, int32_t x, int32_t y);
    bool GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
    bool ScreenToWorld(Vector3& out, int32_t x, int32_t y);
    void Toggle(bool on);
    // The whole window, border included, at (x, y).
    void Draw(Surface* target, int32_t x, int32_t y);

    // Clears the interior to colour 0, for a page about to draw itself.
    static void ClearInterior(const InfoFrame& frame);

private:
    void DrawBorders(InterfaceServices* services);
    InfoPane* Current() const { return mPanes[mCurrent].get(); }

    InfoFrame mFrame;
    std::unique_ptr<Surface> mSurface;
    std::array<std::unique_ptr<InfoPane>, kPaneCount> mPanes;
    uint32_t mCurrent = kBigMapPane;
    bool mEmptyDrawn = false; // the interior was cleared for an empty slot
};
