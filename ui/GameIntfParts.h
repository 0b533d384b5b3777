#pragma once
// The panel parts the game interface owns that are not built yet: the command bar, the unit
// view, the minimap, the information window and the map knowledge. Until each lands these
// placeholders hold its place in the panel with the operations the interface calls; they draw
// nothing and decide nothing.

#include "ui/GIControl.h"

#include <cstdint>

class SaveGameFile;

class CommandBar : public GIControl {
public:
    void Draw(Surface*, int32_t, int32_t) override {}
    // The mode follows the selection.
    void UpdateMode() {}
    void SetMode(int32_t mode) { mMode = mode; }
    void CancelPending() { mPendingCode = 0; }
    void ExecuteCommand(int32_t code) { mLastCode = code; }

    int32_t mHoverIndex = -1;
    int32_t mMode = 0;
    int32_t mPendingCode = 0;
    int32_t mLastCode = 0;
};

class UnitView : public GIControl {
public:
    void Draw(Surface*, int32_t, int32_t) override {}
};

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

class MapKnowledge {
public:
    void Update(float) {}
    bool Save(SaveGameFile&) const { return true; }
    bool Load(SaveGameFile&) { return true; }
    void FlashObject(int32_t) {}
};
