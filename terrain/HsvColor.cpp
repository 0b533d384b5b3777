/*
 * Converts colours between RGB and HSV, scales them and blends them. Set, Scale, ToColor and a
 * true blend in Lerp end in or begin with Normalize, which brings the components into range and
 * gives a colour without saturation the kNoHue marker. The other methods rely on that marker to
 * tell greys from colours with a hue.
 */
#include "terrain/HsvColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole degrees modulo 360 plus the fraction; 360 itself stays.
float WrapPositive(float hue) {
    if (hue <= 360.0f)
        return hue;
    // 725.5 splits into 725 and 0.5, and comes out as 5.5.
    const float whole = std::floor(hue);
    return std::fmod(whole, 360.0f) + (hue - whole);
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Adding a half rounds to the nearest step for values from 0 to 1: 0.5 gives 128.
int ToChannel(float value) {
    return int(value * 255.0f + 0.5f);
}

} // namespace

void HsvColor::FromRgb(int r, int g, int b, int a) {
    const int maximum = std::max({r, g, b});
    const int minimum = std::min({r, g, b});
    mValue = float(maximum) / 255.0f;
    mSaturation = maximum == 0 ? 0.0f : float(maximum - minimum) / float(maximum);
    mAlpha = float(a) / 255.0f;
    // Equal channels leave no spread to divide by below, so greys return here.
    if (mSaturation == 0.0f) {
        mHue = kNoHue;
        return;
    }
    const float d = float(maximum - minimum);
    float hue;
    if (r == maximum)
        hue = float(g - b) / d;
    else if (g != maximum)
        hue = float(r - g) / d + 4.0f;
    else
        hue = float(b - r) / d + 2.0f;
    // Each sixth of the circle is 60 degrees. For (255, 0, 51) the hue is -0.2, so -12, and turns
    // into 348.
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    mHue = hue;
}

void HsvColor::Set(float h, float s, float v, float a) {
    mHue = h;
    mSaturation = s;
    mValue = v;
    mAlpha = a;
    Normalize();
}

void HsvColor::Normalize() {
    // The marker lies above 360 and would wrap to 164, an ordinary hue, if it were not let
    // through.
    if (mHue != kNoHue) {
        if (std::isnan(mHue))
            mHue = 0.0f;
        else if (mHue > 360.0f)
            mHue = WrapPositive(mHue);
        else if (mHue < 0.0f)
            mHue = 360.0f - WrapPositive(-mHue);
    }
    mSaturation = std::isnan(mSaturation) ? 0.0f : Clamp01(mSaturation);
    mValue = std::isnan(mValue) ? 0.0f : Clamp01(mValue);
    mAlpha = std::isnan(mAlpha) ? 1.0f : Clamp01(mAlpha);
    if (mSaturation == 0.0f)
        mHue = kNoHue;
}

Color HsvColor::ToColor() {
    Normalize();
    const int alpha = ToChannel(mAlpha);
    const float v = mValue, s = mSaturation;
    if (s == 0.0f)
        return Color(ToChannel(v), ToChannel(v), ToChannel(v), alpha);
    // Normalize leaves 360 standing, which is the same red as 0 and would otherwise fall past the
    // last sector.
    const float hue = mHue >= 360.0f ? 0.0f : mHue;
    const int sector = std::clamp(int(std::floor(hue / 60.0f)), 0, 5);
    const float f = hue / 60.0f - float(sector);
    // Hue 90 at full saturation and value lies halfway through sector 1: q is 0.5, giving (128,
    // 255, 0).
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    float r, g, b;
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return Color(ToChannel(r), ToChannel(g), ToChannel(b), alpha);
}

void HsvColor::Scale(float factor) {
    // A grey's scaled marker is no longer kNoHue, but its saturation of 0 makes Normalize put it
    // back.
    Set(mHue * factor, mSaturation * factor, mValue * factor, mAlpha * factor);
}

// Greys take the other colour's hue; two hues meet the short way round the circle.
void HsvColor::Lerp(float weight, const HsvColor& from, const HsvColor& to) {
    if (weight < 0.001f) {
        *this = from;
        return;
    }
    if (weight >= 0.999f) {
        *this = to;
        return;
    }
    const bool fromHue = from.mHue != kNoHue, toHue = to.mHue != kNoHue;
    // The saturation grows from 0, so the grey takes on the colour gradually with no jump in hue.
    if (!fromHue && toHue) {
        mHue = to.mHue;
        mSaturation = to.mSaturation * weight;
    } else if (!fromHue) {
        mHue = kNoHue;
        mSaturation = 0.0f;
    } else if (!toHue) {
        mHue = from.mHue;
        mSaturation = from.mSaturation * (1.0f - weight);
    } else {
        float a = from.mHue, b = to.mHue;
        // From 350 to 10 the goal becomes 370; a weight of 0.75 gives 365, which Normalize wraps
        // to 5.
        if (a < b - 180.0f)
            a += 360.0f;
        else if (b < a - 180.0f)
            b += 360.0f;
        mHue = a + (b - a) * weight;
        mSaturation = from.mSaturation + (to.mSaturation - from.mSaturation) * weight;
    }
    mValue = from.mValue + (to.mValue - from.mValue) * weight;
    mAlpha = from.mAlpha + (to.mAlpha - from.mAlpha) * weight;
    Normalize();
}
