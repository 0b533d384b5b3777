/*
 * Turns recorded device calls into readable text and answers questions about the record. Describe
 * writes one call, using the two name functions for state numbers, and the recorder's methods scan
 * calls_ without changing it. One structure serves every kind of call, so the meaning of `state`
 * and `value` depends on `kind`, and code that reads them must check the kind first.
 */
#include "platform/graphics/CallRecorder.h"

#include <cstdio>

namespace platform {

// Gives the constant's name without its prefix, as a string literal that must not be freed. An
// unlisted state gets a general name instead of null, because the result goes to a %s; two such
// states look the same in the text.
const char* RenderStateName(RenderState state) {
    switch (state) {
    case D3DRENDERSTATE_TEXTUREHANDLE:
        return "TEXTUREHANDLE";
    case D3DRENDERSTATE_ANTIALIAS:
        return "ANTIALIAS";
    case D3DRENDERSTATE_TEXTUREPERSPECTIVE:
        return "TEXTUREPERSPECTIVE";
    case D3DRENDERSTATE_WRAPU:
        return "WRAPU";
    case D3DRENDERSTATE_WRAPV:
        return "WRAPV";
    case D3DRENDERSTATE_ZENABLE:
        return "ZENABLE";
    case D3DRENDERSTATE_FILLMODE:
        return "FILLMODE";
    case D3DRENDERSTATE_SHADEMODE:
        return "SHADEMODE";
    case D3DRENDERSTATE_ZWRITEENABLE:
        return "ZWRITEENABLE";
    case D3DRENDERSTATE_TEXTUREMAG:
        return "TEXTUREMAG";
    case D3DRENDERSTATE_TEXTUREMIN:
        return "TEXTUREMIN";
    case D3DRENDERSTATE_SRCBLEND:
        return "SRCBLEND";
    case D3DRENDERSTATE_DESTBLEND:
        return "DESTBLEND";
    case D3DRENDERSTATE_TEXTUREMAPBLEND:
        return "TEXTUREMAPBLEND";
    case D3DRENDERSTATE_CULLMODE:
        return "CULLMODE";
    case D3DRENDERSTATE_ZFUNC:
        return "ZFUNC";
    case D3DRENDERSTATE_DITHERENABLE:
        return "DITHERENABLE";
    case D3DRENDERSTATE_ALPHABLENDENABLE:
        return "ALPHABLENDENABLE";
    case D3DRENDERSTATE_FOGENABLE:
        return "FOGENABLE";
    case D3DRENDERSTATE_SPECULARENABLE:
        return "SPECULARENABLE";
    case D3DRENDERSTATE_FOGCOLOR:
        return "FOGCOLOR";
    case D3DRENDERSTATE_STIPPLEENABLE:
        return "STIPPLEENABLE";
    case D3DRENDERSTATE_COLORKEYENABLE:
        return "COLORKEYENABLE";
    default:
        return "RENDERSTATE";
    }
}

// Follows the same rule as RenderStateName, with its own general name for unlisted states.
const char* LightStateName(LightState state) {
    switch (state) {
    case D3DLIGHTSTATE_MATERIAL:
        return "MATERIAL";
    case D3DLIGHTSTATE_AMBIENT:
        return "AMBIENT";
    case D3DLIGHTSTATE_COLORMODEL:
        return "COLORMODEL";
    case D3DLIGHTSTATE_FOGMODE:
        return "FOGMODE";
    case D3DLIGHTSTATE_FOGSTART:
        return "FOGSTART";
    case D3DLIGHTSTATE_FOGEND:
        return "FOGEND";
    case D3DLIGHTSTATE_FOGDENSITY:
        return "FOGDENSITY";
    default:
        return "LIGHTSTATE";
    }
}

std::string DeviceCall::Describe() const {
    // Longer text is cut by snprintf at 255 characters. The buffer starts uninitialised, so a case
    // must either return or fill it before the common return; this holds for a new kind too.
    char text[256];
    switch (kind) {
    case DeviceCallKind::BeginScene:
        return "BeginScene()";
    case DeviceCallKind::EndScene:
        return "EndScene()";
    case DeviceCallKind::SetRenderState:
        // The value is printed as the plain unsigned number recorded, whatever the state means by
        // it.
        std::snprintf(text, sizeof text, "SetRenderState(%s, %u)",
                      RenderStateName(static_cast<RenderState>(state)), value);
        break;
    case DeviceCallKind::SetLightState:
        std::snprintf(text, sizeof text, "SetLightState(%s, %u)",
                      LightStateName(static_cast<LightState>(state)), value);
        break;
    case DeviceCallKind::SetTransform: {
        // Indexed by the transform number: 2 gives VIEW. The test against 3 below keeps larger
        // numbers from reading past the array.
        const char* names[] = {"?", "WORLD", "VIEW", "PROJECTION"};
        // Bars separate the rows. %g keeps six significant digits and drops trailing zeros, so an
        // identity row reads 1 0 0 0, and values that differ only further down look equal.
        std::snprintf(text, sizeof text,
                      "SetTransform(%s, [%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g])",
                      state <= 3 ? names[state] : "?", matrix.m[0][0], matrix.m[0][1],
                      matrix.m[0][2], matrix.m[0][3], matrix.m[1][0], matrix.m[1][1],
                      matrix.m[1][2], matrix.m[1][3], matrix.m[2][0], matrix.m[2][1],
                      matrix.m[2][2], matrix.m[2][3], matrix.m[3][0], matrix.m[3][1],
                      matrix.m[3][2], matrix.m[3][3]);
        break;
    }
    case DeviceCallKind::AddViewport:
        return "AddViewport()";
    case DeviceCallKind::DeleteViewport:
        return "DeleteViewport()";
    case DeviceCallKind::SetCurrentViewport:
        return "SetCurrentViewport()";
    case DeviceCallKind::Clear:
        // Here `value` is the number of rectangles and `state` the flags, the reverse of the
        // printed order's field names.
        std::snprintf(text, sizeof text, "Clear(%u rects, flags %u)", value, state);
        break;
    case DeviceCallKind::DrawPrimitive:
        // Here `state` is the primitive type and `value` the vertex type. The vertices themselves
        // are not printed, only their number.
        std::snprintf(text, sizeof text,
                      "DrawPrimitive(type %u, vertex type %u, %u vertices, flags %u)", state, value,
                      vertexCount, flags);
        break;
    case DeviceCallKind::DrawIndexedPrimitive:
        // The index count comes from the recorded list itself, a size_t, hence %zu.
        std::snprintf(
            text, sizeof text,
            "DrawIndexedPrimitive(type %u, vertex type %u, %u vertices, %zu indices, flags %u)",
            state, value, vertexCount, indices.size(), flags);
        break;
    }
    return text;
}

// Keeps the order of the calls, so line i describes call i.
std::vector<std::string> CallRecorder::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const DeviceCall& call : calls_)
        lines.push_back(call.Describe());
    return lines;
}

int CallRecorder::Count(DeviceCallKind kind) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const DeviceCall& call : calls_)
        n += call.kind == kind;
    return n;
}

// Searches from the newest call back, so the first match is the value set last. The 64-bit result
// keeps -1, for a state the record never sets, apart from a recorded 0xFFFFFFFF, which comes back
// as 4294967295.
std::int64_t CallRecorder::LastRenderState(RenderState state) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->kind == DeviceCallKind::SetRenderState && it->state == state)
            return it->value;
    return -1;
}

} // namespace platform
