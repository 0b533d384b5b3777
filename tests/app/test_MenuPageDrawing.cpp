// The menu pages and the loading screen drawn for real: the software renderer offscreen, the
// game's fonts and pictures from the runtime folder, and a screenshot of each screen checked
// where its text, marker and pictures must be. QV_KEEP_SCREENSHOTS=<directory> keeps them.

#include "app/frontend/GameOverTitle.h"
#include "app/frontend/LoadingScreen.h"
#include "app/frontend/MenuFlowBindings.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuMarkup.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "foundation/FileFinder.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// StartDisplay hands this and DestroyNothing to the renderer as its create and destroy callbacks.
// The tests have nothing of their own to make or free, so both just answer 1.
uint8_t CreateNothing(int32_t, int32_t) {
    return 1;
}
uint8_t DestroyNothing() {
    return 1;
}

// Not owned. Shoot sets it again before each frame, and TearDown clears it before the page itself
// is freed.
MenuPage* gDrawnPage = nullptr;
uint32_t gBackdrop = 0; // a colour the world behind the page shows; 0 none
// Runs as the renderer's post-draw callback. The backdrop has to be filled first, since a later
// fill would paint over the text.
void DrawPageOverlay() {
    if (gBackdrop && gRenderer.mBackBuffer)
        gRenderer.mBackBuffer->Fill(nullptr, gBackdrop);
    if (gDrawnPage)
        gDrawnPage->Draw();
    // Called for the plain menu shots too, where no loading screen exists. When there is one,
    // Shoot has set gDrawnPage to null, so the two are not drawn over each other.
    DrawLoadingScreen();
}

// The base fixture's mPage has a fixed nominal size. StartDisplay puts mOwnPage in its place in
// the application, so these tests read their items from mOwnPage and not through the base's
// Item().
class MenuDrawing : public MenuScreensTest {
protected:
    void SetUp() override {
        mGameDir = FindGameDirectory();
        MenuScreensTest::SetUp();
        // One font and one picture stand for the whole built data. A skip here leaves out the test
        // body, but TearDown still runs and must cope with a display that was not started.
        if (!fs::exists(mGameDir + "/Fonts/qtfont13.bmp") ||
            !fs::exists(mGameDir + "/bitmaps/640x480/MenuBar.bmp"))
            GTEST_SKIP() << "the runtime folder has no fonts or menu pictures: build the data";
    }
    // Users go before what they use: the loading screen and page before the fonts, the fonts
    // before the renderer. The base TearDown comes last and restores the application's pointers
    // and flags, including the low-resolution flag.
    void TearDown() override {
        gDrawnPage = nullptr;
        gBackdrop = 0;
        DestroyLoadingScreen();
        mOwnPage.reset();
        mFonts.reset();
        gRenderer.mPostDrawCallback = nullptr;
        gRenderer.ReleaseAll();
        platform::ResetGraphicsEnvironment();
        // The global is cleared before the finder it points to is freed.
        gFileFinder = nullptr;
        mFinder.reset();
        // StartDisplay left the process in the runtime folder.
        fs::current_path(mDir.Path());
        MenuScreensTest::TearDown();
    }

    // The renderer, fonts and pictures of one screen size, working in the runtime folder.
    void StartDisplay(int32_t width, int32_t height) {
        // The finder's paths below are relative, so they resolve inside the runtime folder.
        fs::current_path(mGameDir);
        // The flag is set or cleared explicitly because one test starts both sizes in turn, and
        // the flag outlives the first display.
        if (width == 320)
            gApplication.mFlags |= Application::kLowResolution;
        else
            gApplication.mFlags &= ~Application::kLowResolution;
        platform::ResetGraphicsEnvironment();
        // Both sizes share picture names: no image cache, which would mix them up.
        gRenderer.mCacheEnabled = 0;
        ASSERT_TRUE(gRenderer.Initialize(0, nullptr, CreateNothing, DestroyNothing));
        ASSERT_TRUE(gRenderer.Window(width, height));
        mFinder = std::make_unique<FileFinder>();
        mFinder->AddPath(".\\bitmaps\\");
        mFinder->AddPath(width == 320 ? ".\\bitmaps\\320x240\\" : ".\\bitmaps\\640x480\\");
        gFileFinder = mFinder.get();
        // Made before the page that follows its fonts, and freed after that page in each clean-up.
        mFonts = std::make_unique<FontManager>(width);
        // This page follows the application's screen and fonts, and has its pictures.
        mOwnPage = std::make_unique<MenuPage>();
        // From here Enter fills this page, because the screens work on the application's menu
        // page.
        gApplication.mMenuPage = mOwnPage.get();
        gRenderer.mPostDrawCallback = DrawPageOverlay;
    }

