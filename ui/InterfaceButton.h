#pragma once
// A bitmap button of the panel: normal, selected and rollover pictures, and a command id handed
// to the game interface when it is clicked. The game interface sets its state.

#include "ui/GIControl.h"

class InterfaceButton : public GIControl {
public:
    static constexpr uint32_t kNormal = 0, kSelected = 1, kRollover = 2;

    using GIControl::Create;
    // Null file names leave that picture out.
    bool Create(const platform::Rect* rect, const char* normal, const char* selected,
                const char* rollover, uint32_t commandId);
    bool OnLButtonUp(int32_t x, int32_t y) override;
    // The picture of the state; a state without its own picture shows the normal one.
    void Draw(Surface* target, int32_t x, int32_t y) override;

    uint32_t GetCommandId() const { return mCommandId; }

    Surface* mNormal = nullptr; // the bitmap manager's
    Surface* mSelected = nullptr;
    Surface* mRollover = nullptr;
    uint32_t mState = kNormal;

private:
    uint32_t mCommandId = 0;
};
