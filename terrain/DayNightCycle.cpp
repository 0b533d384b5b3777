/*
 * Turns a scenario's day values into a time-ordered row of keyframes and derives the current light
 * from the two that enclose the clock. Setup fills the row but leaves the clock and the colours
 * alone; Advance and SetTime move the clock and run Recompute, which stores the weights, direction
 * and colours. The shading calls only read that stored state, so they answer for the last
 * recomputed moment. The terrain file supplies the light directions and the light mask of a point.
 */
#include "terrain/DayNightCycle.h"

#include "foundation/Debugger.h"
#include "terrain/Atlas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Vector3 kOverhead{0.0f, 0.0f, 1.0f};
constexpr Vector3 kDefaultDirection{0.0f, 0.0f, -1.0f};

// The order matches the colour rows of DayNightValues and the fractions and scales arrays in
// Setup, which are all indexed by it.
enum Period { kDay, kSunset, kNight, kSunrise };

void StoreRgb(Color color, int (&rgb)[3]) {
    rgb[0] = color.GetRed();
    rgb[1] = color.GetGreen();
    rgb[2] = color.GetBlue();
}

} // namespace

DayNightCycle::DayNightCycle() = default;

// Everything returns to its default, including the gamma ramp, the shadow and dim switches and the
// schedule, so those are set after this call.
void DayNightCycle::Init(const Atlas* atlas) {
    *this = DayNightCycle();
    mAtlas = atlas;
}

int DayNightCycle::Append(int kind, float time, int lr, int lg, int lb, int sr, int sg, int sb,
                          float fraction, float scale, const Vector3& direction,
                          std::uint8_t maskBit) {
    if (mKeyframeCount >= kMaxKeyframes)
        return 1;
    DayNightKeyframe& key = mKeyframes[mKeyframeCount++];
    key.kind = kind;
    key.time = time;
    key.light.FromRgb(lr, lg, lb, 255);
    key.sky.FromRgb(sr, sg, sb, 255);
    key.ambientFraction = fraction;
    key.ambientScale = scale;
    // The direction is kept as two angles so that Recompute can blend it and still get a unit
    // vector. Its length does not matter here; straight up gives an elevation of pi / 2 and an
    // azimuth of 0.
    key.elevation = std::atan2(direction.z, std::hypot(direction.x, direction.y));
    key.azimuth = std::atan2(direction.y, direction.x);
    key.maskBit = maskBit;
    return 0;
}

int DayNightCycle::AddKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb,
                               float fraction, float scale) {
    return Append(0, time, lr, lg, lb, sr, sg, sb, fraction, scale, kDefaultDirection, 0);
}

int DayNightCycle::AddLitKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb,
                                  float fraction, float scale, const Vector3& direction) {
    return Append(1, time, lr, lg, lb, sr, sg, sb, fraction, scale, direction, 0);
}

int DayNightCycle::AddShadowKeyframe(float time, int lr, int lg, int lb, int sr, int sg, int sb,
                                     float fraction, float scale, const Vector3& direction,
                                     std::uint8_t maskBit) {
    return Append(2, time, lr, lg, lb, sr, sg, sb, fraction, scale, direction, maskBit);
}

