#pragma once
// Solid-colour materials that a model file may change (alpha, ambient, specular, two-sided)
// without changing every other model of that colour.

class Material;

// A fresh material with the solid colour's name and description, owned by the renderer's
// material manager like every other; null without a renderer.
Material* CopyOfColorMaterial(int red, int green, int blue);
