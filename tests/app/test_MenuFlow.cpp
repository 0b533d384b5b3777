// The menus between screen changes: activation, the option pages and what they write, the key
// binding screens, and the input tables, driven through the input handler's table the way the
// window's messages drive them.

#include "app/frontend/MenuFlowBindings.h"
#include "app/frontend/MenuFlowPages.h"
#include "app/frontend/MenuMarkup.h"
#include "platform/Ticks.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using SM = ScreenManager;

class MenuFlowTest : public MenuScreensTest {
protected:
    // A left click (press, release) or double click at an item of the page.
    void Click(int32_t item, bool twice = false) {
        // The point lies one pixel inside the item's top left corner, so it hits the item whatever
        // its size.
        const MenuItem& target = Item(item);
        const platform::LParam at = platform::PackPoint(target.x + 1, target.y + 1);
        mInput.HandleWindowMessage(platform::WM_LBUTTONDOWN, 0, at);
        mInput.HandleWindowMessage(platform::WM_LBUTTONUP, 0, at);
        // The double click message follows a complete click, so the item is already selected when
        // it arrives.
        if (twice)
            mInput.HandleWindowMessage(platform::WM_LBUTTONDBLCLK, 0, at);
    }
    // Keys for the binding screens go straight to OnBindingKey, past mInput.
    void Release(int32_t keyCode) { OnBindingKey(keyCode); }

    InputHandler mInput;
};

TEST_F(MenuFlowTest, OptionsLeadToTheGraphicsPageAndEscapeComesBack) {
    Enter(SM::kOptions);
    ASSERT_EQ(mPage->GetSelectableCount(), 5);
    Choose(1);
    EXPECT_EQ(Current(), SM::kOptionGraphics);
    EXPECT_EQ(mPage->GetSelectableCount(), 8);
    Key(kKeyEscape);
    EXPECT_EQ(Current(), SM::kOptions);
}

// Item numbers and selection numbers differ: item 2 is selection 1 here, as item 0 is not
// selectable.
TEST_F(MenuFlowTest, APressSelectsAndADoubleClickActivates) {
    Enter(SM::kOptions);
    Click(2);
    EXPECT_EQ(mPage->GetSelection(), 1);
    EXPECT_EQ(Current(), SM::kOptions);
    Click(3, true);
    EXPECT_EQ(Current(), SM::kCustomizeControls1);
}

// On this page the value of selection n is item 2n + 2, so gamma, selection 2, is item 6. Two
// presses to the right take it from choice 3 (1.0) to choice 5 (1.3).
TEST_F(MenuFlowTest, TheGraphicsPageShowsAndStoresTheSettings) {
    mSettings->Gamma = 1.0f;
    mSettings->ScreenSize = 4;
    mSettings->DetailLevel = 6;
    Enter(SM::kOptions);
    Enter(SM::kOptionGraphics);
    EXPECT_EQ(Item(2).text, "6");
    EXPECT_EQ(Item(4).text, "4");
    EXPECT_EQ(Item(6).valueIndex, 3) << "gamma 1.0 is the fourth choice";
    mPage->SetSelection(2);
    Key(kKeyRight);
    Key(kKeyRight);
    Choose(7);
    EXPECT_EQ(Current(), SM::kOptions) << "nothing to restart for: back to the options";
    EXPECT_FLOAT_EQ(mSettings->Gamma, 1.3f);
    // A second Settings object reads the file, which shows that the value reached the disk and not
    // just memory.
    Settings written((mDir.Path() + "/QuorvaneDemo.ini").c_str());
    EXPECT_NEAR(written.Gamma, 1.3f, 0.01f);
    Enter(SM::kOptionGraphics);
    EXPECT_EQ(Item(6).valueIndex, 5);
}

