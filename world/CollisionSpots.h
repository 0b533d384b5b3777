#pragma once
// The collision grid's spots (a copy's centre, radius and cell), four places to a line with each
// field of the four side by side: a search weighs four copies with one load of each field, and
// a move writes one line.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct CollisionSpot {
    float x, y, radius;
    int32_t cell; // -1 for an empty place
};

class CollisionSpots {
public:
    struct alignas(64) Quad {
        float x[4], y[4], radius[4];
        int32_t cell[4];
    };
    static_assert(sizeof(Quad) == 64);

    size_t size() const { return mSize; }
    // The places in whole quads: the places from size() on are empty.
    size_t RoundedSize() const { return mQuads.size() * 4; }
    void clear() {
        mQuads.clear();
        mSize = 0;
    }
    // Places added are empty.
    void resize(size_t size) {
        mQuads.resize((size + 3) / 4, kEmptyQuad);
        for (size_t place = size; place < mSize && place < RoundedSize(); ++place)
            Set(place, {0.0f, 0.0f, 0.0f, -1});
        mSize = size;
    }
    void push_back(const CollisionSpot& spot) {
        resize(mSize + 1);
        Set(mSize - 1, spot);
    }
    CollisionSpot operator[](size_t place) const {
        const Quad& quad = mQuads[place / 4];
        const size_t lane = place % 4;
        return {quad.x[lane], quad.y[lane], quad.radius[lane], quad.cell[lane]};
    }
    int32_t CellAt(size_t place) const { return mQuads[place / 4].cell[place % 4]; }
    void Set(size_t place, const CollisionSpot& spot) {
        Quad& quad = mQuads[place / 4];
        const size_t lane = place % 4;
        quad.x[lane] = spot.x;
        quad.y[lane] = spot.y;
        quad.radius[lane] = spot.radius;
        quad.cell[lane] = spot.cell;
    }
    const Quad* Quads() const { return mQuads.data(); }
    const Quad& QuadOf(size_t place) const { return mQuads[place / 4]; }
    void swap(CollisionSpots& other) {
        mQuads.swap(other.mQuads);
        std::swap(mSize, other.mSize);
    }

private:
    static constexpr Quad kEmptyQuad{{}, {}, {}, {-1, -1, -1, -1}};
    std::vector<Quad> mQuads;
    size_t mSize = 0;
};
