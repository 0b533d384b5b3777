// sprite_demo [screenshot.bmp]
// Draws text in every bitmap font and the system font, and the mouse pointers (the normal one
// through all eight frames of its animation, one clipped at the screen edge), then saves the
// back buffer.

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Font.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/TimedAnimSprite.h"
#include "foundation/FileFinder.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Both callbacks just report success with 1, as this tool makes no viewport or camera: it draws
// straight onto the back buffer.
std::uint8_t Created(int32_t, int32_t) {
    return 1;
}
std::uint8_t Destroyed() {
    return 1;
}

// Fills the surface one pixel row at a time, since each row has its own shade; the rectangle's
// bottom is exclusive, hence y + 1.
void PaintBackground(Surface& back) {
    for (int y = 0; y < back.Height(); ++y) {
        const platform::Rect row{0, y, back.Width(), y + 1};
        // Multiplying before dividing keeps the integer steps fine: with 480 rows the shade runs
        // from 40 at the top to 40 + 479 * 60 / 480 = 99 at the bottom.
        const int shade = 40 + y * 60 / back.Height();
        back.Fill(&row,
                  BitmapFont::PackColor(std::uint32_t(shade / 3) << 16 |
                                        std::uint32_t(shade / 2) << 8 | std::uint32_t(shade)));
    }
}

// Builds a looping sprite from bitmaps numbered from 001, so stem "curgo" with two frames asks for
// curgo001.bmp and curgo002.bmp.
std::unique_ptr<TimedAnimSprite> MakePointer(const char* stem, int frames) {
    auto sprite = std::make_unique<TimedAnimSprite>();
    std::vector<std::string> names;
    for (int i = 1; i <= frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d.bmp", stem, i);
        names.push_back(name);
    }
    // The pointers are taken only once the list of names is complete: a later push_back could move
    // the strings and leave earlier pointers dangling. They die with the names when this function
    // returns.
    std::vector<const char*> pointers;
    for (const std::string& n : names)
        pointers.push_back(n.c_str());
    sprite->SetFrames(frames, pointers.data());
    sprite->mLoop = true;
    sprite->mFrameInterval = 100;
    return sprite;
}

} // namespace

int main(int argc, char** argv) {
    const char* output = argc > 1 ? argv[1] : "sprite_demo.bmp";
    if (!gRenderer.Initialize(0, nullptr, Created, Destroyed) || !gRenderer.Window(640, 480)) {
        std::fprintf(stderr, "sprite_demo: the renderer did not start\n");
        return 1;
    }
    // The global points at this local object, so it is set before the fonts and pointers are made
    // and cleared again before main ends.
    FileFinder finder;
    finder.SetUseCachedListings(true);
    finder.AddPath(".\\bitmaps\\");
    gFileFinder = &finder;

    Surface& back = *gRenderer.mBackBuffer;
    PaintBackground(back);
    int failures = 0;
    {
        FontManager fonts(640);
        // The tool owns this font through the unique_ptr, while the other three are globals it
        // only borrows. Being declared after the manager, it is destroyed before it.
        std::unique_ptr<BitmapFont> tiny(fonts.Get(0));
        BitmapFont* all[4] = {tiny.get(), gSmallFont, gMediumFont, gLargeFont};
        const std::uint32_t colours[4] = {0xFFFFFF, 0xFFD24B, 0x7CF0A0, 0x9AD8FF};
        const char* lines[4] = {"qtfont6: The quick brown fox jumps over the lazy dog 0123456789",
                                "qtfont13: Pack my box with five dozen liquor jugs! {~}",
                                "qtfont30: Sphinx of black quartz", "qtfont55: Vorlanx"};
        int y = 12;
        for (int i = 0; i < 4; ++i) {
            if (!all[i] || !all[i]->IsLoaded()) {
                std::fprintf(stderr, "sprite_demo: font %d did not load\n", i);
                // A font that fails is counted and takes up no room, as y stays put; the rest of
                // the picture is still drawn, and the exit code tells of the failure at the end.
                ++failures;
                continue;
            }
            all[i]->DrawString(lines[i], 12, y, 616, 480, back, BitmapFont::PackColor(colours[i]));
            y += all[i]->GetHeight() + 8;
        }
        gSmallFont->DrawString("Width of this line in qtfont13:", 12, y, 640, 480, back,
                               BitmapFont::PackColor(0xC0C0C0));
        char width[16];
        // Prints the measured width of the very string drawn to its left, so the measurement can
        // be compared with the picture.
        std::snprintf(width, sizeof width, "%d",
                      gSmallFont->GetStringWidth("Width of this line in qtfont13:"));
        gSmallFont->DrawString(width, 300, y, 640, 480, back, BitmapFont::PackColor(0xFF6060));
        fonts.Release(0);
    }

    // If the system font cannot be created its line is simply left out; this does not count as a
    // failure.
    Font system("Courier");
    if (system.Create(8, platform::MakeColorRef(255, 255, 0), platform::MakeColorRef(255, 0, 255),
                      true, 400))
        system.DrawString("System font: FPS 60  TRI 1234", 12, 250, back);

    // The normal pointer through its eight frames, stepped by the clock as the game does.
    auto normal = MakePointer("curnorm", 8);
    if (normal->GetFrameCount() != 8) {
        std::fprintf(stderr, "sprite_demo: pointer frames missing\n");
        ++failures;
    }
    for (int i = 0; i < 8; ++i) {
        // The clock reads 1000, 1101 and so on up to 1707: each step is one more than the frame
        // interval of 100, so it is past due at each update.
        normal->Update(static_cast<std::uint32_t>(1000 + i * 101));
        normal->AnimSprite::Draw(nullptr, 20 + i * 40, 290);
    }
    const char* stems[5] = {"curgo", "curkill", "curobj", "curkillx", "curobjx"};
    for (int i = 0; i < 5; ++i) {
        auto pointer = MakePointer(stems[i], 2);
        for (int frame = 0; frame < 2; ++frame) {
            // Two columns for each pointer, 40 pixels apart: the first starts at x = 20 and the
            // last frame of the fifth at 20 + 9 * 40 = 380. The frames are stepped by hand here,
            // without the clock.
            pointer->AnimSprite::Draw(nullptr, 20 + (i * 2 + frame) * 40, 350);
            pointer->NextFrame();
        }
    }
    normal->AnimSprite::Draw(nullptr, 628, 400); // cut by the right edge
    normal->AnimSprite::Draw(nullptr, 300, 470); // cut by the bottom edge

    // The picture has to be saved before ReleaseAll, while the back buffer still exists.
    const bool saved = gRenderer.SaveScreenshot(output);
    if (!saved)
        std::fprintf(stderr, "sprite_demo: could not save %s\n", output);
    gFileFinder = nullptr;
    gRenderer.ReleaseAll();
    return saved && failures == 0 ? 0 : 1;
}
