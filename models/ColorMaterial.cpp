/*
 * Looks up the renderer's shared material for a colour and registers a new one under the same name
 * and description, returning null before allocating if the lookup fails.
 */
#include "models/ColorMaterial.h"

#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"

Material* CopyOfColorMaterial(int red, int green, int blue) {
    Material* shared = gRenderer.GetColorMaterial(red, green, blue);
    if (!shared || !gRenderer.mMaterialManager)
        return nullptr;
    auto* copy = new Material;
    copy->Create();
    copy->mName = shared->mName;
    copy->mDesc = shared->mDesc;
    gRenderer.mMaterialManager->Add(copy->mName, copy);
    return copy;
}