    // Renders a frame with the page (and the loading screen, if any) and keeps its picture.
    Screenshot Shoot(const std::string& name) {
        gDrawnPage = GetLoadingScreen() ? nullptr : mOwnPage.get();
        // Checks here are EXPECT and not ASSERT, since gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_EQ(gRenderer.Render(), 1);
        const std::string path = mDir.Path() + "/" + name + ".bmp";
        EXPECT_TRUE(gRenderer.SaveScreenshot(path.c_str()));
        // The working directory is the runtime folder by now, so a relative directory in the
        // variable is taken from there. Overwriting lets a second run replace the pictures of the
        // first, where copy_file would otherwise throw.
        if (const char* keep = std::getenv("QV_KEEP_SCREENSHOTS")) {
            fs::create_directories(keep);
            fs::copy_file(path, std::string(keep) + "/" + name + ".bmp",
                          fs::copy_options::overwrite_existing);
        }
        Screenshot shot;
        EXPECT_TRUE(shot.Load(path));
        return shot;
    }

    // Looks at the first 40 pixels of the item's line and wants more than 5 of the menu's violet.
    // The box must lie within the picture, because At does not check its coordinates: at width 320
    // the text has to start at 280 or further left.
    void ExpectTextAt(const Screenshot& shot, const MenuItem& item, const char* what) {
        const int32_t x = mOwnPage->GetDrawnX(item);
        EXPECT_GT(shot.TextPixels(x, item.y, x + 40, item.y + item.fontHeight), 5) << what;
    }

    std::string mGameDir;
    std::unique_ptr<FileFinder> mFinder;
    std::unique_ptr<FontManager> mFonts;
    // Owned here; gApplication.mMenuPage and gDrawnPage hold plain pointers to it.
    std::unique_ptr<MenuPage> mOwnPage;
};

TEST_F(MenuDrawing, TheMainMenuShowsItsItemsBarAndMarker) {
    StartDisplay(640, 480);
    mOwnPage->Build(GetString("MainMenu_M1"));
    // Selections count entries, not items, so the item index is asked for below with
    // GetSelectedItem.
    mOwnPage->SetSelection(1);
    const Screenshot shot = Shoot("menu-main-640");
    for (int32_t item = 0; item < mOwnPage->GetItemCount(); ++item)
        ExpectTextAt(shot, *mOwnPage->GetItem(item), mOwnPage->GetItem(item)->text.c_str());
    EXPECT_NE(shot.At(20, 20), (Rgb{0, 0, 0})) << "the menu bar";
    const MenuItem& selected = *mOwnPage->GetItem(mOwnPage->GetSelectedItem());
    const int markerX = selected.x - 34 + 13;
    // For a selected item at (100, 200) with a font 30 high, the sample point is x = 100 - 34 + 13
    // = 79 and y = int(200 + 19.2 - 16 + 13) = 216.
    const int markerY = int(selected.y + selected.fontHeight * 0.64 - 16 + 13);
    const Rgb marker = shot.At(markerX, markerY);
    EXPECT_GT(marker[1] + marker[2], 300) << "the marker's bright core";
    EXPECT_EQ(shot.At(markerX, markerY - 24), (Rgb{0, 0, 0})) << "its keyed corner";
}

TEST_F(MenuDrawing, OptionAndBindingPagesAtBothSizes) {
    for (int32_t width : {640, 320}) {
        StartDisplay(width, width * 3 / 4);
        const std::string size = std::to_string(width);
        Enter(ScreenManager::kOptions);
        // The item numbers in this test follow the order of the markup in the string table. A page
        // with an item added or removed needs them changed.
        ExpectTextAt(Shoot("menu-options-" + size), *mOwnPage->GetItem(1), "Sound");
        Enter(ScreenManager::kOptionGraphics);
        const Screenshot graphics = Shoot("menu-graphics-" + size);
        ExpectTextAt(graphics, *mOwnPage->GetItem(12), "transparency value");
        Enter(ScreenManager::kCustomizeControls1);
        const Screenshot keys = Shoot("menu-camera-keys-" + size);
        ExpectTextAt(keys, *mOwnPage->GetItem(6), "a key name");
        // A new manager for the next size, so that the options page is entered afresh.
        mScreens = std::make_unique<ScreenManager>();
        mScreens->FillTables();
        // The assignment above freed the manager that the application still pointed to, so the
        // pointer is renewed before any screen is entered.
        gApplication.mScreens = mScreens.get();
        DestroyLoadingScreen();
        mOwnPage.reset();
        mFonts.reset();
        gRenderer.ReleaseAll();
    }
}

