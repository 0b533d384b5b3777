#pragma once
// What the menu tests share: the game's own string table, a menu page of a fixed size measured
// by the fonts' cell sizes, settings in a directory of their own, and the screens, all put in
// the application for the test and taken out again.

#include "app/Application.h"
#include "app/StringTable.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "tests/app/GameDirectory.h"
#include "tests/platform/TempDirectory.h"
#include "ui/InputHandler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

inline bool LoadGameStringTable() {
    const std::filesystem::path file =
        std::filesystem::path(QV_TEST_DATA_DIR).parent_path() / "../../data/QuorTel.0";
    return gStringTable.Load(file.string().c_str());
}

using Rgb = std::array<int, 3>;

// A 24-bit screenshot as the renderer writes it.
class Screenshot {
public:
    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        mBytes.assign(std::istreambuf_iterator<char>(in), {});
        if (mBytes.size() < 54)
            return false;
        mWidth = mBytes[18] | mBytes[19] << 8;
        mHeight = mBytes[22] | mBytes[23] << 8;
        return mBytes.size() >= 54 + size_t(mWidth) * mHeight * 3;
    }
    Rgb At(int x, int y) const {
        const size_t row = (size_t(mWidth) * 3 + 3) & ~size_t(3);
        const size_t offset = 54 + size_t(mHeight - 1 - y) * row + size_t(x) * 3;
        return {mBytes[offset + 2], mBytes[offset + 1], mBytes[offset]};
    }
    // Pixels in the rectangle close to the menu text's violet.
    int TextPixels(int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const Rgb c = At(x, y);
                if (std::abs(c[0] - 214) < 20 && std::abs(c[1] - 93) < 20 && c[2] > 230)
                    ++count;
            }
        return count;
    }
    // The first row of the rectangle with a few text pixels, or -1.
    int FirstTextRow(int left, int top, int right, int bottom) const {
        for (int y = top; y < bottom; ++y)
            if (TextPixels(left, y, right, y + 1) >= 3)
                return y;
        return -1;
    }

private:
    std::vector<uint8_t> mBytes;
    int mWidth = 0, mHeight = 0;
};

// The current menu page shows its text: some pixels of the menu colour where its first item is.
inline void ExpectMenuPageText(const Screenshot& shot) {
    const MenuPage* page = gApplication.mMenuPage;
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->GetItemCount(), 0);
    const MenuItem& first = *page->GetItem(0);
    const int32_t x = page->GetDrawnX(first);
    EXPECT_GT(shot.TextPixels(x, first.y, x + 60, first.y + first.fontHeight), 5)
        << "the page's first item is drawn";
}

inline MenuPage MakeNominalPage(int32_t width = 640, int32_t height = 480) {
    return MenuPage(width, height, MenuFonts::Nominal(width));
}

// The item texts of a page, in order.
inline std::vector<std::string> ItemTexts(const MenuPage& page) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < page.GetItemCount(); ++i)
        texts.push_back(page.GetItem(i)->text);
    return texts;
}

class MenuScreensTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadGameStringTable());
        mSaved = {gApplication.mMenuPage, gApplication.mSettings, gApplication.mScreens,
                  gApplication.mFlags};
        mPage = std::make_unique<MenuPage>(640, 480, MenuFonts::Nominal(640));
        mSettings = std::make_unique<Settings>((mDir.Path() + "/QuorvaneDemo.ini").c_str());
        mScreens = std::make_unique<ScreenManager>();
        mScreens->FillTables();
        gApplication.mMenuPage = mPage.get();
        gApplication.mSettings = mSettings.get();
        gApplication.mScreens = mScreens.get();
    }
    void TearDown() override {
        gApplication.mMenuPage = mSaved.page;
        gApplication.mSettings = mSaved.settings;
        gApplication.mScreens = mSaved.screens;
        gApplication.mFlags = mSaved.flags;
        UseNullInputCallbacks();
        gStringTable.Clear();
    }

    // Enters a screen from the current one, recording history.
    void Enter(int32_t screen) { mScreens->SetScreen(screen, true); }
    int32_t Current() const { return mScreens->GetCurrentScreen(); }
    const MenuItem& Item(int32_t index) const {
        static const MenuItem kNone;
        const MenuItem* item = mPage->GetItem(index);
        return item ? *item : kNone;
    }
    // Selects entry n and activates it as Enter does.
    void Choose(int32_t selection);
    void Key(int32_t keyCode);

    TempDirectory mDir{true};
    std::unique_ptr<MenuPage> mPage;
    std::unique_ptr<Settings> mSettings;
    std::unique_ptr<ScreenManager> mScreens;

private:
    struct Saved {
        MenuPage* page;
        Settings* settings;
        ScreenManager* screens;
        uint32_t flags;
    } mSaved{};
};

inline void MenuScreensTest::Choose(int32_t selection) {
    mPage->SetSelection(selection);
    OnMenuKey(kKeyEnter);
}

inline void MenuScreensTest::Key(int32_t keyCode) {
    OnMenuKey(keyCode);
}
