#pragma once
// The panel part the game interface owns that is not built yet: the information window. Until
// it lands this placeholder holds its place with the operations the interface calls; it draws
// nothing and decides nothing.

#include "ui/GIControl.h"

#include <cstdint>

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
