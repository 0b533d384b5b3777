/*
 * Picks the effect texture lists and keeps the status-box mode. The setting and the renderer's
 * current device go through the capability test, whose answer selects the first list; the material
 * manager then reads both lists in order. Loading also puts the shared mode back to 0, so a mode
 * set earlier is lost.
 */
#include "world/EffectTextures.h"

#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"

namespace {

int32_t gStatusBoxMode = 0;

} // namespace

bool DeviceSupportsAlphaBlending(const DeviceRecord* device) {
    // No device counts as no blending, which leads to the colour-keyed list.
    if (!device)
        return false;
    const platform::PrimCaps& caps = device->mDesc.triCaps;
    return (caps.srcBlendCaps & platform::D3DPBLENDCAPS_SRCALPHA) &&
           (caps.destBlendCaps & platform::D3DPBLENDCAPS_INVSRCALPHA);
}

bool UseAlphaTextures(const DeviceRecord* device, int32_t useAlphaSetting) {
    return DeviceSupportsAlphaBlending(device) && useAlphaSetting != 0;
}

bool UseAlphaTextures(int32_t useAlphaSetting) {
    return UseAlphaTextures(gRenderer.GetCurrentDevice(), useAlphaSetting);
}

EffectTextureLists GetEffectTextureLists(bool useAlpha) {
    return {useAlpha ? kAlphaEffectList : kColorKeyEffectList, kSpecialEffectList};
}

bool LoadEffectTextures(MaterialManager* materials, bool useAlpha) {
    if (materials) {
        const EffectTextureLists lists = GetEffectTextureLists(useAlpha);
        materials->ReadTextureList(lists.first);
        materials->ReadTextureList(lists.second);
    }
    SetStatusBoxMode(0);
    return true;
}

bool LoadEffectTextures(int32_t useAlphaSetting) {
    return LoadEffectTextures(gRenderer.mMaterialManager, UseAlphaTextures(useAlphaSetting));
}

int32_t GetStatusBoxMode() {
    return gStatusBoxMode;
}

void SetStatusBoxMode(int32_t mode) {
    gStatusBoxMode = mode;
}

void CycleStatusBoxMode() {
    // The step wraps round: from mode 4 it goes to 5 % 5 = 0.
    gStatusBoxMode = (gStatusBoxMode + 1) % kStatusBoxModes;
}
