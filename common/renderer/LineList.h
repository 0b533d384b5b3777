#pragma once
// Lit vertices drawn as separate line segments, one pair of vertices a segment: weapon tracers
// and the interface's markers. The owner fills the pairs with the vertex setters.

#include "common/renderer/Direct3DLitVertex.h"

#include <cstdint>

class LineList {
public:
    static constexpr std::int32_t kMaxVertices = 65535;

    LineList() = default;
    virtual ~LineList();
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    // Makes room for `count` zeroed vertices, replacing any held before: 0, or -1 (the list
    // left empty) for a count outside 0..kMaxVertices.
    std::int32_t Allocate(std::int32_t count);
    void Clear();
    // 0, or -1 when the draw call fails. An empty list draws nothing and succeeds.
    std::int32_t Draw();

    Direct3DLitVertex* GetVertices() { return mVertices; }
    Direct3DLitVertex& operator[](std::int32_t index) { return mVertices[index]; }
    std::uint32_t GetVertexCount() const { return mVertexCount; }

    bool mAllocated = false;
    Direct3DLitVertex* mVertices = nullptr; // owned
    std::uint32_t mVertexCount = 0;
};