bool DayNightCycle::Setup(const DayNightValues& v) {
    // A day length of zero becomes -1 and is refused below, before any member changes, so a failed
    // Setup keeps the former schedule.
    const double s = v.dayLength ? double(v.sunsetSeconds) / double(v.dayLength) : -1.0;
    if (!(s >= 0.0 && s <= 0.5)) {
        LogLine("error sunset can't occur before noon or after midnight");
        return false;
    }
    const float sunset = float(s);
    mSunsetTime = sunset;
    mDayLength = float(v.dayLength);
    mSunriseTime = 1.0f - sunset;
    mKeyframeCount = 0;
    // The stretch from noon to sunset and the one from sunset to midnight are each cut in five.
    // With sunset at 21600 of 86400 seconds, sunset is 0.25 and both steps are 0.05.
    const float step = 0.2f * sunset, nightStep = 0.2f * (0.5f - sunset);
    // A fraction of 1 at sunset and sunrise makes all the light ambient there, so no directional
    // light is left while the direction changes over.
    const float fractions[4] = {v.dayAmbientFraction, 1.0f, v.nightAmbientFraction, 1.0f};
    const float scales[4] = {v.dayAmbientScale, v.sunsetAmbientScale, v.nightAmbientScale,
                             v.sunriseAmbientScale};
    const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    auto direction = [&](int k) { return file ? file->GetLightDirection(k) : kOverhead; };
    auto lit = [&](float time, Period p) {
        AddLitKeyframe(time, v.light[p][0], v.light[p][1], v.light[p][2], v.sky[p][0], v.sky[p][1],
                       v.sky[p][2], fractions[p], scales[p], kOverhead);
    };
    auto plain = [&](float time, Period p) {
        AddKeyframe(time, v.light[p][0], v.light[p][1], v.light[p][2], v.sky[p][0], v.sky[p][1],
                    v.sky[p][2], fractions[p], scales[p]);
    };
    // Four shadowed steps after a start time, lit from directions first .. first + 3.
    auto shadowed = [&](float start, float by, int first, Period p) {
        // Direction k goes with mask bit k: first = 4 uses bits 4 to 7, first = 0 bits 0 to 3.
        for (int i = 0; i < 4; ++i)
            AddShadowKeyframe(start + by * float(i + 1), v.light[p][0], v.light[p][1],
                              v.light[p][2], v.sky[p][0], v.sky[p][1], v.sky[p][2], fractions[p],
                              scales[p], direction(first + i), std::uint8_t(1u << (first + i)));
    };
    // Keyframes must go in by rising time, as Recompute searches them in that order. These calls
    // add 21, within kMaxKeyframes, and both ends hold the day values so that the clock wraps
    // without a jump.
    lit(0.0f, kDay);
    shadowed(0.0f, step, 4, kDay);
    plain(sunset, kSunset);
    shadowed(sunset, nightStep, 0, kNight);
    lit(0.5f, kNight);
    shadowed(0.5f, nightStep, 4, kNight);
    plain(1.0f - sunset, kSunrise);
    shadowed(1.0f - sunset, step, 0, kDay);
    lit(1.0f, kDay);
    return true;
}

void DayNightCycle::Advance(float seconds) {
    // The negated test also turns a NaN into no movement.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // A step is capped at one day, so a single subtraction brings the clock back into range.
    mTime += std::min(seconds, mDayLength) / mDayLength;
    if (mTime > 1.0f)
        mTime -= 1.0f;
    Recompute();
}

void DayNightCycle::SetTime(float fraction) {
    mTime = std::isnan(fraction) || fraction < 0.0f ? 0.0f : std::min(fraction, 0.99f);
    Recompute();
}

void DayNightCycle::SetDim(bool dim) {
    mDim = dim;
}