// Every value a page can show, and a name typed to the field's end, fits on the screen.
TEST_F(MenuDrawing, EveryValueFitsTheScreenAtBothSizes) {
    // The host page last: its picture is kept.
    const char* const pages[] = {"MultiplayerOptions",  "ManualJoinGame",   "OptionGraphics",
                                 "OptionCustomGraphic", "OptionAudio_M151", "Customize_M111",
                                 "NetNewGame"};
    // W is a wide letter, so a field full of it stands for the worst name a player can type.
    const std::string longestName(MenuPage::kMaxFieldCharacters, 'W');
    for (int32_t width : {640, 320}) {
        StartDisplay(width, width * 3 / 4);
        const MenuFonts fonts = MenuFonts::ForScreen(width);
        for (const char* key : pages) {
            mOwnPage->Build(GetString(key, "name", "name"));
            for (int32_t i = 0; i < mOwnPage->GetItemCount(); ++i) {
                const MenuItem& item = *mOwnPage->GetItem(i);
                // The label before a value ends before the selection marker of the value.
                if ((item.textField || !item.values.empty()) && i > 0) {
                    const MenuItem& label = *mOwnPage->GetItem(i - 1);
                    // The room scales with the screen: 24 pixels at width 640, 12 at 320.
                    const int32_t markerRoom = width * 24 / 640;
                    EXPECT_LE(mOwnPage->GetDrawnX(label) +
                                  fonts.Get(label.font).GetStringWidth(label.text.c_str()) +
                                  markerRoom,
                              mOwnPage->GetDrawnX(item))
                        << key << " at " << width << ": \"" << label.text << "\"";
                }
                // A copy, so that the typed name can be added without changing the page. For an
                // item with neither values nor a field it stays empty and nothing is measured.
                std::vector<std::string> shown = item.values;
                if (item.textField)
                    shown.push_back(longestName);
                for (const std::string& value : shown) {
                    const int32_t right = mOwnPage->GetDrawnX(item) +
                                          fonts.Get(item.font).GetStringWidth(value.c_str());
                    EXPECT_LE(right, width) << key << " at " << width << ": \"" << value << "\"";
                }
            }
        }
        // The picture is not examined, but Shoot still checks that the frame renders, saves and
        // loads.
        Shoot("menu-host-" + std::to_string(width));
        mOwnPage.reset();
        mFonts.reset();
        gRenderer.ReleaseAll();
    }
}

// Over bright grass the small text of the key pages stands out on a dark edge.
TEST_F(MenuDrawing, KeyPagesReadOverBrightGrass) {
    StartDisplay(640, 480);
    // Without this fill the background would be black and would itself count as the dark edge
    // looked for below.
    gBackdrop = 0x4E09; // grass green
    const MenuFonts fonts = MenuFonts::ForScreen(640);
    for (int32_t screen :
         {ScreenManager::kCustomizeControls1, ScreenManager::kCustomizeControls2}) {
        Enter(screen);
        const Screenshot shot = Shoot("menu-keys-on-grass-" + std::to_string(screen));
        for (int32_t i = 0; i < mOwnPage->GetItemCount(); ++i) {
            // Only texts in font 0, the small one, are judged; larger fonts and empty items are
            // passed over.
            const MenuItem& item = *mOwnPage->GetItem(i);
            if (item.font != 0 || item.text.empty())
                continue;
            const int32_t left = mOwnPage->GetDrawnX(item);
            const int32_t right =
                std::min(left + fonts.Get(0).GetStringWidth(item.text.c_str()), 639);
            // Right and bottom are held to 639 and 479 so that At stays inside the picture.
            const int32_t bottom = std::min(item.y + item.fontHeight, 479);
            const int text = shot.TextPixels(left, item.y, right, bottom);
            int dark = 0;
            for (int32_t y = item.y; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x) {
                    const Rgb c = shot.At(x, y);
                    // Dark means the three channels add up to less than 60: (20, 20, 19) counts,
                    // (20, 20, 20) does not.
                    dark += c[0] + c[1] + c[2] < 60 ? 1 : 0;
                }
            EXPECT_GT(text, 5) << item.text;
            EXPECT_GT(dark, text / 2) << item.text << ": its letters have a dark edge";
        }
    }
}

