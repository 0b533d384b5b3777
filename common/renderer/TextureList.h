#pragma once
// Reads a ".cxp" texture list: blocks of "material <file>" ... "end" whose entries set the
// per-texture properties, stored under the lower-cased base name of the file.

#include <iosfwd>

class MaterialPropertiesManager;
class TextureManager;

// A list may not ask for more animation frames than this; larger counts are refused.
constexpr int kMaxAnimationFrames = 256;
// Frame times below this are raised to it, so that an animation always moves forward.
constexpr float kMinFrameTime = 0.001f;

struct TextureListContext {
    const TextureManager* textures = nullptr; // resolves "textureformat"; null: none matches
    bool hardwareDevice = false;              // "mipmap" is only taken on a hardware device
};

// Reads every block of the stream into the properties; a block cut off by the end of the
// input is dropped. Returns the number of blocks added.
int ReadTextureList(std::istream& stream, MaterialPropertiesManager& properties,
                    const TextureListContext& context);
