// The game interface with the in-game screen's keys: the key events, typing a line, the
// information pages, the selection hooks, hovering and the held buttons that become drags.

#include "platform/Ticks.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "world/EffectTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Drives one interface against a fake host by three routes: key codes through OnGameKeyDown and
// OnGameKeyUp, event ids through DispatchKeyEvent, and mouse calls made on the interface itself. A
// key code becomes an event id through the host's key map, so a test that presses a code depends
// on the entries made for it. Outcomes are read back from the values the host records, from the
// camera it holds, and from the interface's panel, buttons and chat line. The free key functions
// find the host through the pointer given to SetGameScreenHost, so that pointer has to be set
// before a key is sent and cleared afterwards.
constexpr int32_t kEnterCode = 0x1C, kGraveCode = 0x29, kEscapeCode = 0x01, kTCode = 0x14;

class GameIntfTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        ASSERT_TRUE(mIntf.Init());
        mIntf.CreateMapPanes();
        SetGameScreenHost(&mHost);
        // The map turns a key code into an event id: 2 ends the line being typed, 3 opens and
        // closes the console line, and 1 opens the chat line. Escape needs no entry here, as the
        // tests see it act on its release.
        mHost.mKeyMap[kEnterCode] = 2;
        mHost.mKeyMap[kGraveCode] = 3;
        mHost.mKeyMap[kTCode] = 1;
    }
    void TearDown() override {
        mIntf.Shutdown(); // the panel goes before the renderer
        // The host is a member of the fixture and is destroyed with it, so the shared pointer must
        // not outlive the test.
        SetGameScreenHost(nullptr);
        // Stepped ticks are switched on by a single test and the setting lives outside the
        // fixture. Undoing it here keeps later tests on the normal clock.
        platform::SetSteppedTicksForTesting(false);
        SurfaceTest::TearDown();
    }
    uint32_t Mode() { return mHost.mInput.GetInputMode(); }
    void Press(int32_t code) { OnGameKeyDown(code, 0); }
    // Feeds characters straight to the chat line, past the key map, so the text does not depend on
    // which codes are mapped. The cast keeps a char above 127 from arriving as a negative number.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            mIntf.GetChatLine()->OnChar(static_cast<uint8_t>(*c));
    }

    FakeGameIntfHost mHost;
    // Declared after the host because it is built with a reference to it. Members are destroyed in
    // reverse order, so the interface also goes first.
    GameIntf mIntf{mHost};
};

// Nothing is reset between the cases, so their effects add up: the speeds started by ids 9 and 18
// are still there for the releases at the end, and id 97 finds the window already opened by id 44
// and has to change its page, not close it.
TEST_F(GameIntfTest, KeyEventsReachTheCameraTheWindowAndTheApplication) {
    Spectre& camera = *mHost.mSpectre;
    struct Case {
        int32_t id;
        // Run only after the event is sent. The lambdas capture by reference, so they see the
        // state the event left behind.
        std::function<bool()> happened;
    };
    const Case cases[] = {
        {9, [&] { return camera.mForwardSpeed > 0.0f; }},
        {18, [&] { return camera.mStrafeSpeed != 0.0f; }},
        {16, [&] { return camera.mSwingRate != 0.0f; }},
        {34, [&] { return mHost.mViewScaleChanges == std::vector<float>{0.05f}; }},
        {36, [&] { return mHost.mTimeScaleSteps == 1; }},
        {43, [&] { return mHost.mScreenshots == std::vector<std::string>{"AutoSS.bmp"}; }},
        {44, [&] { return mIntf.IsPanelShown() && mIntf.GetInfoView()->GetCurrentPane() == 0; }},
        {97, [&] { return mIntf.IsPanelShown() && mIntf.GetInfoView()->GetCurrentPane() == 3; }},
        {48, [&] { return mIntf.GetFormation() == 3; }},
        {94, [&] { return GetStatusBoxMode() == 1; }},
    };
    // The status box mode is held outside the fixture. Starting from 0 makes sure that the 1
    // expected after id 94 comes from the event.
    SetStatusBoxMode(0);
    for (const Case& c : cases) {
        DispatchKeyEvent(c.id);
        EXPECT_TRUE(c.happened()) << c.id;
    }
    ReleaseKeyEvent(9);
    ReleaseKeyEvent(18);
    EXPECT_EQ(camera.mForwardSpeed, 0.0f);
    EXPECT_EQ(camera.mStrafeSpeed, 0.0f);
    EXPECT_NE(camera.mSwingRate, 0.0f) << "only the released key's motion stops";
}

