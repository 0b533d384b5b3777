#pragma once
// A running windowed renderer (640 x 480, RGB565 back buffer) working in a scratch directory
// for image files, and helpers to read pixels back from surfaces.

#include "ImageFileBuilders.h"
#include "RendererTestFixture.h"

#include "common/renderer/Surface.h"
#include "foundation/FileFinder.h"
#include "platform/graphics/PixelFormat.h"
#include "tests/platform/TempDirectory.h"

#include <cstring>
#include <string>

namespace surface_test {

class SurfaceTest : public renderer_test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gFileFinder = nullptr;
        ASSERT_TRUE(StartWindowed(640, 480));
        gRenderer.mCacheEnabled = 0;
        gRenderer.mRsbCacheDirectory = ".\\cache\\";
    }

    void TearDown() override {
        gRenderer.mCacheEnabled = 0;
        gRenderer.mRsbCacheDirectory = ".";
        RendererTest::TearDown();
    }

    // The host path of a file in the scratch directory.
    std::string PathOf(const std::string& name) const { return mDir.Path() + "/" + name; }

    // Writes the file and answers the name the game would use for it.
    std::string WriteImage(const std::string& name, const image_test::Bytes& bytes) const {
        image_test::WriteFile(PathOf(name), bytes);
        return ".\\" + name;
    }

    static std::uint16_t Pixel16(Surface& surface, int x, int y) {
        const auto* bits = static_cast<const std::uint8_t*>(surface.Lock());
        if (!bits)
            return 0;
        std::uint16_t value;
        std::memcpy(&value,
                    bits + std::size_t(y) * std::size_t(surface.mDesc.pitch) + std::size_t(x) * 2,
                    2);
        surface.Unlock();
        return value;
    }

    static std::uint8_t Byte(Surface& surface, int x, int y) {
        const auto* bits = static_cast<const std::uint8_t*>(surface.Lock());
        if (!bits)
            return 0;
        const std::uint8_t value =
            bits[std::size_t(y) * std::size_t(surface.mDesc.pitch) + std::size_t(x)];
        surface.Unlock();
        return value;
    }

    static SurfaceLoadOptions OptionsIn(const platform::PixelFormat& format) {
        SurfaceLoadOptions options;
        options.format = &format;
        return options;
    }

    TempDirectory mDir{true}; // the working directory while the test runs
};

} // namespace surface_test
