#pragma once
// Creation and deletion of the managers the renderer owns, kept apart so that the renderer's
// core needs only their names.

#include "foundation/Mapping.h"
#include "foundation/String.h"

class TextureManager;
class MaterialManager;
class BitmapManager;
class Font;

TextureManager* NewTextureManager();
void DeleteTextureManager(TextureManager* manager);
MaterialManager* NewMaterialManager();
void DeleteMaterialManager(MaterialManager* manager);
BitmapManager* NewBitmapManager();
void DeleteBitmapManager(BitmapManager* manager);
// Deletes every font, then the map.
void DeleteFonts(Mapping<String, Font*>* fonts);
