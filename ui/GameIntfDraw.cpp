// The game interface's two drawing passes: the markers in the 3D scene, and the panel, the
// information window, the chat line and the message lines over it.

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"
#include "server/ServerFront.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/MessageColours.h"
#include "ui/Pyramid.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kSelectionNotice = 138;
// DrawFollowLabel accepts this state too, besides 12 and 14.
constexpr int32_t kInGameScreen = 23;

// The gauge frame of an amount of its capacity: 0..13, 0 when there is nothing to show.
int GaugeFrame(float amount, float capacity) {
    // Written as a negated test so that a NaN capacity ends here too, along with zero and negative
    // ones.
    if (!(capacity > 0.0f))
        return 0;
    // Fourteen steps for the whole capacity: 50 of 100 gives 7.0 and so frame 7, while 5 of 100
    // gives 0.7 and shows nothing.
    const float n = amount / capacity * 14.0f;
    if (!std::isfinite(n) || n < 1.0f)
        return 0;
    // A full gauge works out at 14.0 and an overfilled one higher; both stop at 13, the last frame
    // the callers can index.
    return n >= 13.0f ? 13 : static_cast<int>(n);
}

// The bio gauge's frame index 0..20 of a rate factor.
int BioFrame(float rate) {
    // A rate of 1 is the empty end and 6 the full one: 3.5 gives 10.5 and so frame 10, while 6
    // gives 21 and is held at 20.
    const float f = (rate - 1.0f) / 5.0f * 21.0f;
    // The result indexes mBio without another check, so NaN, infinite rates and rates below 1 must
    // all land on 0 here.
    if (!std::isfinite(f) || f < 0.0f)
        return 0;
    return f >= 20.0f ? 20 : static_cast<int>(f);
}

// Blanks what the view leaves of the screen, so the frame before does not show there.
void ClearAroundView(Surface& target) {
    Camera* camera = nullptr;
    // Find fills in the camera. Without a camera list, a Terrain camera or its viewport there is
    // no view to measure, and the screen is left untouched.
    if (!gRenderer.mCameras || !gRenderer.mCameras->Find(String("Terrain"), camera) || !camera ||
        !camera->mViewport)
        return;
    const Viewport& view = *camera->mViewport;
    const int32_t w = target.Width(), h = target.Height();
    const int32_t left = view.X(), top = view.Y();
    const int32_t right = left + view.Width(), bottom = top + view.Height();
    // The top and bottom bands take the full width and the side bands just the rows between them,
    // so no pixel is filled twice. A 640 x 342 view at the origin of a 640 x 480 screen leaves one
    // band, rows 342 to 479; the other three are empty and skipped.
    const platform::Rect bands[] = {
        {0, 0, w, top}, {0, bottom, w, h}, {0, top, left, bottom}, {right, top, w, bottom}};
    for (const platform::Rect& band : bands)
        if (!band.IsEmpty())
            target.Fill(&band, 0);
}

} // namespace

int GameIntf::GaugeFrameFor(float amount, float capacity) {
    return GaugeFrame(amount, capacity);
}

int GameIntf::BioFrameFor(float rate) {
    return BioFrame(rate);
}

void GameIntf::DropVanishedSelection() {
    // The selection holds ids rather than pointers, so an object that has gone shows up as a
    // failed lookup. The ids that remain keep their order, which matters because the front one is
    // treated as the first selected unit.
    std::erase_if(mSelection, [this](int32_t id) { return mHost.FindObject(id) == nullptr; });
}

void GameIntf::DrawWorldOverlays() {
    // This goes first: it also drops vanished objects from the selection, which the ring pass then
    // walks.
    DrawOrderMarkers();
    DrawSelectionMarkers();
    DrawFollowLabel();
    if (GameThing* unit = ShiftMarkedUnit())
        DrawTaskMarkers(*unit);
}

