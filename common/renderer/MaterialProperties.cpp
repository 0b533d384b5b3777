/*
 * Stores texture settings under lower-cased base names and finds them again from full file names.
 */
#include "common/renderer/MaterialProperties.h"

#include "foundation/Filename.h"

String TextureKey(const String& fileName) {
    String key = Filename(fileName).GetBaseName();
    key.ToLower();
    return key;
}

void MaterialPropertiesManager::AddProperties(const String& baseName,
                                              const MaterialProperties& properties) {
    // Only the case is changed here. The caller must already have removed directory and extension,
    // or FindProperties, which strips both, will not match the key.
    String key = baseName;
    key.ToLower();
    Add(key, properties);
}

bool MaterialPropertiesManager::FindProperties(const String& fileName,
                                               MaterialProperties& out) const {
    return Find(TextureKey(fileName), out);
}
