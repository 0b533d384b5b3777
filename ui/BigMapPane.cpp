/*
 * Shows the big map in two stages. When the pane is dirty or the map knowledge reports a change,
 * Draw has Rebuild scale the shown part of the map picture into the frame's own surface and lay
 * fog over the unseen cells. Draw then copies that surface to the target and adds sight circles,
 * camera wedge and symbols afresh, so moving things need no rebuild. The viewport object holds
 * zoom and position and converts between world and pane; a change to it must be followed by
 * ShownPartChanged. The overlays work in target coordinates: pane position plus x and y, clipped
 * to the interior.
 */
#include "ui/BigMapPane.h"

#include "common/math/Vector3.h"
#include "common/renderer/Surface.h"
#include "platform/graphics/Gdi.h"
#include "server/PlayerRecord.h"
#include "ui/GameIntfHost.h"
#include "ui/InfoView.h"
#include "ui/InterfaceWorld.h"
#include "ui/MapKnowledge.h"
#include "ui/Spectre.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kFogGrey = 30;
constexpr int32_t kFirstSightPlayer = 1, kLastSightPlayer = 4;

// The picture's pixels of a texel rectangle, for a picture of another size than the map.
platform::Rect PictureRect(const platform::Rect& texels, const Surface& picture, int32_t mapWidth,
                           int32_t mapHeight) {
    // The product is taken in 64 bits so that it cannot overflow. Texel 512 of a map 1024 wide
    // lands on pixel 128 of a picture 256 wide; a map size of 0 gives 0 instead of a division by
    // zero.
    const auto scale = [](int32_t value, int32_t size, int32_t map) {
        return map > 0 ? int32_t(int64_t(value) * size / map) : 0;
    };
    const int32_t w = picture.Width(), h = picture.Height();
    return {scale(texels.left, w, mapWidth), scale(texels.top, h, mapHeight),
            scale(texels.right, w, mapWidth), scale(texels.bottom, h, mapHeight)};
}

// Rectangles that do not meet give one whose right or bottom lies before its left or top, so
// callers test IsEmpty before using the result.
platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Copies the part of a same-size source cell that falls inside the clip.
void BlitClipped(Surface& source, const platform::Rect& cell, Surface& target,
                 const platform::Rect& place, const platform::Rect& clip) {
    const platform::Rect shown = Intersect(place, clip);
    if (shown.IsEmpty())
        return;
    // What the clip cuts off the place is cut off the source cell too, as nothing is scaled. With
    // the place at 90, the clip at 100 and the cell at 16, copying starts at source pixel 26.
    const platform::Rect from{cell.left + shown.left - place.left, cell.top + shown.top - place.top,
                              cell.left + shown.right - place.left,
                              cell.top + shown.bottom - place.top};
    source.BlitFromRectToRect(from, target, shown, 0);
}

// A device context on the target clipped to a rectangle; released when it goes.
class ClippedContext {
public:
    // On failure the context stays null and the object tests false, so callers must check it
    // before using the arrow. The destructor then has nothing to release.
    ClippedContext(Surface& target, const platform::Rect& clip) : mSurface(target.mSurface) {
        if (mSurface && platform::Succeeded(mSurface->GetDC(&mDc)) && mDc)
            mDc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
        else
            mDc = nullptr;
    }
    ~ClippedContext() {
        if (mDc)
            mSurface->ReleaseDC(mDc);
    }
    // A copy would release the same device context a second time.
    ClippedContext(const ClippedContext&) = delete;
    ClippedContext& operator=(const ClippedContext&) = delete;
    platform::DeviceContext* operator->() const { return mDc; }
    explicit operator bool() const { return mDc != nullptr; }

private:
    platform::DrawSurface* mSurface;
    platform::DeviceContext* mDc = nullptr;
};

} // namespace