void GameIntf::DrawFollowLabel() {
    Surface* target = gRenderer.mBackBuffer;
    Spectre* spectre = mHost.GetLocalSpectre();
    const int32_t state = mHost.GetScreenState();
    if (!target || mInfoShown || !spectre || !spectre->IsFollowing() ||
        (state != 12 && state != 14 && state != 23))
        return;
    const GameThing* followed = spectre->GetFollowTarget();
    if (!followed)
        return;
    // The object's name is itself a key into the string table, so it is looked up before it is
    // combined with the "Follow" text.
    const std::string text =
        FormatWithName(mHost.GetString("Follow"), mHost.GetString(followed->mName.GetText()));
    // Nine rows down in the 480-row layout; the integer division gives 4 on a 240-row screen.
    DrawCentredText(*target, text.c_str(), mHost.GetScreenHeight() * 9 / 480);
}

void GameIntf::Draw() {
    Surface* target = gRenderer.mBackBuffer;
    if (!target)
        return;
    // Clearing comes before all other drawing, because the fringes, panel and maps that follow may
    // lie in the area it blanks.
    ClearAroundView(*target);
    // Placed ahead of the interface test, so the player list still shows in a network game while
    // the rest of the interface is hidden.
    if (mShowPlayerList && mHost.IsNetworkGame() && mHost.GetScreenState() == kInGameScreen)
        DrawGameRules(*target, true);
    if (!mHost.IsInterfaceShown())
        return;
    // Has to precede the use of front() below, so that the notice goes to an object that still
    // exists.
    DropVanishedSelection();
    if (mSelectionChanged) {
        UpdateCommandBarMode();
        // Cleared before the notice is sent, so a selection change raised while the object handles
        // it stays flagged for the next pass.
        mSelectionChanged = 0;
        if (GameThing* first = mSelection.empty() ? nullptr : mHost.FindObject(mSelection.front()))
            first->HandleMessage(kSelectionNotice, 0, 0);
    }
    // Composing is the costly part, so it happens on request into the panel's own surface; the
    // finished picture is copied to the screen on every pass further down. Without a panel surface
    // the request stays pending.
    if (mPanelRedraw && mPanel) {
        ComposePanel();
        mPanelRedraw = 0;
    }
    DrawFringes(*target);
    const int32_t width = mHost.GetScreenWidth(), height = mHost.GetScreenHeight();
    const int32_t viewHeight = mHost.GetViewHeight();
    if (mInfoShown && mInfoView) {
        // The fringe goes under the information window, which is drawn over it from the same left
        // edge.
        if (mBigMapFringe)
            mBigMapFringe->BlitNoScale(*target, GetPanelLeft(), 0, 0);
        mInfoView->Draw(target, GetPanelLeft(), 0);
        ZoomWhileHeld();
    }
    // A held button turns into a drag here, by elapsed time and not by a mouse message. It must
    // run before the box test, so that a box begun in this pass is also drawn in it.
    DragStep();
    if (mBoxDrag && !mHost.IsPaused())
        DrawDragRectangle(*target);
    // Drawn after the drag rectangle, so the panel covers any part of the box that reaches below
    // the view.
    if (mPanel)
        mPanel->BlitNoScale(*target, 0, viewHeight, 0);
    // The small map is redrawn on each pass on top of the panel, since the panel picture itself
    // changes just on request. Its place scales with the screen: 502, 342 becomes 1004, 684 at
    // 1280 x 960.
    if (mMapView) {
        mMapView->ShowViewFrame(mInfoShown != 0);
        mMapView->Draw(target, width * 502 / 640, height * 342 / 480);
    }
    if (mChatLine)
        mChatLine->Draw(target, width * 10 / 640, height * 455 / 480);
    if (mHost.IsPaused())
        DrawCentredText(*target, mHost.GetString("Paused"), height * 190 / 480);
    DrawMessageLines(*target);
}

