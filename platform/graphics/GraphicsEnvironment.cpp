/*
 * Keeps the graphics layer's one settings object and makes chosen operations fail on demand.
 * Graphics hands out the same object to every caller, so configuration, fault rules and counters
 * are shared. Rules are added first; Check then counts an operation, advances the rules for it and
 * returns DD_OK or a rule's code.
 */
#include "platform/graphics/GraphicsEnvironment.h"

#include <algorithm>

namespace platform {

const char* GraphicsOpName(GraphicsOp op) {
    static const char* const names[] = {"EnumerateDrivers",
                                        "CreateDirectDraw",
                                        "GetCaps",
                                        "GetDisplayMode",
                                        "EnumDisplayModes",
                                        "SetCooperativeLevel",
                                        "SetDisplayMode",
                                        "RestoreDisplayMode",
                                        "GetAvailableVidMem",
                                        "CreateSurface",
                                        "CreateClipper",
                                        "CreatePalette",
                                        "SetHWnd",
                                        "GetAttachedSurface",
                                        "AddAttachedSurface",
                                        "GetSurfaceDesc",
                                        "Lock",
                                        "Unlock",
                                        "Restore",
                                        "Flip",
                                        "Blt",
                                        "BltFast",
                                        "SetColorKey",
                                        "GetColorKey",
                                        "SetPalette",
                                        "SetClipper",
                                        "GetDC",
                                        "QueryInterface",
                                        "EnumDevices",
                                        "CreateDevice",
                                        "CreateViewport",
                                        "CreateMaterial",
                                        "AddViewport",
                                        "DeleteViewport",
                                        "SetCurrentViewport",
                                        "BeginScene",
                                        "EndScene",
                                        "SetTransform",
                                        "SetRenderState",
                                        "SetLightState",
                                        "EnumTextureFormats",
                                        "DrawPrimitive",
                                        "DrawIndexedPrimitive",
                                        "SetViewport",
                                        "Clear",
                                        "SetBackground",
                                        "SetMaterial",
                                        "GetMaterialHandle",
                                        "GetTextureHandle",
                                        "LoadTexture"};
    // Names are looked up by enum value, so they must stand in the enum's order. The assertion
    // catches a missing or extra name, but not two swapped ones. Count itself is no valid
    // argument, as it would index one past the end.
    static_assert(std::size(names) == static_cast<std::size_t>(GraphicsOp::Count));
    return names[static_cast<std::size_t>(op)];
}

// Zero is reserved for rules that match every call, so an nth below 1 is raised to 1. The rule's
// own counter starts at zero: added after three calls with nth 2, it fires on the fifth call
// overall.
void FaultInjector::FailNthCall(GraphicsOp op, int nth, HResult code) {
    rules_.push_back({op, std::max(nth, 1), 0, code});
}

void FaultInjector::FailEveryCall(GraphicsOp op, HResult code) {
    rules_.push_back({op, 0, 0, code});
}

void FaultInjector::Clear() {
    rules_.clear();
    calls_.fill(0);
}

HResult FaultInjector::Check(GraphicsOp op) {
    ++calls_[Index(op)];
    HResult result = DD_OK;
    // The loop runs on after a match because later rules must count this call too. With rules for
    // call 1 and call 2, stopping early would leave the second at zero and make it fire on call 3.
    // When several match, the earliest added one with a failing code wins.
    for (Rule& rule : rules_) {
        if (rule.op != op)
            continue;
        ++rule.seen;
        if (result == DD_OK && (rule.callNumber == 0 || rule.seen == rule.callNumber))
            result = rule.code;
    }
    return result;
}

GraphicsEnvironment& Graphics() {
    // Built on the first call, so code running during static initialisation can use it too.
    static GraphicsEnvironment environment;
    return environment;
}

void ResetGraphicsEnvironment() {
    GraphicsEnvironment& env = Graphics();
    env.config = GraphicsConfig{};
    env.faults.Clear();
    // Only the pointer is dropped; the recorder itself is not destroyed here.
    env.recorder = nullptr;
    env.rasterize = true;
    env.presentCount = 0;
}

} // namespace platform
