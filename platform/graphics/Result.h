#pragma once
// Result codes of the graphics layer. The renderer branches on these exact values and keys its
// error texts by them, so they keep the numbering the renderer expects: 0 is success, failures
// have the top bit set.

#include <cstdint>

namespace platform {

using HResult = std::uint32_t;

constexpr bool Succeeded(HResult r) {
    return (r & 0x80000000u) == 0;
}
constexpr bool Failed(HResult r) {
    return !Succeeded(r);
}

constexpr HResult DrawResult(std::uint32_t code) {
    return 0x88760000u | code;
}

constexpr HResult DD_OK = 0;
constexpr HResult D3D_OK = 0;

// Generic failures shared with the rest of the system.
constexpr HResult DDERR_UNSUPPORTED = 0x80004001u;
constexpr HResult DDERR_GENERIC = 0x80004005u;
constexpr HResult DDERR_INVALIDPARAMS = 0x80070057u;
constexpr HResult DDERR_OUTOFMEMORY = 0x8007000Eu;

// Display and surface failures.
constexpr HResult DDERR_ALREADYINITIALIZED = DrawResult(5);
constexpr HResult DDERR_CANNOTATTACHSURFACE = DrawResult(10);
constexpr HResult DDERR_CURRENTLYNOTAVAIL = DrawResult(40);
constexpr HResult DDERR_INVALIDCAPS = DrawResult(100);
constexpr HResult DDERR_INVALIDMODE = DrawResult(120);
constexpr HResult DDERR_INVALIDOBJECT = DrawResult(130);
constexpr HResult DDERR_INVALIDPIXELFORMAT = DrawResult(145);
constexpr HResult DDERR_INVALIDRECT = DrawResult(150);
constexpr HResult DDERR_NOALPHAHW = DrawResult(180);
constexpr HResult DDERR_NOCOOPERATIVELEVELSET = DrawResult(212);
constexpr HResult DDERR_NOCOLORKEY = DrawResult(215);
constexpr HResult DDERR_NOEXCLUSIVEMODE = DrawResult(225);
constexpr HResult DDERR_NOFLIPHW = DrawResult(230);
constexpr HResult DDERR_NOTFOUND = DrawResult(255);
constexpr HResult DDERR_NOZBUFFERHW = DrawResult(340);
constexpr HResult DDERR_OUTOFCAPS = DrawResult(360);
constexpr HResult DDERR_OUTOFVIDEOMEMORY = DrawResult(380);
constexpr HResult DDERR_SURFACEALREADYATTACHED = DrawResult(410);
constexpr HResult DDERR_SURFACEBUSY = DrawResult(430);
constexpr HResult DDERR_SURFACELOST = DrawResult(450);
constexpr HResult DDERR_SURFACENOTATTACHED = DrawResult(460);
constexpr HResult DDERR_TOOBIGSIZE = DrawResult(480);
constexpr HResult DDERR_UNSUPPORTEDFORMAT = DrawResult(510);
constexpr HResult DDERR_WASSTILLDRAWING = DrawResult(540);
constexpr HResult DDERR_NOCLIPPERATTACHED = DrawResult(568);
constexpr HResult DDERR_NOHWND = DrawResult(569);
constexpr HResult DDERR_NOPALETTEATTACHED = DrawResult(572);
constexpr HResult DDERR_NOBLTHW = DrawResult(575);
constexpr HResult DDERR_NOTFLIPPABLE = DrawResult(582);
constexpr HResult DDERR_NOTLOCKED = DrawResult(584);
constexpr HResult DDERR_CANTCREATEDC = DrawResult(585);
constexpr HResult DDERR_NODC = DrawResult(586);
constexpr HResult DDERR_WRONGMODE = DrawResult(587);
constexpr HResult DDERR_NOTPALETTIZED = DrawResult(589);

// Three-dimensional device failures.
constexpr HResult D3DERR_TEXTURE_NO_SUPPORT = DrawResult(720);
constexpr HResult D3DERR_TEXTURE_CREATE_FAILED = DrawResult(721);
constexpr HResult D3DERR_TEXTURE_LOAD_FAILED = DrawResult(725);
constexpr HResult D3DERR_MATRIX_SETDATA_FAILED = DrawResult(732);
constexpr HResult D3DERR_SETVIEWPORTDATA_FAILED = DrawResult(734);
constexpr HResult D3DERR_MATERIAL_CREATE_FAILED = DrawResult(740);
constexpr HResult D3DERR_MATERIAL_SETDATA_FAILED = DrawResult(742);
constexpr HResult D3DERR_LIGHT_SET_FAILED = DrawResult(750);
constexpr HResult D3DERR_SCENE_IN_SCENE = DrawResult(786);
constexpr HResult D3DERR_SCENE_NOT_IN_SCENE = DrawResult(787);
constexpr HResult D3DERR_INVALIDPRIMITIVETYPE = DrawResult(793);
constexpr HResult D3DERR_INVALIDVERTEXTYPE = DrawResult(794);
constexpr HResult D3DERR_INVALIDRAMPTEXTURE = DrawResult(795);
constexpr HResult D3DERR_VIEWPORTHASNODEVICE = DrawResult(797);

// The symbolic name of a code ("DDERR_SURFACELOST"), or "UNKNOWN" for anything else; for logs
// and test messages. The renderer keeps its own sentences.
const char* ResultName(HResult r);

} // namespace platform
