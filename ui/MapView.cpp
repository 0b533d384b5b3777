/*
 * Draws the whole map as a small square and turns clicks on it into camera moves. Create fixes the
 * size and makes the surfaces, brushes and pen; SetMapKnowledge must follow it and sets the scale
 * that WorldToPixel and the click handler rely on. Draw copies the fog surface to the canvas,
 * paints the marks over it in a fixed order and copies the result to the target. AddPing and
 * AddAlert record entries, which the draw passes age by game time and drop when they run out.
 */
#include "ui/MapView.h"

#include "common/renderer/Surface.h"
#include "ui/GameIntfHost.h"
#include "ui/MapKnowledge.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"

#include <algorithm>
#include <cmath>

using platform::ColorRef;
using platform::DeviceContext;
using platform::GdiObject;
using platform::MakeColorRef;

const std::array<ColorRef, 8> MapView::kPlayerColours = {
    MakeColorRef(57, 57, 57),   MakeColorRef(255, 210, 0),  MakeColorRef(48, 48, 235),
    MakeColorRef(140, 70, 70),  MakeColorRef(72, 139, 22),  MakeColorRef(151, 151, 151),
    MakeColorRef(200, 60, 200), MakeColorRef(60, 200, 200),
};
const std::array<ColorRef, 3> MapView::kFountainColours = {
    MakeColorRef(150, 255, 0), MakeColorRef(0, 192, 255), MakeColorRef(196, 0, 0)};

namespace {

constexpr int32_t kDotSize = 2;
constexpr float kAlertLookHeight = 10.0f;

// Owners past the table take its last colour, index 7. A negative player id cast to unsigned
// becomes a huge number and ends there too, so the index never leaves the array.
ColorRef OwnerColour(uint32_t owner) {
    return MapView::kPlayerColours[std::min<size_t>(owner, MapView::kPlayerColours.size() - 1)];
}

ColorRef DotColour(const SeenObject& seen) {
    if (seen.flash >= 1)
        return MapView::kFlash;
    if (seen.mapKind == MapKnowledge::kWhiteMapKind)
        return MapView::kWhite;
    if (seen.mapKind == MapKnowledge::kFountainMapKind)
        return MapView::kFountainColours[std::min<size_t>(seen.ownerOrColour, 2)];
    return OwnerColour(seen.ownerOrColour);
}

// The last step may carry the count below zero: 30 left and 40 elapsed give -10. Readers therefore
// test for at least 1, not for nonzero.
void CountDown(int32_t& flash, int32_t elapsed) {
    if (flash > 0)
        flash -= elapsed;
}

} // namespace

MapView::MapView(GameIntfHost& host) : mHost(host) {}

MapView::~MapView() {
    for (GdiObject*& brush : mAlertBrushes)
        platform::DeleteObject(brush);
    for (GdiObject*& brush : mPingBrushes)
        platform::DeleteObject(brush);
    platform::DeleteObject(mFrameBrush);
    platform::DeleteObject(mWedgePen);
}

bool MapView::Create(const platform::Rect* rect) {
    // A null rectangle counts as width 0 and is refused before the base class sees it.
    const int32_t width = rect ? rect->Width() : 0;
    if ((width != 64 && width != 128) || !GIControl::Create(rect))
        return false;
    mSize = width;
    // Without a renderer there are no surfaces, and nothing is drawn.
    mFog = std::make_unique<Surface>();
    mFog->CreateOffscreen(mSize, mSize);
    mCanvas = std::make_unique<Surface>();
    mCanvas->CreateOffscreen(mSize, mSize);
    const uint32_t shades[3] = {255, 190, 125};
    for (int i = 0; i < 3; ++i) {
        mAlertBrushes[i] = platform::CreateSolidBrush(MakeColorRef(shades[i], 0, 0));
        mPingBrushes[i] = platform::CreateSolidBrush(MakeColorRef(0, shades[i], 0));
    }
    mFrameBrush = platform::CreateSolidBrush(kViewFrame);
    mWedgePen = platform::CreatePen(platform::PS_SOLID, 1, kWhite);
    SetTooltipKey("CTRL_MapView");
    mFlags = 1;
    return true;
}