// A release carries the modifiers held at that moment, so its code can map to another event than
// the press did. Pressing 0xC8 starts event 9, forward; with Control added the release arrives as
// 0x1C8, which maps to event 11, up. The forward motion must stop all the same, or the camera
// would drift on with no key held.
TEST_F(GameIntfTest, AKeyLetGoUnderAnotherModifierStillStopsWhatItStarted) {
    constexpr int32_t kUp = 0xC8, kCtrl = 0x100, kShift = 0x200;
    mHost.mKeyMap[kUp] = 9;           // forward
    mHost.mKeyMap[kUp | kCtrl] = 11;  // up
    mHost.mKeyMap[kUp | kShift] = 14; // pitch down
    Spectre& camera = *mHost.mSpectre;
    camera.mPitchSpeed = 0.5f;
    struct Case {
        const char* name;
        int32_t pressed, released;
        std::function<float()> rate;
    };
    const Case cases[] = {
        {"CtrlPressedWhileHeld", kUp, kUp | kCtrl, [&] { return camera.mForwardSpeed; }},
        {"CtrlLetGoFirst", kUp | kCtrl, kUp, [&] { return camera.mVerticalSpeed; }},
        {"ShiftLetGoFirst", kUp | kShift, kUp, [&] { return camera.mPitchRate; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.pressed);
        // Without this check a press that did nothing would also pass, since the rate would be
        // zero before and after.
        EXPECT_NE(c.rate(), 0.0f);
        OnGameKeyUp(c.released, 0);
        EXPECT_EQ(c.rate(), 0.0f);
    }
}

// Sends ids that act when the game is running, such as 1 for the chat line, 9 for forward and 44
// for the big map, and checks that each effect is absent.
TEST_F(GameIntfTest, WhilePausedOnlyQuitPassesAndTheMouseIsIgnored) {
    mHost.mPaused = true;
    for (int32_t id : {1, 9, 36, 43, 44, 48})
        DispatchKeyEvent(id);
    EXPECT_EQ(Mode(), InputHandler::kPlaying);
    EXPECT_EQ(mHost.mSpectre->mForwardSpeed, 0.0f);
    EXPECT_EQ(mHost.mTimeScaleSteps, 0);
    EXPECT_TRUE(mHost.mScreenshots.empty());
    EXPECT_FALSE(mIntf.IsPanelShown());
    // 2 is the formation the interface starts with; id 48 would have made it 3.
    EXPECT_EQ(mIntf.GetFormation(), 2);
    OnGameMouseMove(470, 372);
    EXPECT_EQ(mIntf.GetChatLine()->GetLength(), 0u);
}

TEST_F(GameIntfTest, TheChatLineTakesTheKeysUntilItsEnd) {
    Press(kTCode);
    ASSERT_EQ(Mode(), InputHandler::kTypingChat);
    Press(0x23);         // h
    Press(0x17 | 0x200); // Shift+I
    Press(0xC8);         // the camera's Up key types nothing
    Press(kTCode);       // T types now
    // The underscore is the cursor drawn after the text. It is not part of the line, which reaches
    // the host below as "hIt".
    EXPECT_STREQ(mIntf.GetChatLine()->GetText(), "hIt_");
    EXPECT_EQ(mHost.mSpectre->mForwardSpeed, 0.0f);
    OnGameKeyUp(kEscapeCode, 0); // Esc while typing does nothing
    EXPECT_EQ(mHost.mLeaves, 0);
    Press(kEnterCode);
    EXPECT_EQ(Mode(), InputHandler::kPlaying);
    EXPECT_EQ(mHost.mChatLines, std::vector<std::string>{"hIt"});
    Press(kEnterCode); // nothing to end while playing
    EXPECT_EQ(mHost.mChatLines.size(), 1u);
    OnGameKeyUp(kEscapeCode, 0);
    EXPECT_EQ(mHost.mLeaves, 1);
}

// The grave key leaves typing without sending anything, while Enter sends the line. The closed
// line keeps its text until the next opening empties it.
TEST_F(GameIntfTest, TheConsoleLineClosesWithItsOwnKeyAndKeepsItsText) {
    Press(kGraveCode);
    ASSERT_EQ(Mode(), InputHandler::kTypingConsole);
    Type("Fow");
    Press(kGraveCode);
    EXPECT_EQ(Mode(), InputHandler::kPlaying);
    EXPECT_STREQ(mIntf.GetChatLine()->GetText(), "Fow_");
    EXPECT_TRUE(mHost.mConsoleLines.empty());
    Press(kGraveCode); // opened again: empty
    Type("Fow");
    Press(kEnterCode);
    // A single "Fow" also proves that the opening emptied the line; otherwise the text would be
    // "FowFow".
    EXPECT_EQ(mHost.mConsoleLines, std::vector<std::string>{"Fow"});
}

// The steps form one chain, each starting from the window the last one left. Page numbers are not
// pane indexes: page 0 is the log, which sits in pane 3. Asking for the page already shown closes
// the window but leaves its pane current, so the fifth step expects a hidden window still on pane
// 3.
TEST_F(GameIntfTest, PagesOpenCloseAndStepThroughTheWindow) {
    struct Step {
        std::function<void()> action;
        bool shown;
        int32_t pane;
    };
    const Step steps[] = {
        {[&] { mIntf.NextInfoPage(); }, true, 0},   // closed: the big map
        {[&] { mIntf.ShowInfoPage(0); }, true, 3},  // the log
        {[&] { mIntf.NextInfoPage(); }, true, 4},   // then the objectives
        {[&] { mIntf.PrevInfoPage(); }, true, 3},   // and back
        {[&] { mIntf.ShowInfoPage(0); }, false, 3}, // its own button closes it
        {[&] { mIntf.OnInterfaceButton(1); }, true, 1},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(mIntf.IsPanelShown(), s.shown);
        EXPECT_EQ(mIntf.GetInfoView()->GetCurrentPane(), s.pane);
    }
    EXPECT_EQ(mIntf.GetButton(GameIntf::kCreaturesButton)->mState, InterfaceButton::kSelected);
    EXPECT_EQ(mIntf.GetButton(GameIntf::kChatButton)->mState, InterfaceButton::kNormal);
    // One update for each of the six steps, the closing one included.
    EXPECT_EQ(mHost.mViewportUpdates, 6);
}

TEST_F(GameIntfTest, OneFilterButtonIsPressedAtATime) {
    EXPECT_EQ(mIntf.GetButton(GameIntf::kBothButton)->mState, InterfaceButton::kSelected);
    mIntf.OnInterfaceButton(8);
    EXPECT_EQ(mIntf.GetButton(GameIntf::kCreatureFilterButton)->mState, InterfaceButton::kSelected);
    EXPECT_EQ(mIntf.GetButton(GameIntf::kBothButton)->mState, InterfaceButton::kNormal);
    EXPECT_EQ(mIntf.GetButton(GameIntf::kBuildingFilterButton)->mState, InterfaceButton::kNormal);
}

// The selection holds 5 twice on purpose. Id 7 is not in it and changes nothing; id 6 is in the
// host's staying set, so it is kept and only a redraw is asked for; id 5 does not stay, so both of
// its entries go and {6} is left.
TEST_F(GameIntfTest, ATaskChangeDropsOnlySelectedUnitsThatDoNotStay) {
    mHost.AddObject(5);
    mHost.AddObject(6);
    mHost.mStaying.insert(6);
    mIntf.mSelection = {5, 6, 5};
    mIntf.Draw(); // the first draw clears the start's redraw requests
    mIntf.OnTaskChanged(7);
    EXPECT_FALSE(mIntf.NeedsPanelRedraw()) << "an id not selected changes nothing";
    mIntf.OnTaskChanged(6);
    EXPECT_EQ(mIntf.mSelection, (std::vector<int32_t>{5, 6, 5}));
    EXPECT_TRUE(mIntf.NeedsPanelRedraw());
    mIntf.OnTaskChanged(5);
    EXPECT_EQ(mIntf.mSelection, std::vector<int32_t>{6});
    EXPECT_TRUE(mIntf.IsSelectionChanged());
    // The object disappears without any task change, so it is the next Draw that has to notice and
    // drop its id.
    mHost.mObjects.erase(6);
    mIntf.Draw();
    EXPECT_TRUE(mIntf.mSelection.empty()) << "vanished objects leave the selection";
}

TEST_F(GameIntfTest, HoveringAButtonRollsItOverAndShowsItsTooltip) {
    mHost.mStrings["BMUpBtn"] = "Map of the land";
    // The panel starts at y 332, so the button covers 450 to 469 on the screen, and 332 + 120 =
    // 452 falls inside it.
    const int32_t x = 480, y = 332 + 120; // the big-map button, panel y 118..137
    OnGameMouseMove(x, y);
    InterfaceButton& button = *mIntf.GetButton(GameIntf::kUpButton);
    EXPECT_EQ(button.mState, InterfaceButton::kRollover);
    EXPECT_STREQ(mIntf.GetChatLine()->GetText(), "Map of the land");
    OnGameMouseMove(300, 100);
    EXPECT_EQ(button.mState, InterfaceButton::kNormal);
    EXPECT_EQ(mIntf.GetChatLine()->GetLength(), 0u);
    // A click on the button opens its page.
    mIntf.OnLButtonDown(x, y);
    mIntf.OnLButtonUp(x, y);
    EXPECT_TRUE(mIntf.IsPanelShown());
    EXPECT_EQ(mIntf.GetInfoView()->GetCurrentPane(), 0);
}

// The limit is exclusive: 500 ms is still a click and 501 ms is a drag. The change is made in
// Draw, which compares the time held, so without a frame no drag begins.
TEST_F(GameIntfTest, ALeftPressBecomesABoxDragAfter500Milliseconds) {
    // Time now moves only by AdvanceTicksForTesting, which lets the two cases differ by exactly
    // one millisecond.
    platform::SetSteppedTicksForTesting(true);
    struct Case {
        uint32_t heldMs;
        bool drag;
    };
    for (const Case c : {Case{500, false}, Case{501, true}}) {
        mIntf.OnLButtonDown(100, 100);
        platform::AdvanceTicksForTesting(c.heldMs);
        // The host's counter runs on through both cases, so only the difference since this point
        // counts.
        const int captures = mHost.mCaptures;
        mIntf.Draw();
        EXPECT_EQ(mHost.mCaptures - captures, c.drag ? 1 : 0) << c.heldMs;
        mIntf.Draw();
        EXPECT_EQ(mHost.mCaptures - captures, c.drag ? 1 : 0) << "captured once";
        mIntf.OnLButtonUp(100, 100);
    }
}

TEST_F(GameIntfTest, TheRightButtonHeldOverTheViewTurnsTheCamera) {
    // Routes the window messages sent by move to the game screen. The fixture's TearDown does not
    // undo this, so the test clears the callbacks itself at its end.
    UseGameScreenInputCallbacks();
    const auto move = [&](int x, int y) {
        mHost.mInput.HandleWindowMessage(platform::WM_MOUSEMOVE, 0, platform::PackPoint(x, y));
    };
    Spectre& camera = *mHost.mSpectre;
    // Gives the pointer a known place, so that the next move is a real shift of 20 pixels and an
    // unchanged heading means something.
    move(320, 160);
    const float heading = camera.mHeading;
    move(340, 160); // no mouse-look yet: the camera stays
    EXPECT_EQ(camera.mHeading, heading);

    mIntf.OnRButtonDown(340, 160);
    EXPECT_TRUE(mIntf.IsMouseLookActive());
    EXPECT_FALSE(mHost.mMenuCursor);
    EXPECT_EQ(mHost.mCaptures, 1);
    move(360, 160);
    EXPECT_NE(camera.mHeading, heading);
    EXPECT_EQ(mHost.mInput.GetPointerX(), 320) << "the cursor goes back to the middle";
    EXPECT_EQ(mHost.mInput.GetPointerY(), 240);
    mIntf.OnRButtonUp(320, 240);
    EXPECT_FALSE(mIntf.IsMouseLookActive());
    EXPECT_TRUE(mHost.mMenuCursor);
    EXPECT_EQ(mHost.mReleases, 1);

    mIntf.ShowInfoPage(GameIntf::kBigMapPage);
    mIntf.OnRButtonDown(400, 100); // over the information window: its own button
    EXPECT_FALSE(mIntf.IsMouseLookActive());
    SetInputCallbacks(nullptr);
}

TEST(GameIntfGauges, TheGaugesNeverDivideByZeroNorCastANonFiniteValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float amount, capacity;
        int frame;
    };
    // Half full gives frame 7 and full gives 13, the last frame, where an overfull 5000 of 1000
    // also stops. A capacity of zero or less, or a value that is not finite, gives frame 0,
    // because casting such a quotient to int is undefined.
    for (const Case c : {Case{0, 1000, 0}, Case{100, 1000, 1}, Case{500, 1000, 7},
                         Case{1000, 1000, 13}, Case{5000, 1000, 13}, Case{10, 0, 0},
                         Case{10, -5, 0}, Case{nan, 1000, 0}, Case{10, nan, 0}, Case{inf, 1000, 0}})
        EXPECT_EQ(GameIntf::GaugeFrameFor(c.amount, c.capacity), c.frame)
            << c.amount << "/" << c.capacity;
    struct Rate {
        float rate;
        int frame;
    };
    // The finite cases fit four frames for each unit above 1: a rate of 2 gives (2 - 1) * 4 = 4
    // and a rate of 6 gives 20, the top frame, where 100 stays too. Infinity gives 0 and not 20,
    // so it is not treated as a very large rate.
    for (const Rate r : {Rate{1.0f, 0}, Rate{0.5f, 0}, Rate{2.0f, 4}, Rate{6.0f, 20},
                         Rate{100.0f, 20}, Rate{nan, 0}, Rate{inf, 0}, Rate{-inf, 0}})
        EXPECT_EQ(GameIntf::BioFrameFor(r.rate), r.frame) << r.rate;
}

} // namespace
