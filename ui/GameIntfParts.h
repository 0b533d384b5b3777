#pragma once
// The panel parts the game interface owns that are not built yet: the minimap and the
// information window. Until each lands these placeholders hold its place in the panel
// with the operations the interface calls; they draw nothing and decide nothing.

#include "ui/GIControl.h"

#include <cstdint>

class MapView : public GIControl {
public:
    // Only the two minimap sizes.
    bool Create(const platform::Rect* rect) override {
        const int32_t width = rect ? rect->Width() : 0;
        return (width == 64 || width == 128) && GIControl::Create(rect);
    }
    void Draw(Surface*, int32_t, int32_t) override {}
    void CentreOn(float, float) {}
    void RespondToAlert() {}
};

class InfoView {
public:
    void SelectPane(int32_t pane) { mPane = pane; }
    int32_t GetPane() const { return mPane; }
    void Scroll(int32_t, int32_t, bool) {}
    void Zoom(int32_t) {}
    void Draw(Surface*) {}

private:
    int32_t mPane = 0;
};