// Returns 0, meaning no symbol, for objects that are not a VObject or whose class is not positive;
// without the test a negative class would turn into a huge unsigned number.
uint32_t MapKindOf(const GameThing& object) {
    const auto* visible = dynamic_cast<const VObject*>(&object);
    return visible && visible->vs.mKillClass > 0 ? uint32_t(visible->vs.mKillClass) : 0;
}

BigMapPane::BigMapPane(InfoFrame* frame, const std::string& mapPicture, MapKnowledge* knowledge,
                       GameIntfHost& host)
    : InfoPane(frame), mHost(host), mKnowledge(knowledge) {
    int32_t mapSize = 0;
    // The map leaves out a margin of kMapOrigin on both sides of the world, hence twice, and the
    // rest is divided into texels. Without knowledge or with an unmapped world size it stays 0,
    // and the pane then shows no map.
    if (knowledge && MapKnowledge::IsMappedWorldSize(knowledge->GetWorldSize()))
        mapSize = (int32_t(knowledge->GetWorldSize()) - 2 * int32_t(BigMapViewport::kMapOrigin)) /
                  BigMapViewport::kTexelUnits;
    if (frame)
        mViewport.Reset(*frame, mapSize, mapSize);
    if (!mapPicture.empty())
        mPicture = mHost.GetBitmap(mapPicture.c_str());
    mFogTiles = mHost.GetBitmap("fow.bmp");
    mIcons = mHost.GetBitmap("mapicons.bmp");
    // Pixels of this grey in the icon sheet are not drawn, so the map shows around the symbols.
    if (mIcons && mIcons->IsValid())
        mIcons->SetTransparentColor(128, 128, 128, 0);
    ShownPartChanged();
}

BigMapPane::~BigMapPane() = default;

// To be called after each change of zoom or position. The pane is marked dirty first, so it is
// redrawn even without knowledge to publish the visible part to.
void BigMapPane::ShownPartChanged() {
    SetDirty();
    if (!mKnowledge)
        return;
    const std::array<float, 4> fractions = mViewport.ViewFractions();
    std::copy(fractions.begin(), fractions.end(), mKnowledge->mViewRect);
}

void BigMapPane::Rebuild() {
    mDirty = false;
    Surface* window = mFrame ? mFrame->surface : nullptr;
    if (!window)
        return;
    const platform::Rect interior = mViewport.Interior();
    if (!mPicture || !mPicture->IsValid() || mViewport.MapWidth() <= 0) {
        InfoView::ClearInterior(*mFrame);
        return;
    }
    // The shown part is given in map texels, so it is converted to the picture's own pixels first;
    // the blit then stretches it over the interior.
    mPicture->BlitFromRectToRect(PictureRect(mViewport.ShownTexels(), *mPicture,
                                             mViewport.MapWidth(), mViewport.MapHeight()),
                                 *window, interior, 0);
    if (!mKnowledge)
        return;
    if (!mKnowledge->IsRevealAll())
        DrawFog(*window);
    // Cleared in reveal-all mode too, or every frame would rebuild.
    mKnowledge->mBigMapChanged = 0;
}

// Keeps the fog tiles scaled to the current cell size, side by side in one row, and remakes them
// when zooming changes that size. On failure no strip is kept, DrawFog falls back on plain fills,
// and the next call tries again.
bool BigMapPane::PrepareFogStrip(Surface& window, int32_t cellPixels) {
    if (mFogStrip && cellPixels == mLastCellPixels)
        return true;
    mFogStrip.reset();
    mLastCellPixels = 0;
    auto strip = std::make_unique<Surface>();
    const int32_t width = bigmapfog::kTileCount * cellPixels;
    // A strip with another colour depth than the window's is refused.
    if (!mFogTiles || !mFogTiles->IsValid() || !strip->CreateTextureSurface(width, cellPixels) ||
        strip->mDesc.pixelFormat.rgbBitCount != window.mDesc.pixelFormat.rgbBitCount)
        return false;
    const platform::Rect whole{0, 0, width, cellPixels};
    strip->Fill(&whole, 0);
    mFogTiles->BlitToRect(*strip, whole, 0);
    // Black becomes the transparent colour, so the map shows through the black parts of a tile.
    strip->SetTransparentColor(0, 0, 0, 0);
    mFogStrip = std::move(strip);
    mLastCellPixels = cellPixels;
    return true;
}

