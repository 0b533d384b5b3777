#pragma once
// The small coloured pyramid standing on its tip over a point of the world: the game
// interface marks the destinations of the selected units with it. The base is an equilateral
// triangle 10 units above the tip.

#include "common/renderer/Direct3DLitVertex.h"

#include <array>
#include <cstdint>

class Material;
struct Vector3;

class Pyramid {
public:
    static constexpr int kColourCount = 9;
    static constexpr int kVertexCount = 4;
    static constexpr int kIndexCount = 12;
    // The colour the interface marks destinations with.
    static constexpr int kMarkerColour = 6;

    // Takes the renderer's white solid-colour material; without one it draws nothing.
    Pyramid();

    // Colours all four vertices with colour[index] (0..8); another index changes nothing.
    void SetColor(int index);
    // Tip at the position; false when nothing was drawn.
    bool Draw(const Vector3& position, int index);

    int GetColorIndex() const { return mColorIndex; }
    const std::array<Direct3DLitVertex, kVertexCount>& GetVertices() const { return mVertices; }
    static const std::array<uint16_t, kIndexCount>& GetIndices();

private:
    std::array<Direct3DLitVertex, kVertexCount> mVertices{};
    Material* mMaterial = nullptr; // the material manager's
    int mColorIndex = kColourCount;
};