// Each end-of-game title stands whole between the menu bar and the screen's right edge.
TEST_F(MenuDrawing, EndOfGameTitlesFitBesideTheMenuBarAtBothSizes) {
    for (int32_t width : {640, 320}) {
        StartDisplay(width, width * 3 / 4);
        const int32_t barRight = mOwnPage->GetBarRight();
        // The title checks below measure from this edge, so it must be a real one: beyond 32 at
        // width 640 and beyond 16 at 320.
        EXPECT_GT(barRight, width / 20) << "the bar's picture at " << width;
        const MenuFonts fonts = MenuFonts::ForScreen(width);
        for (const char* key : {"GameOver", "WonText", "LostText", "TimedText"}) {
            const char* title = GetString(key);
            const TitlePlacement place = PlaceTitle(fonts, title, width, barRight, 2);
            // Measured in the font that PlaceTitle chose, since the choice depends on the room
            // beside the bar. Nothing is drawn in this test.
            const int32_t titleWidth = fonts.Get(place.font).GetStringWidth(title);
            EXPECT_GE(place.x, barRight) << key << " at " << width;
            EXPECT_LE(place.x + titleWidth, width) << key << " at " << width;
            EXPECT_GE(place.font, 1) << key << " at " << width << " is still a title";
        }
        mOwnPage.reset();
        mFonts.reset();
        gRenderer.ReleaseAll();
    }
}

TEST_F(MenuDrawing, TheBriefingWrapsBesideItsPictureWithTheStartButton) {
    for (int32_t width : {640, 320}) {
        StartDisplay(width, width * 3 / 4);
        // The campaign path, scenario file and campaign number must be set before the loading
        // screen is created, which takes its briefing from them.
        std::snprintf(mSettings->CampaignPath, sizeof mSettings->CampaignPath, ".\\Campaign\\");
        std::snprintf(gApplication.mSetup.scenarioFile, sizeof gApplication.mSetup.scenarioFile,
                      "Mission01.KAV");
        gApplication.mSetup.campaign = 1;
        CreateLoadingScreen(LoadingScreen::kSinglePlayer);
        ASSERT_FALSE(GetLoadingScreen()->GetBriefing().IsEmpty());
        SetLoadingProgress(2, 0.5f);
        const std::string size = std::to_string(width);
        const Screenshot loading = Shoot("loading-" + size);
        const int32_t height = width * 3 / 4;
        // Progress index 13 shows "load014.bmp": 14 cells lit, the 15th dark.
        const int32_t strip = height * 370 / 480;
        // The strip runs from 40 to 600 in 640-wide terms and has 21 cells of about 26.7 pixels.
        // The factors 13.5 and 14.5 hit the middles of the 14th and 15th cells, near x = 400 and
        // 426 at width 640.
        const double cell = (600.0 - 40.0) / 21 * width / 640.0;
        const Rgb lit =
            loading.At(int(40.0 * width / 640 + cell * 13.5), strip + height * 40 / 480);
        const Rgb dark =
            loading.At(int(40.0 * width / 640 + cell * 14.5), strip + height * 40 / 480);
        EXPECT_GT(lit[0] + lit[1], dark[0] + dark[1]);
        EXPECT_GT(loading.TextPixels(0, height * 455 / 480, width, height), 5) << "the caption";

        // The same loading screen is shot again with the menu cursor on, now for its briefing text
        // and start button.
        gApplication.SetMenuCursor(true);
        const Screenshot ready = Shoot("briefing-" + size);
        // At width 640 this is 60 + 5 + 48 = 113, and at 320 it is 30 + 2 + 24 = 56.
        const int32_t textX = width * 60 / 640 + 5 * width / 640 + (width == 640 ? 48 : 24);
        EXPECT_GT(ready.TextPixels(textX, height * 60 / 480, width, height * 90 / 480), 5)
            << "the first line right of the crest";
        // The button's top row is its rim.
        const Rgb button = ready.At(int(std::lround(width * 590 / 640.0)) + width * 23 / 640,
                                    int(std::lround(height * 257 / 480.0)));
        // The sampled point is (613, 257) at width 640. At 320 it is (306, 129), as lround takes
        // 128.5 up.
        EXPECT_GT(button[2], 150) << "the start button's rim";
        // Turned off again so that the next size starts with the loading picture.
        gApplication.SetMenuCursor(false);
        DestroyLoadingScreen();
        mOwnPage.reset();
        mFonts.reset();
        gRenderer.ReleaseAll();
    }
}

} // namespace