// The link is kept only with a nonzero size and a mapped world size, so a non-null mKnowledge
// means that Create has made the surfaces and mScale is set. For example, 2560 world units between
// the rims on 128 pixels make 20 units a pixel.
void MapView::SetMapKnowledge(MapKnowledge* knowledge) {
    mKnowledge = knowledge;
    mScale = 0.0f;
    if (knowledge && mSize > 0 && MapKnowledge::IsMappedWorldSize(knowledge->GetWorldSize()))
        mScale = (knowledge->GetWorldSize() - 2.0f * MapKnowledge::kRim) / float(mSize);
    else
        mKnowledge = nullptr;
    if (mKnowledge)
        mKnowledge->mMinimapChanged = 1;
}

void MapView::WorldToPixel(float x, float y, int32_t& px, int32_t& py) const {
    if (mScale <= 0.0f) {
        px = py = 0;
        return;
    }
    // Far outside the world the quotient may not fit an integer: it is bounded first.
    const auto pixels = [this](float coordinate) {
        const float q = (coordinate - float(MapKnowledge::kRim)) / mScale;
        return std::isnan(q) ? 0 : int32_t(std::clamp(q, -1.0f, float(mSize) + 1.0f));
    };
    px = pixels(x);
    // World y grows upward and pixel y downward, hence the subtraction. The lower rim gives 0 and
    // so row mSize, one past the square, which the clamp brings back to mSize - 1.
    py = mSize - pixels(y);
    px = std::clamp(px, 0, mSize - 1);
    py = std::clamp(py, 0, mSize - 1);
}

bool MapView::OnLButtonUp(int32_t x, int32_t y) {
    if (mKnowledge && mHost.AreMinimapClicksOn() && x >= 0 && x < mSize && y >= 0 && y < mSize) {
        const float rim = float(MapKnowledge::kRim);
        // The inverse of WorldToPixel: row 0 maps to mSize * mScale + rim, the upper edge of the
        // mapped area. At 20 units a pixel, a click at x 10 lands 200 units inside the rim.
        mKnowledge->GoToMapPoint(float(x) * mScale + rim, float(mSize - y) * mScale + rim,
                                 kAlertLookHeight);
    }
    return true;
}

void MapView::AddPing(const Vector3& position) {
    if (!mKnowledge)
        return;
    Ping ping{0, 0, mHost.GetGameTime()};
    WorldToPixel(position.x, position.y, ping.x, ping.y);
    mPings.push_back(ping);
}

void MapView::AddAlert(const GameThing& object) {
    if (!mKnowledge)
        return;
    const uint32_t now = mHost.GetGameTime();
    const Vector3& at = object.s.mPosition;
    for (Alert& alert : mAlerts) {
        const float dx = alert.worldX - at.x, dy = alert.worldY - at.y;
        // Squared distances spare the root: a hit 600 and 700 units away gives 850000, under
        // 1000000, and merges. Only lastHit changes, so neither the sound nor the growing square
        // starts again.
        if (dx * dx + dy * dy < kAlertMergeDistance * kAlertMergeDistance) {
            alert.lastHit = now;
            return;
        }
    }
    Alert alert{at.x, at.y, 0, 0, now, now};
    WorldToPixel(at.x, at.y, alert.x, alert.y);
    mAlerts.push_back(alert);
    // std::list keeps its elements in place, so this pointer survives later additions and the
    // removal of other alerts; with a vector it could dangle.
    mLastAlert = &mAlerts.back();
    mHost.PlayMinimapSound();
}

void MapView::GoToLastAlert() {
    Spectre* viewpoint = mHost.GetLocalSpectre();
    if (mLastAlert && viewpoint)
        viewpoint->LookAtPoint(Vector3(mLastAlert->worldX, mLastAlert->worldY, kAlertLookHeight));
}

