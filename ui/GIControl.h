#pragma once
// A control of the interface panel: a rectangle (right and bottom exclusive) that takes clicks,
// double clicks and a pointer hovering, draws itself, and may wait for a point or an object
// picked in the world. The defaults take a click inside the rectangle and are done with any
// target.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>

class GameThing;
class Surface;
struct Vector3;

class GIControl {
public:
    static constexpr int kTooltipSize = 256;

    GIControl() = default;
    virtual ~GIControl() = default;
    GIControl(const GIControl&) = delete;
    GIControl& operator=(const GIControl&) = delete;

    virtual bool Create(const platform::Rect* rect);
    // True when the click is handled and goes to no other control.
    virtual bool OnLButtonUp(int32_t x, int32_t y) { return Contains(x, y); }
    virtual bool OnRButtonUp(int32_t x, int32_t y) { return Contains(x, y); }
    virtual bool OnLButtonDblClk(int32_t x, int32_t y) { return Contains(x, y); }
    // Copies the localised tooltip, at most kTooltipSize characters, into a zeroed buffer of
    // more than kTooltipSize bytes.
    virtual void GetTooltip(int32_t x, int32_t y, char* out);
    virtual void Draw(Surface* target, int32_t x, int32_t y) = 0;
    // True when the control is done waiting for a target.
    virtual bool OnTargetPoint(const Vector3*) { return true; }
    virtual bool OnTargetObject(GameThing*) { return true; }

    bool Contains(int32_t x, int32_t y) const {
        return mRect.left <= x && x < mRect.right && mRect.top <= y && y < mRect.bottom;
    }
    const platform::Rect& GetRect() const { return mRect; }
    void SetTooltipKey(const char* key) { mTooltipKey = key; }
    const char* GetTooltipKey() const { return mTooltipKey; }

    uint32_t mFlags = 0;

protected:
    const char* mTooltipKey = "NEED ID";
    platform::Rect mRect;
};