void BigMapPane::DrawFog(Surface& window) {
    const int32_t side = mViewport.CellPixels();
    const int32_t across = mKnowledge->GetCellsAcross(), down = mKnowledge->GetCellsDown();
    const std::vector<uint8_t>& cells = mKnowledge->GetCells();
    // The loops below index the cells without further checks, so the grid has to hold at least
    // across times down entries.
    if (side <= 0 || across <= 0 || down <= 0 || cells.size() < size_t(across) * size_t(down))
        return;
    const bool tiles = PrepareFogStrip(window, side);
    const uint32_t fog = window.ColorToValue(kFogGrey, kFogGrey, kFogGrey, 0);
    const platform::Rect interior = mViewport.Interior();
    const platform::Rect shown = mViewport.ShownTexels();
    const int32_t cellTexels = BigMapViewport::kCellTexels;
    // The right edge is exclusive, hence the -1: if a cell had 8 texels, a right edge of 64 would
    // end at column 63 / 8 = 7, not at 8. The second limit keeps the index inside the grid.
    const int32_t lastColumn = std::min((shown.right - 1) / cellTexels, across - 1);
    const int32_t lastRow = std::min((shown.bottom - 1) / cellTexels, down - 1);
    for (int32_t row = shown.top / cellTexels; row <= lastRow; ++row) {
        for (int32_t column = shown.left / cellTexels; column <= lastColumn; ++column) {
            // Cells lie row after row: with 32 across, column 5 of row 2 is entry 69. Anything but
            // 0 counts as seen and gets no fog.
            if (cells[size_t(row) * size_t(across) + size_t(column)] != 0)
                continue;
            const platform::Rect place = mViewport.CellRect(column, row);
            const uint8_t mask = bigmapfog::NeighbourMask(cells.data(), across, down, column, row);
            // A mask of 0 takes the plain fog colour, as does any unseen cell when the strip could
            // not be made. Cells at the rim can stick out of the interior, so the fill is clipped.
            if (mask == 0 || !tiles) {
                const platform::Rect clipped = Intersect(place, interior);
                if (!clipped.IsEmpty())
                    window.Fill(&clipped, fog);
                continue;
            }
            // The mask picks a tile, and the tile its square in the strip: tile 3 at 16 pixels a
            // cell spans x from 48 to 64.
            const int32_t tile = bigmapfog::kTileOfMask[mask];
            BlitClipped(*mFogStrip, {tile * side, 0, tile * side + side, side}, window, place,
                        interior);
        }
    }
}

void BigMapPane::Draw(Surface* target, int32_t x, int32_t y) {
    if (mDirty || (mKnowledge && mKnowledge->mBigMapChanged))
        Rebuild();
    mDirty = false;
    if (!target || !mFrame || !mFrame->surface)
        return;
    mFrame->surface->BlitNoScaleNoClip(*target, x, y);
    // The overlays below rely on this check: DrawSymbols uses the knowledge without testing it
    // again. Later ones cover earlier ones, so symbols end up on top.
    if (!mKnowledge || mViewport.MapWidth() <= 0)
        return;
    if (mSightCircles)
        DrawSightCircles(*target, x, y);
    DrawCameraWedge(*target, x, y);
    DrawSymbols(*target, x, y);
}