void MapView::RebuildFog() {
    const auto value = [this](ColorRef c) {
        return mFog->ColorToValue(int(platform::ColorRefRed(c)), int(platform::ColorRefGreen(c)),
                                  int(platform::ColorRefBlue(c)), 255);
    };
    if (mKnowledge->IsRevealAll()) {
        mFog->Fill(nullptr, value(kExplored));
        return;
    }
    mFog->Fill(nullptr, value(kUnexplored));
    mKnowledge->mMinimapChanged = 0;
    const int32_t across = mKnowledge->GetCellsAcross(), down = mKnowledge->GetCellsDown();
    const uint32_t explored = value(kExplored);
    for (int32_t row = 0; row < down; ++row)
        for (int32_t column = 0; column < across; ++column)
            if (mKnowledge->IsExplored(column, row)) {
                // Neighbouring cells get their common edge from the same integer division and
                // leave no gap: with 48 cells on 64 pixels, column 1 covers pixel 1 and column 2
                // covers pixels 2 and 3.
                const platform::Rect cell{column * mSize / across, row * mSize / down,
                                          (column + 1) * mSize / across, (row + 1) * mSize / down};
                mFog->Fill(&cell, explored);
            }
}

// The minimap is composed on a canvas of its own, whose edges cut what crosses them, and then
// copied whole; the target needs no clipping.
void MapView::Draw(Surface* target, int32_t x, int32_t y) {
    if (!mKnowledge || !target || !target->IsValid() || !mFog->IsValid() || !mCanvas->IsValid())
        return;
    if (mKnowledge->mMinimapChanged)
        RebuildFog();
    mFog->BlitNoScaleNoClip(*mCanvas, 0, 0);
    const uint32_t now = mHost.GetGameTime();
    const int32_t elapsed = int32_t(now - mLastDraw);
    mLastDraw = now;

    DeviceContext* dc = nullptr;
    if (platform::Failed(mCanvas->mSurface->GetDC(&dc)) || !dc)
        return;
    // Later marks cover earlier ones, so alerts end up on top. One device context serves them all
    // and is released before the canvas is copied.
    if (mShowViewFrame)
        DrawViewFrame(*dc, 0, 0);
    DrawRemembered(*dc, 0, 0, elapsed);
    DrawCreatures(*dc, 0, 0, elapsed);
    DrawWedge(*dc, 0, 0);
    DrawPings(*dc, 0, 0, now);
    DrawAlerts(*dc, 0, 0, now);
    mCanvas->mSurface->ReleaseDC(dc);
    mCanvas->BlitNoScaleNoClip(*target, x, y);
}

void MapView::ReleaseSurfaces() {
    if (mFog)
        mFog->ReleaseSurface();
    if (mCanvas)
        mCanvas->ReleaseSurface();
}

void MapView::DrawViewFrame(DeviceContext& dc, int32_t x, int32_t y) {
    const float* view = mKnowledge->mViewRect;
    const float size = float(mSize);
    const platform::Rect frame{x + int32_t(view[0] * size), y + int32_t(view[1] * size),
                               x + int32_t(view[2] * size), y + int32_t(view[3] * size)};
    dc.FrameRect(&frame, mFrameBrush);
}

void MapView::DrawRemembered(DeviceContext& dc, int32_t x, int32_t y, int32_t elapsed) {
    platform::GdiBrush dot(false, 0);
    for (auto& [id, seen] : mKnowledge->GetRemembered()) {
        CountDown(seen.flash, elapsed);
        if (seen.mapKind == 0)
            continue;
        int32_t px = 0, py = 0;
        WorldToPixel(seen.x, seen.y, px, py);
        dot.color = DotColour(seen);
        const platform::Rect rect{x + px, y + py, x + px + kDotSize, y + py + kDotSize};
        dc.FillRect(&rect, &dot);
    }
}

void MapView::DrawCreatures(DeviceContext& dc, int32_t x, int32_t y, int32_t elapsed) {
    auto& creatures = mKnowledge->GetVisibleCreatures();
    for (auto it = creatures.begin(); it != creatures.end();) {
        const GameThing* creature = mHost.FindObject(it->first);
        if (!creature) {
            // An id that no longer resolves is dropped here; erase hands back the next iterator,
            // so the loop steps forward itself only for kept entries.
            it = creatures.erase(it);
            continue;
        }
        CountDown(it->second.flash, elapsed);
        int32_t px = 0, py = 0;
        WorldToPixel(creature->s.mPosition.x, creature->s.mPosition.y, px, py);
        dc.SetPixel(x + px, y + py,
                    it->second.flash >= 1 ? kFlash : OwnerColour(uint32_t(creature->s.mPlayerId)));
        ++it;
    }
}

