#pragma once
// A colour in hue (degrees), saturation, value and alpha, for blending the day/night colours
// round the hue circle. A hue of kNoHue marks a grey.

#include "foundation/Color.h"

class HsvColor {
public:
    static constexpr float kNoHue = 1964.0f;

    void FromRgb(int r, int g, int b, int a);
    void Set(float h, float s, float v, float a);
    void Normalize();
    Color ToColor();
    void Scale(float factor); // all four components, hue included
    void Lerp(float weight, const HsvColor& from, const HsvColor& to);

    float mHue = kNoHue;
    float mSaturation = 0.0f;
    float mValue = 0.0f;
    float mAlpha = 1.0f;
};
