/*
 * Defines the demo landscape as a height function and samples it into a grid of bytes. ShapeHeight
 * layers waves, hills, lake and plateau; the HeightGrid constructor rounds the result, and the
 * accessors then read only the rounded bytes. Heights, normals and the maximum therefore all
 * describe the same stored ground, not the smooth shape behind it.
 */
#include "tools/mkdemo/TerrainShape.h"

#include <algorithm>
#include <cmath>

namespace mkdemo {
namespace {

constexpr float kDegrees = float(M_PI) / 180.0f;

float SmoothStep(float edge0, float edge1, float x) {
    // The edges must differ, since their distance is the divisor. A quarter of the way along gives
    // about 0.16, halfway 0.5.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// World units; the lake and plateau replace the hills inside their rims.
float ShapeHeight(const DemoLayout& layout, float x, float y) {
    float h = 100.0f + 22.0f * std::sin(x / 610.0f) * std::cos(y / 830.0f) +
              12.0f * std::sin((x + 2.0f * y) / 370.0f) + 6.0f * std::cos((3.0f * x - y) / 190.0f);
    const float hills[3][3] = {
        {4200.0f, 4300.0f, 60.0f}, {1700.0f, 2000.0f, 45.0f}, {4500.0f, 1600.0f, 50.0f}};
    for (const auto& hill : hills) {
        const float d2 = (x - hill[0]) * (x - hill[0]) + (y - hill[1]) * (y - hill[1]);
        h += hill[2] * std::exp(-d2 / (2.0f * 300.0f * 300.0f));
    }
    const float lakeDistance = std::hypot(x - layout.lakeX, y - layout.lakeY);
    const float shore =
        SmoothStep(layout.lakeRadius - 160.0f, layout.lakeRadius + 60.0f, lakeDistance);
    // Within 260 units of the lake's centre the bed is flat at 20; from 480 outwards the hills are
    // unchanged.
    h = 20.0f + (h - 20.0f) * shore;
    const float plateauDistance = std::hypot(x - layout.plateauX, y - layout.plateauY);
    const float cliff = 1.0f - SmoothStep(layout.plateauRadius - 20.0f,
                                          layout.plateauRadius + 30.0f, plateauDistance);
    // Applied last, so the plateau wins wherever it overlaps anything else. At distance 385 the
    // blend is one half: ground at 100 becomes 165.
    return h + (layout.plateauHeight - h) * cliff;
}

} // namespace

Vector3 DemoLayout::LightDirection(int k) const {
    const float e = lightElevation[k] * kDegrees, a = lightAzimuth[k] * kDegrees;
    // A unit vector pointing toward the light, z up; k must be 0 to 7.
    return Vector3(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e));
}

HeightGrid::HeightGrid(const DemoLayout& layout)
    : HeightGrid(layout, [&layout](float x, float y) { return ShapeHeight(layout, x, y); }) {}

HeightGrid::HeightGrid(const DemoLayout& layout, const std::function<float(float, float)>& shape)
    : mSide(layout.VerticesPerSide()) {
    mBytes.resize(size_t(mSide) * size_t(mSide));
    for (int row = 0; row < mSide; ++row) {
        for (int column = 0; column < mSide; ++column) {
            const float h = shape(float(column) * 16.0f, float(row) * 16.0f);
            // One byte step is two units: 230 is stored as 115, and 101 rounds to 51 and reads
            // back as 102. Anything above 510 flattens to 510.
            const int byte = std::clamp(int(std::lround(h * 0.5f)), 0, 255);
            mBytes[size_t(row) * size_t(mSide) + size_t(column)] = std::uint8_t(byte);
            // Taken from the rounded byte, so no value of Height can exceed it; the light march
            // relies on that to stop early.
            mMaxHeight = std::max(mMaxHeight, float(byte) * 2.0f);
        }
    }
}

std::uint8_t HeightGrid::Byte(int column, int row) const {
    column = std::clamp(column, 0, mSide - 1);
    row = std::clamp(row, 0, mSide - 1);
    return mBytes[size_t(row) * size_t(mSide) + size_t(column)];
}

float HeightGrid::HeightAt(float x, float y) const {
    return Height(int(std::lround(x / 16.0f)), int(std::lround(y / 16.0f)));
}

Vector3 HeightGrid::Normal(int column, int row) const {
    // The two neighbours are 32 units apart, so a difference of 32 is a slope of 1.
    const float dx = (Height(column + 1, row) - Height(column - 1, row)) / 32.0f;
    const float dy = (Height(column, row + 1) - Height(column, row - 1)) / 32.0f;
    Vector3 normal(-dx, -dy, 1.0f);
    normal.Normalize();
    return normal;
}

} // namespace mkdemo
