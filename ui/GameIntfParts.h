#pragma once
// The panel parts the game interface owns that are not built yet: the minimap. Until each lands
// these placeholders hold its place in the panel with the operations the interface calls; they draw
// nothing and decide nothing.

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
