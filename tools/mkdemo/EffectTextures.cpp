// The effect textures of the three effect lists (Bitmaps\SFX\*.cxp): a soft glow with an alpha
// channel, the same glow colour-keyed on black, and a spark burning down through four frames.

#include "common/renderer/Bmp.h"
#include "tools/mkdemo/Generators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr const char* kFolder = "bitmaps/SFX";

// 1 at the centre of the texture, falling to 0 at the edge of the inscribed circle.
float Falloff(int x, int y, float radius) {
    const float dx = (x + 0.5f) / kSize - 0.5f;
    const float dy = (y + 0.5f) / kSize - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy) * 2.0f / radius;
    return std::clamp(1.0f - d, 0.0f, 1.0f);
}

uint8_t Channel(float value) {
    return uint8_t(std::clamp(value, 0.0f, 255.0f));
}

// A 24-bit BMP of the shader's top-down colours; black stays black for the colour key.
bool WriteBmp(const std::string& name, float radius, float r, float g, float b) {
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float f = Falloff(x, y, radius);
            uint8_t* p = &pixels[(size_t(y) * kSize + x) * 3];
            p[0] = Channel(b * f);
            p[1] = Channel(g * f);
            p[2] = Channel(r * f);
        }
    }
    BMP bmp;
    bmp.SetImage24(kSize, kSize, pixels.data());
    std::ofstream file(std::string(kFolder) + "/" + name, std::ios::binary);
    return bmp.Write(file) == 0 && file.good();
}

// An uncompressed 32-bit Targa, top-down, whose alpha follows the glow.
bool WriteGlowTga(const std::string& name) {
    std::ofstream file(std::string(kFolder) + "/" + name, std::ios::binary);
    uint8_t header[18] = {};
    header[2] = 2; // true colour
    header[12] = kSize & 0xFF;
    header[13] = kSize >> 8;
    header[14] = kSize & 0xFF;
    header[15] = kSize >> 8;
    header[16] = 32;
    header[17] = 0x20 | 8; // top-down rows, 8 alpha bits
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float f = Falloff(x, y, 1.0f);
            const uint8_t bgra[4] = {Channel(255.0f * f), Channel(200.0f + 55.0f * f),
                                     Channel(120.0f + 135.0f * f), Channel(255.0f * f * f)};
            file.write(reinterpret_cast<const char*>(bgra), 4);
        }
    }
    return file.good();
}

bool GenerateEffectTextures() {
    std::error_code error;
    std::filesystem::create_directories(kFolder, error);
    if (error)
        return false;
    bool ok = WriteGlowTga("fxglow.tga");
    ok = WriteBmp("fxglowk.bmp", 1.0f, 120.0f, 200.0f, 255.0f) && ok;
    // The spark shrinks and cools from white-yellow to deep red.
    const float frames[4][4] = {{1.0f, 255.0f, 240.0f, 160.0f},
                                {0.8f, 255.0f, 190.0f, 80.0f},
                                {0.6f, 240.0f, 120.0f, 40.0f},
                                {0.4f, 200.0f, 50.0f, 20.0f}};
    for (int i = 0; i < 4; ++i) {
        const std::string name = i == 0 ? "fxspark.bmp" : "fxspark" + std::to_string(i) + ".bmp";
        ok = WriteBmp(name, frames[i][0], frames[i][1], frames[i][2], frames[i][3]) && ok;
    }
    return ok;
}

const bool kRegistered = mkdemo::RegisterGenerator("effect_textures", GenerateEffectTextures);

} // namespace