// The wedge opens toward where the camera looks on the ground: the view's direction in the
// ground plane, with minimap y growing downward as world y falls.
void MapView::DrawWedge(DeviceContext& dc, int32_t x, int32_t y) {
    const Spectre* viewpoint = mHost.GetLocalSpectre();
    if (!viewpoint)
        return;
    const Vector3 forward = viewpoint->GetViewDirection();
    // Keeps atan2 off the (0, 0) case: a camera looking straight down gives atan2(-0.01, 0), a
    // heading of -90 degrees, and the wedge points to the top of the map.
    const float dy = forward.y == 0.0f ? 0.01f : forward.y;
    const float heading = std::atan2(-dy, forward.x);
    const float length = viewpoint->GetSightRadius() / mScale;
    int32_t px = 0, py = 0;
    WorldToPixel(viewpoint->s.mPosition.x, viewpoint->s.mPosition.y, px, py);
    const auto arm = [&](float angle, float armLength) {
        return platform::Point{x + px + int32_t(std::cos(angle) * armLength),
                               y + py + int32_t(std::sin(angle) * armLength)};
    };
    const platform::Point points[3] = {arm(heading - kWedgeHalfAngle, length - 1.0f),
                                       {x + px, y + py},
                                       arm(heading + kWedgeHalfAngle, length)};
    GdiObject* previous = dc.SelectObject(mWedgePen);
    dc.Polyline(points, 3);
    dc.SelectObject(previous);
}

void MapView::DrawSquares(DeviceContext& dc, int32_t cx, int32_t cy, int32_t r, int32_t step,
                          GdiObject* const brushes[3]) {
    for (int i = 0; i < 3; ++i) {
        const int32_t half = r + i * step;
        if (half < 0)
            continue;
        // FrameRect leaves out the right and bottom edges, hence the + 1: half 0 is a single
        // pixel, half 2 a square of 5 by 5.
        const platform::Rect frame{cx - half, cy - half, cx + half + 1, cy + half + 1};
        dc.FrameRect(&frame, brushes[i]);
    }
}

void MapView::DrawPings(DeviceContext& dc, int32_t x, int32_t y, uint32_t now) {
    // Drawing and removal share one pass, as the predicate runs once for each ping. A ping 100 ms
    // old has age 2 and half-sizes 23, 24 and 25; at 1000 ms it reaches age 25 and goes.
    std::erase_if(mPings, [&](const Ping& ping) {
        const int32_t age = int32_t((now - ping.created) / kAnimationStep);
        if (age >= kPingSteps)
            return true;
        DrawSquares(dc, x + ping.x, y + ping.y, kPingSteps - age, 1, mPingBrushes);
        return false;
    });
}

void MapView::DrawAlerts(DeviceContext& dc, int32_t x, int32_t y, uint32_t now) {
    for (auto it = mAlerts.begin(); it != mAlerts.end();) {
        // Life runs from the last hit, the growing square from the creation. After two seconds
        // nothing is drawn, yet the alert stands and absorbs near hits until more than 20 seconds
        // pass without one.
        if (now - it->lastHit > kAlertLife) {
            // Cleared before the erase, which frees the element it points to.
            if (mLastAlert == &*it)
                mLastAlert = nullptr;
            it = mAlerts.erase(it);
            continue;
        }
        const int32_t age = int32_t((now - it->created) / kAnimationStep);
        // The step of -1 puts the dimmer squares inside: age 0 gives half-sizes 0, -1 and -2, of
        // which only the first is drawn.
        if (age < kAlertSteps)
            DrawSquares(dc, x + it->x, y + it->y, age, -1, mAlertBrushes);
        ++it;
    }
}