void BigMapPane::DrawSightCircles(Surface& target, int32_t x, int32_t y) {
    const platform::Rect interior = mViewport.Interior();
    ClippedContext dc(
        target, {x + interior.left, y + interior.top, x + interior.right, y + interior.bottom});
    if (!dc)
        return;
    platform::GdiObject* pen = platform::CreatePen(platform::PS_DOT, 1, 0);
    platform::GdiObject* oldPen = dc->SelectObject(pen);
    // The null brush leaves the circles unfilled, so the map stays visible inside them.
    platform::GdiObject* oldBrush =
        dc->SelectObject(platform::GetStockObject(platform::NULL_BRUSH));
    const float zoom = mViewport.GetZoom();
    const auto circle = [&](const Vector3& at, float radius) {
        if (radius <= 0.0f)
            return;
        float px = 0.0f, py = 0.0f;
        mViewport.WorldToPane(at.x, at.y, px, py);
        const int32_t cx = x + int32_t(px), cy = y + int32_t(py);
        // Zoom is world units per pixel here: a radius of 300 at zoom 4 becomes 75 pixels.
        const int32_t r = int32_t(radius / zoom);
        dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
    };
    InterfaceWorld& world = GetInterfaceWorld();
    const int32_t local = mHost.GetLocalPlayer();
    for (int32_t player = kFirstSightPlayer; player <= kLastSightPlayer; ++player) {
        // Draws the circles of the local player's objects and of those allies who share their
        // sight; other players are passed over.
        if (player != local && !world.AreAllied(local, player, kAllianceSharedSight))
            continue;
        if (const std::list<GameThing*>* objects = world.GetPlayerObjects(player))
            for (GameThing* object : *objects)
                if (object)
                    circle(object->s.mPosition, MapKnowledge::SightOf(*object));
    }
    if (const Spectre* viewpoint = mHost.GetLocalSpectre())
        circle(viewpoint->s.mPosition, viewpoint->GetSightRadius());
    // The old objects go back in first, because GDI does not delete a pen that is still selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    platform::DeleteObject(pen);
}

void BigMapPane::DrawCameraWedge(Surface& target, int32_t x, int32_t y) {
    const Spectre* viewpoint = mHost.GetLocalSpectre();
    const float zoom = mViewport.GetZoom();
    if (!viewpoint || zoom <= 0.0f)
        return;
    const Vector3 position = viewpoint->s.mPosition;
    const Vector3 ahead = viewpoint->GetEyeTarget() - position;
    float px = 0.0f, py = 0.0f;
    mViewport.WorldToPane(position.x, position.y, px, py);
    // Only the horizontal part of the view direction is used, and the wedge's length is the sight
    // radius in pixels.
    const std::array<platform::Point, 3> points = CameraWedge(
        float(x) + px, float(y) + py, ahead.x, ahead.y, viewpoint->GetSightRadius() / zoom);
    const platform::Rect interior = mViewport.Interior();
    ClippedContext dc(
        target, {x + interior.left, y + interior.top, x + interior.right, y + interior.bottom});
    if (!dc)
        return;
    platform::GdiObject* pen =
        platform::CreatePen(platform::PS_SOLID, 1, platform::MakeColorRef(255, 255, 255));
    platform::GdiObject* oldPen = dc->SelectObject(pen);
    // Three points give two strokes; the polyline does not close the third side.
    dc->Polyline(points.data(), int(points.size()));
    dc->SelectObject(oldPen);
    platform::DeleteObject(pen);
}

void BigMapPane::DrawSymbol(Surface& target, const platform::Rect& clip, float worldX, float worldY,
                            uint32_t mapKind, uint32_t owner, bool flashing, int32_t x, int32_t y) {
    const std::optional<platform::Rect> cell = MapSymbolCell(mapKind, owner, flashing);
    // Kinds without a symbol, and cells reaching beyond the icon sheet, draw nothing. The caller
    // has already checked that the sheet is valid.
    if (!cell || cell->right > mIcons->Width() || cell->bottom > mIcons->Height())
        return;
    float px = 0.0f, py = 0.0f;
    mViewport.WorldToPane(worldX, worldY, px, py);
    // Half the size is taken off so that the symbol is centred on its spot: at 16 pixels, a spot
    // at 100 starts it at 92.
    const int32_t half = BigMapViewport::kSymbolSize / 2;
    const int32_t left = x + int32_t(px) - half, top = y + int32_t(py) - half;
    BlitClipped(*mIcons, *cell, target,
                {left, top, left + BigMapViewport::kSymbolSize, top + BigMapViewport::kSymbolSize},
                clip);
}

