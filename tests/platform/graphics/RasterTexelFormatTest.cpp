// Every texture format reaches the screen with its own channels: a texture of one known texel,
// modulated by white, must give the same 565 pixel on every path (vector kernels, scalar
// reference, general pipeline) under either filter.

#include "GraphicsTestScene.h"

namespace platform::test {
namespace {

// Draws textures of known 16-bit values and checks the 565 pixels that come out on three rendering
// paths. DrawnPixel covers the hand-written table, one repeated texel at a time; the second test
// lays all 65536 values out in one texture and takes its expectations from UnpackPixel and
// PackRgb565. Both choose the path through the shared vectorKernels switch and the specular state,
// and set the switch back to true after drawing, since it outlives the scene.
struct KnownTexel {
    const char* name;
    PixelFormat (*format)();
    std::uint16_t texel;
    std::uint16_t expected; // on a 565 screen
};

// A 5-bit green gains a sixth bit by repeating its top one: 555 mixed 0x1234 holds 4, 17, 20,
// green 17 becomes 35, and the result is 0x2474. In 4444 mixed, digits 4, 2, 1 widen to 68, 34, 17
// and pack to 0x4102. Alpha leaves the result alone, as blending is never switched on.
const KnownTexel kTexels[] = {
    {"565 red", &MakeRgb565Format, 0xF800, 0xF800},
    {"565 green", &MakeRgb565Format, 0x07E0, 0x07E0},
    {"565 blue", &MakeRgb565Format, 0x001F, 0x001F},
    {"565 mixed", &MakeRgb565Format, 0x1234, 0x1234},
    {"555 red", &MakeRgb555Format, 0x7C00, 0xF800},
    {"555 green", &MakeRgb555Format, 0x03E0, 0x07E0},
    {"555 blue", &MakeRgb555Format, 0x001F, 0x001F},
    {"555 mixed", &MakeRgb555Format, 0x1234, 0x2474},
    {"1555 red, clear", &MakeArgb1555Format, 0x7C00, 0xF800},
    {"1555 green", &MakeArgb1555Format, 0x83E0, 0x07E0},
    {"1555 mixed", &MakeArgb1555Format, 0x9234, 0x2474},
    {"4444 red", &MakeArgb4444Format, 0xFF00, 0xF800},
    {"4444 green", &MakeArgb4444Format, 0xF0F0, 0x07E0},
    {"4444 blue", &MakeArgb4444Format, 0xF00F, 0x001F},
    {"4444 mixed", &MakeArgb4444Format, 0x8421, 0x4102},
};

// Failure messages print the path as a number, so 0, 1 and 2 follow this order.
enum class Path { Vector, ScalarReference, GeneralPipeline };

std::uint16_t DrawnPixel(const KnownTexel& k, bool linear, Path path) {
    GraphicsTestScene scene(40, 8);
    Graphics().vectorKernels = path == Path::Vector;
    Device3D& d = *scene.device;
    d.SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                     scene.MakeTexture(8, 8, std::vector<std::uint16_t>(64, k.texel), k.format()));
    const TextureFilter filter = linear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMAG, filter);
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMIN, filter);
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    // Specular with no specular colour adds nothing but takes the general pipeline.
    d.SetRenderState(D3DRENDERSTATE_SPECULARENABLE, path == Path::GeneralPipeline);
    // Three tiles over 40 pixels step 0.6 texel a pixel, so samples fall all over the texels and
    // across the wraps. As the texels are equal, the picture must still be flat.
    scene.DrawRect(0, 0, 40, 8, 0.5f, 0xFFFFFFFF, 0.0f, 0.0f, 3.0f, 1.0f);
    Graphics().vectorKernels = true;
    const std::uint16_t first = scene.Pixel(0, 0);
    // Checking the whole picture catches a path that treats some pixels of a row differently,
    // which the returned corner pixel alone would hide.
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x)
            if (scene.Pixel(x, y) != first)
                ADD_FAILURE() << k.name << ": pixel " << x << "," << y << " differs";
    return first;
}

TEST(RasterTexelFormats, EachFormatDecodesItsOwnChannelsOnEveryPath) {
    for (const KnownTexel& k : kTexels)
        for (bool linear : {false, true})
            for (Path path : {Path::Vector, Path::ScalarReference, Path::GeneralPipeline})
                EXPECT_EQ(DrawnPixel(k, linear, path), k.expected)
                    << k.name << (linear ? " bilinear" : " nearest") << " path "
                    << static_cast<int>(path);
}

// Every 16-bit value of every format, drawn one texel to one pixel: each path must give the 565
// pixel of the format's own 8-bit channels.
TEST(RasterTexelFormats, EveryTexelValueDecodesAlikeOnEveryPath) {
    // The value i sits at column i % 256 and row i / 256, so 256 x 256 texels hold each 16-bit
    // value once.
    std::vector<std::uint16_t> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint16_t>(i);
    PixelFormat (*const formats[])() = {&MakeRgb565Format, &MakeRgb555Format, &MakeArgb1555Format,
                                        &MakeArgb4444Format};
    for (auto format : formats) {
        const PixelKind kind = ClassifyFormat(format());
        for (Path path : {Path::Vector, Path::ScalarReference, Path::GeneralPipeline}) {
            GraphicsTestScene scene(256, 256);
            Graphics().vectorKernels = path == Path::Vector;
            Device3D& d = *scene.device;
            d.SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                             scene.MakeTexture(256, 256, all, format()));
            d.SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
            d.SetRenderState(D3DRENDERSTATE_SPECULARENABLE, path == Path::GeneralPipeline);
            scene.DrawRect(0, 0, 256, 256, 0.5f, 0xFFFFFFFF);
            Graphics().vectorKernels = true;
            // Mismatches are counted and reported once, as a broken format could otherwise print
            // thousands of failures.
            int wrong = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const Rgba8 c = UnpackPixel(kind, all[static_cast<std::size_t>(y * 256 + x)]);
                    wrong += scene.Pixel(x, y) != PackRgb565(c.r, c.g, c.b);
                }
            EXPECT_EQ(wrong, 0) << "kind " << static_cast<int>(kind) << " path "
                                << static_cast<int>(path);
        }
    }
}

} // namespace
} // namespace platform::test