TEST_F(MenuFlowTest, ApplyingWithCustomDetailKeepsTheCustomChoices) {
    mSettings->DetailPresets(3);
    // Changing one detail by hand after a preset turns the level to custom. Applying the page must
    // then leave the terrain value alone instead of laying a preset over it.
    mSettings->SetTerrainLODIndex(9);
    ASSERT_EQ(mSettings->DetailLevel, Settings::kDetailCustom);
    const int32_t terrain = mSettings->TerrainLOD;
    Enter(SM::kOptions);
    Enter(SM::kOptionGraphics);
    EXPECT_EQ(Item(2).valueIndex, 0);
    Choose(7);
    EXPECT_EQ(mSettings->DetailLevel, Settings::kDetailCustom);
    EXPECT_EQ(mSettings->TerrainLOD, terrain);
}

TEST_F(MenuFlowTest, ADisplayChangeAsksFirstThenRestarts) {
    // With the flag cleared the running display is choice 0, so one press to the right is a real
    // change to choice 1.
    gApplication.mFlags &= ~Application::kLowResolution;
    Enter(SM::kOptions);
    Enter(SM::kOptionGraphics);
    mPage->SetSelection(3); // resolution
    Key(kKeyRight);
    Choose(7);
    EXPECT_EQ(Current(), SM::kGraphicChangeConfirm);
    EXPECT_EQ(gApplication.mNewResolution, 1);
    // On the confirmation page choice 1 cancels and choice 0 accepts. The test goes through both,
    // cancelling first.
    Choose(1);
    EXPECT_EQ(Current(), SM::kOptionGraphics);
    EXPECT_EQ(Item(8).valueIndex, 0) << "cancelled: the page shows the running display";
    mPage->SetSelection(3);
    Key(kKeyRight);
    Choose(7);
    Choose(0);
    EXPECT_EQ(Current(), SM::kQuit);
    EXPECT_EQ(gRestartRequested, 1);
    EXPECT_EQ(mSettings->Resolution, 1);
    // The request is a global that would otherwise still be set for later tests.
    gRestartRequested = 0;
}

TEST_F(MenuFlowTest, TheAudioPageStoresVolumeMusicAndAmbientSound) {
    mSettings->SoundVolume = 7;
    mSettings->MusicOn = 1;
    mSettings->AmbientSound = 0;
    Enter(SM::kOptions);
    Enter(SM::kOptionAudio);
    EXPECT_EQ(Item(2).text, "7");
    // The on and off choices are listed with on first, so a setting of 1 shows as index 0 and a
    // setting of 0 as index 1. One press to the right therefore turns the music off.
    EXPECT_EQ(Item(4).valueIndex, 0);
    EXPECT_EQ(Item(6).valueIndex, 1);
    mPage->SetSelection(0);
    Key(kKeyLeft);
    mPage->SetSelection(1);
    Key(kKeyRight);
    Choose(3);
    EXPECT_EQ(Current(), SM::kOptions);
    EXPECT_EQ(mSettings->SoundVolume, 6);
    EXPECT_EQ(mSettings->MusicOn, 0);
    EXPECT_EQ(mSettings->AmbientSound, 0);
}

TEST_F(MenuFlowTest, PortsOutsideTheirRangeAreNotStored) {
    mSettings->ConnectPort = 4000;
    Enter(SM::kOptions);
    Enter(SM::kMultiplayerOptions);
    // 99999 is beyond the highest port, 65535. Each field is judged by itself: the bad port keeps
    // its old 4000 while the good one beside it is stored.
    mPage->GetItem(6)->text = "99999";
    mPage->GetItem(8)->text = "2600";
    Choose(5);
    EXPECT_EQ(mSettings->ConnectPort, 4000);
    EXPECT_EQ(mSettings->AnnouncePort, 2600);
}

TEST_F(MenuFlowTest, NamesFromTheSettingsCannotAddItemsToAPage) {
    // A dollar sign starts markup in page text, so this name would close its item and open
    // another. The signs are dropped and the letters stay, which leaves the item count at 9.
    std::snprintf(mSettings->PlayerName, sizeof mSettings->PlayerName, "Bad$E$B Start$E");
    Enter(SM::kMultiplayer);
    Enter(SM::kNetNewGame);
    EXPECT_EQ(Item(2).text, "BadEB StartE");
    EXPECT_EQ(mPage->GetSelectableCount(), 9);
    EXPECT_EQ(Item(6).text, "4") << "armies start on their third value";
}