void BigMapPane::DrawSymbols(Surface& target, int32_t x, int32_t y) {
    if (!mIcons || !mIcons->IsValid())
        return;
    const platform::Rect interior = mViewport.Interior();
    const platform::Rect clip{x + interior.left, y + interior.top, x + interior.right,
                              y + interior.bottom};
    // Remembered things are drawn from the stored position and owner, without looking the object
    // up.
    for (const auto& [id, seen] : mKnowledge->GetRemembered())
        DrawSymbol(target, clip, seen.x, seen.y, seen.mapKind, seen.ownerOrColour, seen.flash >= 1,
                   x, y);
    // Creatures are drawn over them at their present position, looked up by id; ids that no longer
    // lead to an object are skipped.
    for (const auto& [id, seen] : mKnowledge->GetVisibleCreatures()) {
        const GameThing* object = mHost.FindObject(id);
        if (!object)
            continue;
        DrawSymbol(target, clip, object->s.mPosition.x, object->s.mPosition.y, MapKindOf(*object),
                   uint32_t(object->s.mPlayerId), seen.flash >= 1, x, y);
    }
}

void BigMapPane::Scroll(int32_t dx, int32_t dy, bool pressed) {
    // While pressed, the two numbers are passed on as a distance to pan by; otherwise they are the
    // point to centre on. The redraw is skipped when the viewport reports no change.
    if (pressed ? mViewport.Pan(dx, dy) : mViewport.CentreOn(dx, dy))
        ShownPartChanged();
}

void BigMapPane::Zoom(int32_t delta, int32_t x, int32_t y) {
    if (mViewport.Zoom(delta, x, y))
        ShownPartChanged();
}

bool BigMapPane::ScreenToWorld(Vector3& out, int32_t x, int32_t y) {
    float worldX = 0.0f, worldY = 0.0f;
    // A point the viewport cannot convert leaves the output untouched. On success the height is 0,
    // not that of the ground.
    if (!mViewport.PaneToWorld(x, y, false, worldX, worldY))
        return false;
    out = Vector3(worldX, worldY, 0.0f);
    return true;
}

void BigMapPane::Toggle(bool on) {
    // Only a call with false flips the circles; true does nothing. No rebuild is needed, as Draw
    // adds the circles each time.
    if (!on)
        mSightCircles = mSightCircles ? 0 : 1;
}

bool BigMapPane::GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2) {
    if (!mKnowledge || mViewport.MapWidth() <= 0)
        return false;
    const MapWorldBox box = mViewport.PickBox(x1, y1, x2, y2);
    // A rectangle shrunk to one point is a click and yields at most one object, with remembered
    // things tried before creatures.
    const bool single = x1 == x2 && y1 == y2;
    const size_t before = ids.size();
    // Objects without a symbol cannot be picked from the map.
    for (const auto& [id, seen] : mKnowledge->GetRemembered()) {
        if (seen.mapKind == 0 || !box.Contains(seen.x, seen.y))
            continue;
        ids.push_back(id);
        if (single)
            return true;
    }
    for (const auto& [id, seen] : mKnowledge->GetVisibleCreatures()) {
        const GameThing* object = mHost.FindObject(id);
        if (!object || MapKindOf(*object) == 0 ||
            !box.Contains(object->s.mPosition.x, object->s.mPosition.y))
            continue;
        ids.push_back(id);
        if (single)
            return true;
    }
    // Ids are appended to what the caller passed in, so success means the list grew, not that it
    // holds something.
    return ids.size() > before;
}
