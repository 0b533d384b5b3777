/*
 * Owns an array of lit vertices and draws it as line segments in one device call. Allocate must
 * come first, then the vertices are filled in, then Draw can be called as often as needed.
 */
#include "common/renderer/LineList.h"

#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"

LineList::~LineList() {
    Clear();
}

std::int32_t LineList::Allocate(std::int32_t count) {
    // Clearing before the range check is what leaves the list empty when a count is refused.
    Clear();
    if (count < 0 || count > kMaxVertices) {
        gDebugger << "LineList::Allocate: " << count << " vertices refused; at most "
                  << kMaxVertices << '\n'
                  << std::flush;
        gDebugger.Flush();
        return -1;
    }
    mVertexCount = static_cast<std::uint32_t>(count);
    // The trailing parentheses zero the vertices. A count of 0 is accepted too and still sets
    // mAllocated.
    mVertices = new Direct3DLitVertex[mVertexCount]();
    mAllocated = true;
    return 0;
}

void LineList::Clear() {
    delete[] mVertices;
    mVertices = nullptr;
    mVertexCount = 0;
    mAllocated = false;
}

std::int32_t LineList::Draw() {
    // Tested before the device, so an empty list succeeds even when there is no device.
    if (mVertexCount == 0)
        return 0;
    if (!gRenderer.mDevice)
        return -1;
    const platform::HResult result = gRenderer.mDevice->DrawPrimitive(
        platform::D3DPT_LINELIST, platform::D3DVT_LVERTEX, mVertices, mVertexCount, 0);
    return platform::Failed(result) ? -1 : 0;
}