TEST_F(MenuFlowTest, TheTimedTableIgnoresInputForItsFirstMoment) {
    UseTimedInputCallbacks(SM::kQuitConfirm);
    const platform::LParam at = platform::PackPoint(10, 10);
    // A whole click each time: a release alone belongs to the screen that saw the press.
    mInput.HandleWindowMessage(platform::WM_LBUTTONDOWN, 0, at);
    mInput.HandleWindowMessage(platform::WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Current(), SM::kLogoMovie);
    // The clock is moved forward instead of waiting. The same click that was ignored a moment ago
    // now takes effect.
    platform::SetTickOffsetForTesting(200);
    mInput.HandleWindowMessage(platform::WM_LBUTTONDOWN, 0, at);
    mInput.HandleWindowMessage(platform::WM_LBUTTONUP, 0, at);
    // The offset applies to the whole process, so it goes back to 0 before anything can fail.
    platform::SetTickOffsetForTesting(0);
    EXPECT_EQ(Current(), SM::kQuitConfirm);
}

class KeyBindingTest : public MenuFlowTest {
protected:
    // The defaults give each test known keys, and entering the options first gives the binding
    // pages a screen to return to.
    void SetUp() override {
        MenuFlowTest::SetUp();
        mSettings->SetDefaultKeyBindings();
        Enter(SM::kOptions);
    }
    static constexpr int32_t kStrafeLeftRow = 2; // event 18
    static constexpr int kStrafeLeft = 18, kStop = 88;
    static constexpr int32_t kKeyA = 0x1E, kKeyS = 0x1F;
};

// Enter starts the capture and the next key ends it. S belonged to the stop order, so binding it
// changes two events in the working copy; Escape drops that copy, and both must have their old
// keys.
TEST_F(KeyBindingTest, ABoundKeyMovesFromItsOldEventAndEscapeUndoesBoth) {
    const int strafeKey = mSettings->GetKeyForEvent(kStrafeLeft);
    ASSERT_EQ(mSettings->GetKeyForEvent(kStop), kKeyS);
    Enter(SM::kCustomizeControls1);
    mPage->SetSelection(kStrafeLeftRow);
    Release(kKeyEnter);
    EXPECT_TRUE(IsCapturingKey());
    Release(kKeyS);
    EXPECT_FALSE(IsCapturingKey());
    EXPECT_STREQ(mPage->GetSelectedText(), "S");
    EXPECT_EQ(mPage->GetSelection(), kStrafeLeftRow);
    Release(kKeyEscape);
    EXPECT_EQ(Current(), SM::kOptions);
    EXPECT_EQ(mSettings->GetKeyForEvent(kStrafeLeft), strafeKey);
    EXPECT_EQ(mSettings->GetKeyForEvent(kStop), kKeyS);
}

TEST_F(KeyBindingTest, SaveCopiesTheWorkingSettingsAndWritesThem) {
    Enter(SM::kCustomizeControls1);
    mPage->SetSelection(kStrafeLeftRow);
    Release(kKeyEnter);
    Release(kKeyS);
    mPage->SetSelection(1); // camera mode
    Release(kKeyRight);
    // Row 21 is the save entry; Enter on it copies the working settings over the live ones and
    // returns to the options.
    mPage->SetSelection(21);
    Release(kKeyEnter);
    EXPECT_EQ(Current(), SM::kOptions);
    EXPECT_EQ(mSettings->GetKeyForEvent(kStrafeLeft), kKeyS);
    EXPECT_EQ(mSettings->GetKeyForEvent(kStop), 0) << "the stop order lost its key";
    Settings written((mDir.Path() + "/QuorvaneDemo.ini").c_str());
    EXPECT_EQ(written.GetKeyForEvent(kStrafeLeft), kKeyS);
    EXPECT_EQ(written.CameraMode, (mSettings->CameraMode));
}

