#pragma once
// The special effects, sprites and model textures come with an alpha channel (".tga", blended)
// or colour-keyed (".bmp"). One test decides which form the running game uses; the matching
// effect texture list is loaded with the common one when the game interface starts. The same
// place keeps the display mode of the unit status boxes.

#include <cstdint>

struct DeviceRecord;
class MaterialManager;

constexpr const char* kAlphaEffectList = "Bitmaps\\SFX\\alphafx.cxp";
constexpr const char* kColorKeyEffectList = "Bitmaps\\SFX\\clrkeyfx.cxp";
constexpr const char* kSpecialEffectList = "Bitmaps\\SFX\\specialfx.cxp";
constexpr int32_t kStatusBoxModes = 5;

// True when the device blends by source alpha and its inverse.
bool DeviceSupportsAlphaBlending(const DeviceRecord* device);
// True when the device supports alpha blending and the "UseAlpha" setting is not 0.
bool UseAlphaTextures(const DeviceRecord* device, int32_t useAlphaSetting);
// The same for the renderer's current device.
bool UseAlphaTextures(int32_t useAlphaSetting);

// The list files LoadEffectTextures reads, in order.
struct EffectTextureLists {
    const char* first;
    const char* second;
};
EffectTextureLists GetEffectTextureLists(bool useAlpha);

// Reads the alpha or colour-keyed list, then the common one, into the renderer's materials
// (when it has them); resets the status-box mode. Always true.
bool LoadEffectTextures(int32_t useAlphaSetting);
bool LoadEffectTextures(MaterialManager* materials, bool useAlpha);

int32_t GetStatusBoxMode();
void SetStatusBoxMode(int32_t mode);
// The key action's step: (mode + 1) mod 5.
void CycleStatusBoxMode();
