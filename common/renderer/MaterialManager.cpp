/*
 * Builds materials on demand and keeps them in a map by name, so repeated requests share one
 * object. GetMaterial tries the map, then a colour name, and only then makes a new material,
 * linking it to its texture and copying the settings that texture lists declared; lists must
 * therefore be read before the materials they affect are first requested. Material and texture
 * point at each other, and ForgetTexture and RefreshTextureHandle keep the material side of that
 * link valid.
 */
#include "common/renderer/MaterialManager.h"

#include "common/renderer/ImageFiles.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Texture.h"
#include "common/renderer/TextureList.h"
#include "common/renderer/TextureManager.h"
#include "platform/FileSystem.h"

#include <cctype>
#include <cstdio>
#include <fstream>

namespace {

// Reads digits at `at` into value; false when there are none.
bool ReadNumber(const char*& at, int& value) {
    if (!std::isdigit(static_cast<unsigned char>(*at)))
        return false;
    long number = 0;
    while (std::isdigit(static_cast<unsigned char>(*at))) {
        // Stops accumulating at six digits, so the value never exceeds 999999 and cannot overflow;
        // further digits are still skipped.
        if (number < 100000)
            number = number * 10 + (*at - '0');
        ++at;
    }
    value = static_cast<int>(number);
    return true;
}

String Lowered(const String& text) {
    String lower = text;
    lower.ToLower();
    return lower;
}

} // namespace

bool ParseColorName(const char* name, int& r, int& g, int& b) {
    if (!name)
        return false;
    static const char kWord[] = "color";
    // A name shorter than the word mismatches at its terminator, so nothing past its end is read.
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kWord[i])
            return false;
    const char* at = name + 5;
    if (*at == '_')
        ++at;
    // The final test refuses trailing text: "color12_34_56" gives 12, 34 and 56, while
    // "color12_34_56x" fails. The outputs may be partly written on failure.
    return ReadNumber(at, r) && *at++ == '_' && ReadNumber(at, g) && *at++ == '_' &&
           ReadNumber(at, b) && *at == '\0';
}

MaterialManager::~MaterialManager() {
    ReleaseAll();
}

void MaterialManager::ReadTextureList(const Filename& fileName) {
    Filename path;
    if (!FindImageFile(fileName, path))
        return;
    std::ifstream stream(platform::ResolvePath(path.GetText()));
    if (!stream.is_open())
        return;
    TextureListContext context;
    context.textures = gRenderer.mTextureManager;
    context.hardwareDevice = gRenderer.IsHardwareDevice();
    ::ReadTextureList(stream, mProperties, context);
}

Material* MaterialManager::GetMaterial(const String& name, bool withTexture) {
    const String key = Lowered(name);
    Material* material = nullptr;
    // A material found here is returned as it was first made; `withTexture` has no effect on it.
    if (Find(key, material))
        return material;
    int r = 0, g = 0, b = 0;
    // Both spellings end at one entry, because GetColorMaterial builds the key anew from the
    // numbers: "color_255_0_0" and "color255_0_0" become "Color255_0_0".
    if (ParseColorName(key.GetText(), r, g, b))
        return GetColorMaterial(Color(r, g, b, 255));

    material = new Material;
    // Has to precede the setters below, since Create resets the record they write to.
    material->Create();
    platform::TextureHandle handle = 0;
    if (withTexture) {
        Texture* texture =
            gRenderer.mTextureManager ? gRenderer.mTextureManager->GetTexture(name) : nullptr;
        if (texture) {
            handle = texture->mHandle;
            // A shared texture remembers the latest material made for it, while each material
            // keeps its own pointer to the texture.
            texture->mMaterial = material;
            material->mTexture = texture;
            material->mKeyedPercent = texture->mKeyedPercent;
            material->mMipMapped = texture->mMipMapped || texture->mDesc.mipMapCount > 1;
        }
        MaterialProperties properties;
        // Looked up even when no texture was found, so the declared light settings still apply.
        if (mProperties.FindProperties(name, properties)) {
            material->mLightColor =
                Color(properties.mLightR, properties.mLightG, properties.mLightB, 255);
            material->mIlluminate = properties.mIlluminate;
        }
    }
    material->mName = key;
    material->SetDiffuse(255, 255, 255, 255);
    material->SetPower(40.0f);
    material->SetRampSize(8);
    material->SetTextureHandle(handle);
    material->Update();
    Add(key, material);
    return material;
}

Material* MaterialManager::GetColorMaterial(Color color) {
    char key[48];
    // Alpha is not part of the key, and the material is always made opaque. Three full-length ints
    // need 41 characters with the terminator, so the buffer suffices.
    std::snprintf(key, sizeof key, "Color%d_%d_%d", color.GetRed(), color.GetGreen(),
                  color.GetBlue());
    Material* material = nullptr;
    if (Find(key, material))
        return material;
    material = new Material;
    material->Create();
    material->SetDiffuse(color.GetRed(), color.GetGreen(), color.GetBlue(), 255);
    material->mName = Lowered(key);
    material->Update();
    Add(key, material);
    return material;
}

bool MaterialManager::ReleaseMaterial(Material* material) {
    // Searches by pointer, because the caller gives no key. The function returns right after the
    // removal, so the iterator is not used again.
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        if (GetAt(it)->mValue == material) {
            RemoveAt(it);
            delete material;
            return true;
        }
    }
    return false;
}

void MaterialManager::ReleaseAll() {
    DeleteAll();
    mMaterialCounter = 0;
}

// Has to run before the texture is destroyed, because the material's destructor reads through
// mTexture. The whole map is scanned, since the texture's own back pointer names only one of its
// users.
void MaterialManager::ForgetTexture(const Texture* texture) {
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it)
        if (Material* material = GetAt(it)->mValue; material && material->mTexture == texture)
            material->mTexture = nullptr;
}

void MaterialManager::RefreshTextureHandle(const Texture& texture) {
    for (Iterator it = Begin(); !it.IsAtEnd(); ++it) {
        Material* material = GetAt(it)->mValue;
        if (material && material->mTexture == &texture) {
            material->SetTextureHandle(texture.mHandle);
            // The new handle reaches Direct3D only through Update.
            material->Update();
        }
    }
}