// Rebuilds the panel picture from the back forward: black, status bar, controls, then the anima
// numbers and gauges and the bio gauge. Coordinates are relative to the panel's top left corner,
// the same space ControlAt searches. The caller must have checked that mPanel exists.
void GameIntf::ComposePanel() {
    Surface& panel = *mPanel;
    const platform::Rect whole{0, 0, panel.Width(), panel.Height()};
    panel.Fill(&whole, 0);
    if (mStatusBar)
        mStatusBar->BlitNoScale(panel, 0, 0, 0);
    for (GIControl* control : mControls)
        control->Draw(&panel, control->GetRect().left, control->GetRect().top);

    float amounts[3] = {}, capacities[3] = {};
    mHost.GetAnima(amounts, capacities);
    // The right edges of the three numbers in the 640-wide layout; each text is placed by its end,
    // so the digits line up whatever their count.
    const int32_t ends[3] = {272, 362, 454};
    const platform::Point gauges[3] = {{182, 90}, {272, 89}, {367, 89}};
    BitmapFont* font = mHost.GetMenuFont();
    const bool wide = mHost.GetScreenWidth() == 640;
    for (int kind = 0; kind < 3; ++kind) {
        if (font) {
            char text[16];
            // Converting a NaN or infinite float to int is undefined, so such an amount is printed
            // as 0.
            const float amount = std::isfinite(amounts[kind]) ? amounts[kind] : 0.0f;
            // Rounds halves up: 12.5 prints as 13 and 12.4 as 12.
            std::snprintf(text, sizeof text, "%5d", static_cast<int>(std::floor(amount + 0.5f)));
            const int32_t end = ScaleX(ends[kind]) - (wide ? 3 : 0);
            const int32_t x = end - font->GetStringWidth(text);
            const int32_t y = ScaleY(102);
            font->DrawString(text, x, y, panel.Width() - x, panel.Height() - y, panel,
                             ChatLine::kTextColour);
        }
        // Frame 0 means no picture, so frames 1..13 sit at indices 0..12 of the table.
        const int n = GaugeFrame(amounts[kind], capacities[kind]);
        if (n != 0 && mGauges[kind][n - 1])
            mGauges[kind][n - 1]->BlitNoScale(panel, ScaleX(gauges[kind].x), ScaleY(gauges[kind].y),
                                              0);
    }
    // BioFrame stays within 0..20, so mBio needs 21 entries; a null one draws nothing.
    if (Surface* bio = mBio[BioFrame(mHost.GetRateFactor())])
        bio->BlitNoScale(panel, ScaleX(456), 0, 0);
}

// Lays the three fringe pieces side by side over the lower edge of the view. A missing piece takes
// up no width, so the next one closes the gap.
void GameIntf::DrawFringes(Surface& target) {
    const int32_t height = mHost.GetScreenHeight(), viewHeight = mHost.GetViewHeight();
    const int32_t lifts[3] = {13, 14, 24};
    int32_t x = 0;
    for (int i = 0; i < 3; ++i) {
        if (!mFringes[i])
            continue;
        // Each piece starts a little above the panel, by a lift that scales with the screen: with
        // a view height of 342 on a 480-row screen the first one begins at 342 + 1 - 13 = 330.
        mFringes[i]->BlitNoScale(target, x, viewHeight + 1 - height * lifts[i] / 480, 0);
        x += mFringes[i]->Width();
    }
}

void GameIntf::DrawDragRectangle(Surface& target) {
    InputHandler* input = mHost.GetInput();
    if (!input)
        return;
    // Ordering the corners lets the box be dragged in any direction from the place of the press.
    const int32_t x0 = std::min(mLeft.x, input->GetPointerX());
    const int32_t x1 = std::max(mLeft.x, input->GetPointerX());
    const int32_t y0 = std::min(mLeft.y, input->GetPointerY());
    const int32_t y1 = std::max(mLeft.y, input->GetPointerY());
    const uint32_t colour = BitmapFont::PackColor(0xFFD200);
    // Four one-pixel strips. Right and bottom are exclusive, hence the added 1: from (10, 20) to
    // (30, 40) the top strip is {10, 20, 31, 21}.
    const platform::Rect edges[] = {{x0, y0, x1 + 1, y0 + 1},
                                    {x0, y1, x1 + 1, y1 + 1},
                                    {x0, y0, x0 + 1, y1 + 1},
                                    {x1, y0, x1 + 1, y1 + 1}};
    const platform::Rect screen{0, 0, target.Width(), target.Height()};
    // Iterates by value, because each strip is cut to the screen in place. A strip wholly outside
    // ends up empty and is skipped.
    for (platform::Rect edge : edges) {
        edge.left = std::max(edge.left, screen.left);
        edge.top = std::max(edge.top, screen.top);
        edge.right = std::min(edge.right, screen.right);
        edge.bottom = std::min(edge.bottom, screen.bottom);
        if (!edge.IsEmpty())
            target.Fill(&edge, colour);
    }
}

