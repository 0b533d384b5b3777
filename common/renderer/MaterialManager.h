#pragma once
// Hands out materials by name, creating each on first use, and keeps the per-texture settings
// that texture lists declare.

#include "common/renderer/MaterialProperties.h"
#include "foundation/Color.h"
#include "foundation/Filename.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"

#include <cstdint>

class Material;
class Texture;

class MaterialManager : public Mapping<String, Material*> {
public:
    MaterialManager() = default;
    ~MaterialManager() override;

    // Reads a ".cxp" texture list found through the bitmap finder; a missing list is ignored.
    void ReadTextureList(const Filename& fileName);
    // The material of that name, created on first use. "Color_r_g_b" and "Colorr_g_b" (any
    // case) name untextured colours.
    Material* GetMaterial(const String& name, bool withTexture);
    Material* GetColorMaterial(Color color);
    bool ReleaseMaterial(Material* material);
    void ReleaseAll();
    // Textures are shared by base name, so several materials may draw with one. A texture going
    // away is dropped by all of them; a reloaded one gives all of them its new handle.
    void ForgetTexture(const Texture* texture);
    void RefreshTextureHandle(const Texture& texture);

    MaterialPropertiesManager& GetProperties() { return mProperties; }
    const MaterialPropertiesManager& GetProperties() const { return mProperties; }

    MaterialPropertiesManager mProperties;
    std::int32_t mMaterialCounter = 0; // the model readers number their materials from it
};

// Reads "Color_r_g_b" or "Colorr_g_b" (the word in any case) with three decimal numbers; false
// for any other name.
bool ParseColorName(const char* name, int& r, int& g, int& b);
