#pragma once
// The lit vertex of all the program's own geometry: position, a fourth word (reserved, or the
// reciprocal w of a screen-space vertex), diffuse and specular colour, texture coordinates.
// It is the device's lit-vertex layout, so arrays of it go to the draw calls as they are.

#include "foundation/Color.h"
#include "platform/graphics/D3DTypes.h"

#include <bit>

struct Direct3DLitVertex : platform::LVertex {
    void SetPosition(float px, float py, float pz) {
        x = px;
        y = py;
        z = pz;
    }
    void SetRhw(float rhw) { reserved = std::bit_cast<std::uint32_t>(rhw); }
    void SetColor(Color diffuse) { color = diffuse.GetWord(); }
    void SetSpecular(Color value) { specular = value.GetWord(); }
    void SetTexCoords(float u, float v) {
        tu = u;
        tv = v;
    }
    void Set(float px, float py, float pz, float u, float v) {
        SetPosition(px, py, pz);
        SetTexCoords(u, v);
    }

    Color GetColor() const { return Color::FromWord(color); }
    Color GetSpecular() const { return Color::FromWord(specular); }
};

static_assert(sizeof(Direct3DLitVertex) == sizeof(platform::LVertex) &&
              sizeof(Direct3DLitVertex) == 32);
