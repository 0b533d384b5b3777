#pragma once
// The clock that runs from noon through midnight back to noon, and the light it gives: one
// light direction, a directional, an ambient and a sky colour, recomputed whenever the clock
// moves. The schedule is built once per scenario from its environment values and the eight
// light directions of the terrain file, whose per-point light masks shade the terrain.

#include "common/math/Vector3.h"
#include "terrain/HsvColor.h"

#include <cstdint>

class Atlas;

struct DayNightKeyframe {
    std::int32_t kind = 0; // 0 no light direction, 1 direction, 2 direction with a mask bit
    float time = 0.0f;     // fraction of the day: 0 noon, 0.5 midnight, 1 noon again
    HsvColor light;
    HsvColor sky;
    float ambientFraction = 0.0f;
    float ambientScale = 0.0f;
    float elevation = 0.0f; // radians above the ground plane
    float azimuth = 0.0f;
    std::uint8_t maskBit = 0;
};

// A scenario's day/night values, in the order the scenario file gives them. Colours are r, g,
// b of day, sunset, night and sunrise.
struct DayNightValues {
    std::uint32_t dayLength = 86400; // seconds
    std::uint32_t sunsetSeconds = 0; // after noon
    int sky[4][3] = {};
    int light[4][3] = {};
    float dayAmbientFraction = 0.0f, dayAmbientScale = 0.0f;
    float unused1 = 0.0f;
    float sunsetAmbientScale = 0.0f;
    float nightAmbientFraction = 0.0f, nightAmbientScale = 0.0f;
    float unused2 = 0.0f;
    float sunriseAmbientScale = 0.0f;
};

class DayNightCycle {
public:
    static constexpr int kMaxKeyframes = 22;

    DayNightCycle();
    void Init(const Atlas* atlas);

    // False, with its log line, when the sunset is not between noon and midnight.
    bool Setup(const DayNightValues& values);
    void Advance(float seconds);
    void SetTime(float fraction);

    // Packed ARGB colour of a terrain vertex with this light mask and unit normal.
    std::uint32_t ShadeVertex(std::uint8_t mask, const Vector3& normal) const;
    float GetLightFactor(std::uint8_t mask) const;
    float GetLightAt(const Vector3& point) const;

    // 0, or 1 without adding when the schedule is full.
    int AddKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb, float fraction,
                    float scale);
    int AddLitKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb, float fraction,
                       float scale, const Vector3& direction);
    int AddShadowKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb,
                          float fraction, float scale, const Vector3& direction,
                          std::uint8_t maskBit);

    // The 256-entry ramp the shading ends in; null gives the identity.
    void SetGammaRamp(const std::uint8_t* ramp) { mGammaRamp = ramp; }
    void SetShadowsOn(bool on) { mShadowsOn = on; }
    void SetDim(bool dim);

    // The clock straight to noon, keeping the light it had (the console's "Noon").
    void ResetClockToNoon() { mTime = 0.0f; }
    // The switch the console's "ClapOn" (0) and "ClapOff" (1) set.
    void SetSwitch(std::uint8_t value) { mSwitch = value; }
    std::uint8_t GetSwitch() const { return mSwitch; }
    float GetTime() const { return mTime; }
    float GetDayLength() const { return mDayLength; }
    float GetSunsetTime() const { return mSunsetTime; }
    float GetSunriseTime() const { return mSunriseTime; }
    int GetKeyframeCount() const { return mKeyframeCount; }
    const DayNightKeyframe& GetKeyframe(int i) const { return mKeyframes[i]; }
    int GetLowerKeyframe() const { return mLower; }
    int GetUpperKeyframe() const { return mUpper; }
    float GetLowerWeight() const { return mLowerWeight; }
    float GetUpperWeight() const { return mUpperWeight; }
    const Vector3& GetLightDirection() const { return mLightDirection; }
    const int* GetLightColor() const { return mLightColor; }
    const int* GetSkyColor() const { return mSkyColor; }
    const int* GetAmbientColor() const { return mAmbientColor; }

private:
    int Append(int kind, float time, int lr, int lg, int lb, int sr, int sg, int sb, float fraction,
               float scale, const Vector3& direction, std::uint8_t maskBit);
    void Recompute();

    float mTime = 0.0f;
    float mDayLength = 86400.0f;
    int mKeyframeCount = 0;
    int mLower = 0, mUpper = 0;
    float mLowerWeight = 1.0f, mUpperWeight = 0.0f;
    float mAmbientFraction = 0.0f, mAmbientComplement = 1.0f;
    Vector3 mLightDirection{0.0f, 0.0f, -1.0f};
    int mLightColor[3] = {};
    int mSkyColor[3] = {};
    int mAmbientColor[3] = {};
    float mSunsetTime = 0.0f, mSunriseTime = 0.0f;
    bool mDim = false;
    float mDimFactor = 0.5f;
    DayNightKeyframe mKeyframes[kMaxKeyframes];
    const Atlas* mAtlas = nullptr;
    const std::uint8_t* mGammaRamp = nullptr;
    bool mShadowsOn = true;
    std::uint8_t mSwitch = 0;
};