void DayNightCycle::Recompute() {
    float w = 0.0f;
    if (mKeyframeCount < 2) {
        mLower = mUpper = 0;
    } else {
        mLower = 0;
        // The last keyframe before the clock wins, and stopping at count - 2 leaves room for an
        // upper one. At 0.07 between keys at 0.05 and 0.10, w is 0.4.
        for (int i = 1; i <= mKeyframeCount - 2; ++i) {
            if (mKeyframes[i].time < mTime)
                mLower = i;
        }
        mUpper = mLower + 1;
        // Keyframes may share a time (a sunset at noon); such an interval is taken whole.
        const float span = mKeyframes[mUpper].time - mKeyframes[mLower].time;
        if (span > 0.0f)
            w = std::clamp((mTime - mKeyframes[mLower].time) / span, 0.0f, 1.0f);
    }
    mLowerWeight = 1.0f - w;
    mUpperWeight = w;
    const DayNightKeyframe& lower = mKeyframes[mLower];
    const DayNightKeyframe& upper = mKeyframes[mUpper];
    const float a = lower.ambientFraction * (1.0f - w) + upper.ambientFraction * w;
    const float k = lower.ambientScale * (1.0f - w) + upper.ambientScale * w;
    mAmbientFraction = a;
    mAmbientComplement = 1.0f - a;

    float elevation, azimuth;
    bool blended = true;
    // A keyframe of kind 0 has only a placeholder direction, so its neighbour's is used unblended
    // and the colours fade instead. Between two keyframes that both have directions the angles
    // move and the lower one's colours hold.
    if (lower.kind == 0 && upper.kind != 0) {
        elevation = upper.elevation, azimuth = upper.azimuth;
    } else if (lower.kind != 0 && upper.kind == 0) {
        elevation = lower.elevation, azimuth = lower.azimuth;
    } else {
        elevation = lower.elevation + (upper.elevation - lower.elevation) * w;
        azimuth = lower.azimuth + (upper.azimuth - lower.azimuth) * w;
        blended = false;
    }
    mLightDirection = Vector3(std::cos(elevation) * std::cos(azimuth),
                              std::cos(elevation) * std::sin(azimuth), std::sin(elevation));

    HsvColor light = lower.light;
    HsvColor sky = lower.sky;
    if (blended) {
        light.Lerp(w, lower.light, upper.light);
        sky.Lerp(w, lower.sky, upper.sky);
    }
    // With a = 0.25 and k = 0.8 the ambient part is the light scaled by 0.2 and the directional
    // part the light scaled by 0.75.
    HsvColor ambient = light;
    ambient.Scale(k * a);
    HsvColor directional = light;
    directional.Scale(1.0f - a);
    StoreRgb(ambient.ToColor(), mAmbientColor);
    StoreRgb(directional.ToColor(), mLightColor);
    StoreRgb(sky.ToColor(), mSkyColor);
    // Dimming works on colours just derived afresh, so repeated calls do not darken them further;
    // a change of the switch shows at the next Recompute.
    if (mDim) {
        for (int c = 0; c < 3; ++c) {
            mAmbientColor[c] = int(float(mAmbientColor[c]) * mDimFactor);
            mLightColor[c] = int(float(mLightColor[c]) * mDimFactor);
            mSkyColor[c] = int(float(mSkyColor[c]) * mDimFactor);
        }
    }
}

float DayNightCycle::GetLightFactor(std::uint8_t mask) const {
    const DayNightKeyframe& lower = mKeyframes[mLower];
    const DayNightKeyframe& upper = mKeyframes[mUpper];
    if (!mShadowsOn || (lower.kind != 2 && upper.kind != 2))
        return mLowerWeight + mUpperWeight;
    // Only a shadow keyframe can withhold its weight. With weights 0.75 and 0.25 and just the
    // lower one's bit in the mask, the factor is 0.75.
    float factor = 0.0f;
    if (lower.kind != 2 || (mask & lower.maskBit))
        factor += mLowerWeight;
    if (upper.kind != 2 || (mask & upper.maskBit))
        factor += mUpperWeight;
    return factor;
}

float DayNightCycle::GetLightAt(const Vector3& point) const {
    // Without a file every mask bit counts as set, which gives full light.
    const QuadrantFile* file = mAtlas ? mAtlas->GetFile() : nullptr;
    return GetLightFactor(file ? file->GetLightMask(point) : std::uint8_t(0xFF));
}

// Directional light by the facing and the light factor over the ambient, through the gamma
// ramp; a bright vertex saturates at the ramp's top rather than wrapping round to dark.
std::uint32_t DayNightCycle::ShadeVertex(std::uint8_t mask, const Vector3& normal) const {
    const float d = mLightDirection.Dot(normal);
    if (d <= 0.0f)
        return 0xFF000000u | std::uint32_t(mAmbientColor[0]) << 16 |
               std::uint32_t(mAmbientColor[1]) << 8 | std::uint32_t(mAmbientColor[2]);
    // The factor is in 256ths, matching the shift below: 0.5 gives 128, so a light channel of 200
    // adds 100 to the ambient.
    const int intensity = int(GetLightFactor(mask) * d * 256.0f + 0.5f); // rounds: both are >= 0
    std::uint32_t channels[3];
    for (int c = 0; c < 3; ++c) {
        const int index = std::min(((mLightColor[c] * intensity) >> 8) + mAmbientColor[c], 255);
        channels[c] = mGammaRamp ? mGammaRamp[index] : std::uint32_t(index);
    }
    return 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
}