// The 640 x 480 layout scaled to the screen: at 320 x 240 it is the same panel at half size.
void GameIntf::DrawGameRules(Surface& target, bool inGame) {
    BitmapFont* font = mHost.GetMenuFont();
    // The lobby form sets its rows in the interface font; if that is missing, the loop below falls
    // back to the menu font.
    BitmapFont* rowFont = inGame ? font : mHost.GetInterfaceFont();
    if (!font || GetNumPlayers() <= 0)
        return;
    std::vector<RulesPlayer> players;
    // Player numbers start at 1. A player who is present but has no name is left out of the
    // layout.
    for (int32_t number = 1; number <= 4; ++number)
        if (IsPlayerPresent(number))
            if (const char* name = GetPlayerName(number))
                players.push_back({number, name});
    for (const PanelText& item :
         LayOutGameRules(players, mHost.GetLocalPlayer(), mHost.GetGameRules(), inGame, mHost)) {
        // An item without an emblem still gets its text.
        if (Surface* emblem = mUnitView ? mUnitView->GetEmblem(item.army) : nullptr)
            emblem->BlitNoScale(target, ScaleX(10), ScaleY(item.iconY), 0);
        BitmapFont* itemFont = item.heading || !rowFont ? font : rowFont;
        const int32_t x = ScaleX(item.x), y = ScaleY(item.y);
        itemFont->DrawString(item.text.c_str(), x, y, target.Width() - x, target.Height() - y,
                             target, ChatLine::kTextColour);
    }
}

void GameIntf::DrawCentredText(Surface& target, const char* text, int32_t y) {
    BitmapFont* font = mHost.GetMenuFont();
    if (!font || !text)
        return;
    // With a 640-wide screen and a text of 100 pixels, x is 320 - 50 = 270.
    const int32_t x = mHost.GetScreenWidth() / 2 - font->GetStringWidth(text) / 2;
    font->DrawString(text, x, y, target.Width() - x, target.Height() - y, target,
                     ChatLine::kTextColour);
}

void GameIntf::DrawMessageLines(Surface& target) {
    BitmapFont* font = mHost.GetMenuFont();
    if (!mMessages || !font)
        return;
    const uint32_t live = mMessages->LiveCount();
    const bool tall = mHost.GetScreenHeight() == 480;
    for (uint32_t i = 0; i < live; ++i) {
        int32_t colourIndex = -1;
        const char* text = mMessages->GetLive(i, colourIndex);
        // Lines are 14 pixels apart from row 15 at any screen size: the third one is at 43.
        const int32_t y = 15 + 14 * int32_t(i);
        // Ten more than the text: 6 pixels before it, where DrawString starts, and 4 after.
        int32_t barWidth = font->GetStringWidth(text) + 10;
        if (mChatBar) {
            // Keeps the source rectangle inside the bar picture for a long text; the end piece
            // then follows at the shortened width, while the text itself runs on.
            barWidth = std::min(barWidth, mChatBar->Width() - 1);
            mChatBar->BlitNoScaleNoClipFromRect({0, 0, barWidth, mChatBar->Height()}, target, 0, y);
        }
        if (mChatBarEnd)
            mChatBarEnd->BlitNoScale(target, barWidth, y, 0);
        const uint32_t colour = message_colours::PixelOf(colourIndex);
        const int32_t textY = tall ? y : y + 2;
        font->DrawString(text, 6, textY, target.Width() - 6, target.Height() - textY, target,
                         colour);
    }
}
