// A terrain texture set picks its pictures from the folder the game keeps its bitmaps in, and
// the texture the rasteriser samples holds the picture's own colours (the missing-texture
// stand-in is plain red).

#include "common/renderer/Material.h"
#include "common/renderer/Texture.h"
#include "foundation/FileFinder.h"
#include "platform/graphics/DrawSurface.h"
#include "platform/graphics/PixelFormat.h"
#include "tests/common/renderer/ImageFileBuilders.h"
#include "tests/common/renderer/RendererTestFixture.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <cstdio>
#include <filesystem>

namespace {

// Each test runs with a started renderer and with its pictures and map in folders given by
// relative paths. The members are built before SetUp runs, so the temporary directory is there
// before the folders are made.
class TerrainTextureTest : public renderer_test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed(320, 240));
        mPreviousFinder = gFileFinder;
        std::filesystem::create_directories("bitmaps");
        std::filesystem::create_directories("Terrain");
        MakeFlatMap(4, 4, 12).WriteTo("Terrain/flat.ter");
    }
    void TearDown() override {
        // The test points gFileFinder at a local object that is gone by now, so the old finder
        // goes back before the base class tears down.
        gFileFinder = mPreviousFinder;
        RendererTest::TearDown();
    }

    TempDirectory mDirectory{true};
    FileFinder* mPreviousFinder = nullptr;
};

TEST_F(TerrainTextureTest, AKnownTexelKeepsItsColourOnTheWayToTheRasteriser) {
    // One picture per channel mix, each a single colour that 565 holds exactly.
    struct Case {
        const char* name;
        int r, g, b;
    };
    // 565 keeps five bits of red and blue and six of green, so red and blue are multiples of 8 and
    // green of 4: 40 = 5 * 8, 200 = 50 * 4, 88 = 11 * 8.
    const Case cases[] = {{"tgreen.bmp", 40, 200, 88},
                          {"tred.bmp", 248, 0, 0},
                          {"tblue.bmp", 0, 4, 248},
                          {"tgrey.bmp", 128, 128, 128}};
    TerrainTextureRecord record;
    for (int i = 0; i < 12; ++i) {
        // Twelve names share four pictures in turn, so the first four entries show each picture
        // once.
        const Case& c = cases[i % 4];
        std::snprintf(record.names[i], sizeof record.names[i], "%s", c.name);
        const image_test::Bgr pixel{std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r)};
        image_test::WriteFile(std::string("bitmaps/") + c.name,
                              image_test::MakeBmp24(8, 8, std::vector(64, pixel)));
    }
    FileFinder finder;
    finder.AddPath(".\\bitmaps\\");
    gFileFinder = &finder;

    TerrainEngine engine;
    std::vector<std::uint8_t> textureMap(128 * 128, 1);
    ASSERT_EQ(engine.Load(".\\Terrain\\flat.ter", textureMap, 128, {record}), 0);
    ASSERT_EQ(engine.GetTextureSetCount(), 1);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Material* material = engine.GetTextureSet(0)[size_t(i)];
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->mTexture, nullptr);
        platform::DrawSurface* surface = material->mTexture->mTexture;
        ASSERT_NE(surface, nullptr);
        // The renderer's texture format is 565, and the texel is the picture's colour in it.
        ASSERT_EQ(surface->Kind(), platform::PixelKind::Rgb565);
        const platform::Rgba8 texel = platform::UnpackPixel(surface->Kind(), surface->Row16(0)[0]);
        // The expected colour goes through the same packing and unpacking, so the way unpacking
        // fills the low bits drops out of the comparison.
        const platform::Rgba8 stored = platform::UnpackPixel(
            surface->Kind(),
            platform::PackPixel(
                surface->Kind(),
                platform::Rgba8{std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255}));
        EXPECT_EQ(int(texel.r), int(stored.r));
        EXPECT_EQ(int(texel.g), int(stored.g));
        EXPECT_EQ(int(texel.b), int(stored.b));
        // The checks against the picture's own numbers allow 8, since 248 is 31 in five bits and
        // may unpack as 255.
        EXPECT_NEAR(int(texel.r), c.r, 8);
        EXPECT_NEAR(int(texel.g), c.g, 8);
        EXPECT_NEAR(int(texel.b), c.b, 8);
    }
}

} // namespace
