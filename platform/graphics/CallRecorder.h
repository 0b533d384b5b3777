#pragma once
// Test seam: a device with a recorder attached logs every scene, state, transform, viewport and
// draw call with its arguments (the vertices and indices are copied).

#include "platform/graphics/D3DTypes.h"
#include "platform/graphics/Result.h"

#include <string>
#include <vector>

namespace platform {

enum class DeviceCallKind {
    BeginScene,
    EndScene,
    SetRenderState,
    SetLightState,
    SetTransform,
    AddViewport,
    DeleteViewport,
    SetCurrentViewport,
    Clear,
    DrawPrimitive,
    DrawIndexedPrimitive,
};

struct DeviceCall {
    DeviceCallKind kind = DeviceCallKind::BeginScene;
    std::uint32_t state = 0; // render/light/transform state, primitive type, or clear flags
    std::uint32_t value = 0; // state value, vertex type, or rectangle count
    Matrix4 matrix;          // SetTransform
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertices; // 32 bytes a vertex
    std::vector<std::uint16_t> indices;
    std::uint32_t flags = 0;
    HResult result = 0;

    // One readable line, e.g. "SetRenderState(ZFUNC, 4)".
    std::string Describe() const;
};

class CallRecorder {
public:
    void Record(DeviceCall call) { calls_.push_back(std::move(call)); }
    const std::vector<DeviceCall>& Calls() const { return calls_; }
    std::vector<std::string> Lines() const;
    int Count(DeviceCallKind kind) const;
    // The last value sent for a render state, or -1 when it was never set.
    std::int64_t LastRenderState(RenderState state) const;
    void Clear() { calls_.clear(); }

private:
    std::vector<DeviceCall> calls_;
};

const char* RenderStateName(RenderState state);
const char* LightStateName(LightState state);

} // namespace platform
