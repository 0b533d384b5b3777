/*
 * Works out each light's share of a surface colour and holds the colour arithmetic for it. The
 * surface is scaled by the renderer's gamma (for a directional light also by how squarely the
 * normal faces it), filtered through the light's colour, then added to the running colour or, for
 * an ambient light with `add` clear, subtracted. EnterLocalFrame and LeaveLocalFrame must be
 * paired around each object, because a light saves just one direction.
 */
#include "common/renderer/Light.h"

#include "common/renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// A NaN product fails the first test and gives 0. In the default rounding mode halves go to the
// even neighbour: 101 * 0.5 = 50.5 gives 50.
int ScaleChannel(int channel, float factor) {
    const float scaled = static_cast<float>(channel) * factor;
    // Out-of-range products clamp before the conversion, which could not represent them.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(std::nearbyint(scaled));
}

} // namespace

Color ScaleColor(Color color, float factor) {
    return Color(ScaleChannel(color.GetRed(), factor), ScaleChannel(color.GetGreen(), factor),
                 ScaleChannel(color.GetBlue(), factor), color.GetAlpha());
}

Color ModulateColors(Color a, Color b) {
    // The shift divides by 256, not 255, so white times white is 65025 >> 8 = 254.
    return Color((a.GetRed() * b.GetRed()) >> 8, (a.GetGreen() * b.GetGreen()) >> 8,
                 (a.GetBlue() * b.GetBlue()) >> 8, (a.GetAlpha() * b.GetAlpha()) >> 8);
}

Color AccumulateColor(Color color, Color add) {
    return Color(color.GetRed() + add.GetRed(), color.GetGreen() + add.GetGreen(),
                 color.GetBlue() + add.GetBlue(), color.GetAlpha());
}

Color SubtractColor(Color color, Color remove) {
    return Color(color.GetRed() - remove.GetRed(), color.GetGreen() - remove.GetGreen(),
                 color.GetBlue() - remove.GetBlue(), color.GetAlpha());
}

Light::~Light() = default;

void Light::EnterLocalFrame(const Vector3&, const Quat&, float) {}

void Light::LeaveLocalFrame() {}

DirectionalLight::DirectionalLight(const Vector3& direction, int red, int green, int blue)
    : DirectionalLight(direction, Color(red, green, blue, 255)) {}

DirectionalLight::DirectionalLight(const Vector3& direction, Color color)
    : mDirection(Normalized(direction)), mSavedDirection(mDirection) {
    mColor = color;
}

void DirectionalLight::Illuminate(const Vector3&, const Vector3& normal, Color& color,
                                  Color surface, std::uint8_t add) {
    // Positive only when the normal faces against the light's direction. Gamma is applied before
    // ScaleColor clamps, so a high gamma saturates the surface but cannot push the share above the
    // light's own colour.
    const float intensity = -mDirection.Dot(normal) * gRenderer.mGamma;
    if (!(intensity > 0.0f) || !add)
        return;
    color = AccumulateColor(color, ModulateColors(mColor, ScaleColor(surface, intensity)));
}

void DirectionalLight::EnterLocalFrame(const Vector3&, const Quat& rotation, float) {
    mSavedDirection = mDirection;
    // The object's inverse rotation brings the direction into its frame. It starts from the saved
    // copy, so source and result are separate vectors.
    rotation.Inverse().Rotate(mSavedDirection, mDirection);
}

void DirectionalLight::LeaveLocalFrame() {
    mDirection = mSavedDirection;
}

AmbientLight::AmbientLight(Color color) {
    mColor = color;
    mKind = kKind;
}

void AmbientLight::Illuminate(const Vector3&, const Vector3&, Color& color, Color surface,
                              std::uint8_t add) {
    const Color share = ModulateColors(mColor, ScaleColor(surface, gRenderer.mGamma));
    color = add ? AccumulateColor(color, share) : SubtractColor(color, share);
}
