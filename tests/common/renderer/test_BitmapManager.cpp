// The bitmap manager: one surface per base name, and pictures surviving a device rebuild.

#include "SurfaceTestFixture.h"

#include "common/renderer/BitmapManager.h"

#include <filesystem>

using namespace image_test;
using namespace platform;
using namespace surface_test;

namespace {

class BitmapManagerTest : public SurfaceTest {
protected:
    BitmapManager& Bitmaps() { return *gRenderer.mBitmapManager; }
    // Makes the folders in the name first, so two files with the same base name can lie side by
    // side. The colour is in blue, green, red order.
    void Solid(const std::string& name, Bgr color) {
        std::filesystem::create_directories(std::filesystem::path(PathOf(name)).parent_path());
        WriteFile(PathOf(name), MakeBmp24(2, 2, std::vector<Bgr>(4, color)));
    }
};

// The folder plays no part in the key, so the second request never shows its own blue picture; the
// pixel stays red, 0xF800.
TEST_F(BitmapManagerTest, TwoPathsWithTheSameBaseNameGiveTheFirstOnesSurface) {
    Solid("HiRes/Army18.bmp", {0, 0, 255});
    Solid("LowRes/Army18.bmp", {255, 0, 0});
    Surface* first = Bitmaps().Get(".\\HiRes\\Army18.bmp");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Bitmaps().Get(".\\LowRes\\Army18.bmp"), first);
    EXPECT_EQ(Pixel16(*first, 0, 0), 0xF800);
    EXPECT_EQ(Bitmaps().GetCount(), 1);
}

// A failed load still gives an object, not null, and it stays on record, so asking again answers
// the same one. Callers test IsValid instead of the pointer.
TEST_F(BitmapManagerTest, AMissingFileGivesAnEmptySurfaceThatIsNotTriedAgain) {
    Surface* missing = Bitmaps().Get(".\\nothing.bmp");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsValid());
    EXPECT_EQ(Bitmaps().Get(".\\nothing.bmp"), missing);
    Surface target;
    ASSERT_TRUE(target.CreateOffscreen(4, 4));
    EXPECT_FALSE(missing->BlitNoScale(target, 0, 0, 0)) << "an empty surface blits nothing";
}

TEST_F(BitmapManagerTest, PicturesComeBackAfterARebuildKeyedAsBefore) {
    Solid("button.bmp", {0, 0, 0});
    // Set before the Targa is first asked for, so that loading it can fill the cache.
    gRenderer.mCacheEnabled = 1;
    WriteImage("glow.tga", MakeTga32(1, 1, {{0, 255, 0, 255}}, true));
    Surface* button = Bitmaps().Get(".\\button.bmp");
    Surface* glow = Bitmaps().Get(".\\glow.tga");
    ASSERT_TRUE(button->IsValid() && glow->IsValid());
    ASSERT_TRUE(button->SetTransparentColor(0, 0, 0, 255));

    // Only the pictures go. The Surface objects stay, so pointers handed out earlier work again
    // after the reload.
    Bitmaps().ReleaseSurfaces();
    EXPECT_FALSE(button->IsValid());
    EXPECT_EQ(Bitmaps().ReloadAll(), 1);
    ASSERT_TRUE(button->IsValid());
    // The key has to return in two places: the flag on the surface and the source key on the newly
    // made device surface.
    EXPECT_TRUE(button->mHasColorKey);
    EXPECT_TRUE(button->mSurface->HasSourceKey());
    ASSERT_TRUE(glow->IsValid()) << "a Targa from the cache reloads from its own name";
    EXPECT_EQ(Pixel16(*glow, 0, 0), 0x07E0);

    // And once more, now that the cache file is there.
    Bitmaps().ReleaseSurfaces();
    Bitmaps().ReloadAll();
    EXPECT_TRUE(glow->IsValid());
}

// A surface the manager doesn't hold is turned down, and the answer tells the two cases apart.
TEST_F(BitmapManagerTest, ReleaseRemovesOnlyTheSurfaceItHolds) {
    Solid("a.bmp", {1, 2, 3});
    Surface* a = Bitmaps().Get(".\\a.bmp");
    Surface stranger;
    EXPECT_FALSE(Bitmaps().Release(&stranger));
    EXPECT_TRUE(Bitmaps().Release(a));
    EXPECT_EQ(Bitmaps().GetCount(), 0);
}

} // namespace