TEST_F(KeyBindingTest, TheCapturedKeyOnlyBinds) {
    Enter(SM::kCustomizeControls2);
    mPage->SetSelection(0);
    Release(kKeyEnter);
    // While a key is being captured the arrow is taken as the key to bind. Only the second press,
    // after the capture has ended, moves the selection.
    Release(kKeyDown);
    EXPECT_EQ(mPage->GetSelection(), 0) << "the arrow was taken for the binding";
    Release(kKeyDown);
    EXPECT_EQ(mPage->GetSelection(), 1);
}

TEST_F(KeyBindingTest, DefaultsChangeOnlyTheWorkingCopyUntilSaved) {
    // KeyMap is indexed by key code and holds the event, with 0 for none. Saving at once takes the
    // binding out of the file too, so the later checks start from the same state in both.
    mSettings->KeyMap[0x30] = 0; // the build order's default key
    mSettings->SaveSettings();
    Enter(SM::kCustomizeControls2);
    mPage->SetSelection(14);
    Release(kKeyEnter);
    EXPECT_EQ(mPage->GetSelection(), 13) << "defaults lead to save";
    EXPECT_EQ(mSettings->GetKeyForEvent(86), 0);
    Settings written((mDir.Path() + "/QuorvaneDemo.ini").c_str());
    EXPECT_EQ(written.GetKeyForEvent(86), 0) << "nothing written before save";
    // The selection already stands on save, so this one Enter stores the defaults and brings event
    // 86 back to key 0x30.
    Release(kKeyEnter);
    EXPECT_EQ(mSettings->GetKeyForEvent(86), 0x30);
}

TEST(AssignKey, IgnoresRowsWithoutAnEventAndKeysOutOfRange) {
    Settings settings("no-such-file.ini");
    settings.SetDefaultKeyBindings();
    // The copy is the reference: four calls that must do nothing are made, then the whole key
    // table is compared byte by byte.
    const Settings before = settings;
    AssignKey(settings, 0, 0x1E, 0);  // a value item
    AssignKey(settings, 0, 0x1E, 21); // save
    AssignKey(settings, 0, 5000, 2);  // no such key code
    AssignKey(settings, 1, -1, 0);
    EXPECT_EQ(std::memcmp(before.KeyMap, settings.KeyMap, sizeof settings.KeyMap), 0);
}

TEST(LobbyStartMessage, IsTypeFourThenTwoLittleEndianFloats) {
    uint8_t bytes[kLobbyStartMessageSize];
    EncodeLobbyStartMessage(1.2f, 0.5f, bytes);
    // 1.2f is 0x3F99999A and 0.5f is 0x3F000000, each written lowest byte first. With the type
    // byte that makes 1 + 4 + 4 = 9 bytes.
    const uint8_t expected[] = {4, 0x9A, 0x99, 0x99, 0x3F, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

// Every choice the page offers survives the settings file and a restart.
TEST(GammaChoices, EveryChoiceReadsBackFromTheSettingsFile) {
    TempDirectory dir;
    const std::string file = dir.Path() + "/QuorvaneDemo.ini";
    for (int32_t i = 0; i < kGammaChoiceCount; ++i) {
        Settings settings(file.c_str());
        settings.Gamma = kGammaChoices[i];
        ASSERT_TRUE(settings.SaveSettings(file.c_str()));
        // The comparison is by index and not by value, because a float written as text need not
        // come back with exactly the same bits.
        const Settings restarted(file.c_str());
        EXPECT_EQ(GammaChoiceIndex(restarted.Gamma), i) << "gamma " << kGammaChoices[i];
    }
}

TEST(GammaChoices, FindTheEntryWithinAThousandth) {
    EXPECT_EQ(GammaChoiceIndex(1.0f), 3);
    // 2.5004 is not exact, yet close enough to find entry 8.
    EXPECT_EQ(GammaChoiceIndex(2.5004f), 8);
    EXPECT_EQ(GammaChoiceIndex(1.234f), 3) << "none near: the neutral entry";
}

} // namespace
