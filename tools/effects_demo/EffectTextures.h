#pragma once
// The demo's effect textures, drawn here as 24-bit BMP files with one texture list each that
// keys black out.

#include <string>

// Writes every texture and its list into the folder (made when missing); false on failure.
bool WriteEffectTextures(const std::string& folder);
