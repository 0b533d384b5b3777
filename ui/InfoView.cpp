/*
 * Builds one window surface with its border and hands page operations to whatever page sits in the
 * current slot. The pages paint into that shared surface, so a newly selected page is marked dirty
 * and redraws over what the previous one left. With an empty slot, drawing falls back to a cleared
 * interior inside the border.
 */
#include "ui/InfoView.h"

#include "common/renderer/Surface.h"
#include "foundation/Debugger.h"
#include "ui/InterfaceServices.h"

InfoView::InfoView(int32_t screenWidth, InterfaceServices* services)
    : mFrame(InfoFrame::ForScreenWidth(screenWidth)), mSurface(std::make_unique<Surface>()) {
    // On failure mFrame.surface stays null, which makes the base pane Draw, ClearInterior and the
    // window's own Draw skip their work.
    if (!mSurface->CreateTextureSurface(mFrame.WindowSize(), mFrame.WindowSize())) {
        LogLine("InfoView: cannot make the information window's surface");
        mSurface.reset();
        return;
    }
    mFrame.surface = mSurface.get();
    // The side is 320 + 2 * 6 = 332 pixels, or 160 + 2 * 3 = 166 in low resolution. The fill
    // leaves colour 0 wherever a border bitmap is missing.
    const platform::Rect whole{0, 0, mFrame.WindowSize(), mFrame.WindowSize()};
    mSurface->Fill(&whole, 0);
    DrawBorders(services);
}

InfoView::~InfoView() {
    for (auto& pane : mPanes)
        pane.reset(); // the pages go before the surface they draw into
    mFrame.surface = nullptr;
}

void InfoView::DrawBorders(InterfaceServices* services) {
    if (!services)
        return;
    const int32_t border = mFrame.border;
    struct Piece {
        const char* name;
        int32_t x, y;
    };
    // In high resolution the pieces start at (0, 0), (0, 6), (326, 6) and (0, 326). The last can
    // be at most 332 - 326 = 6 rows high.
    const Piece pieces[] = {{"bigmapborder1.bmp", 0, 0},
                            {"bigmapborder3.bmp", 0, border},
                            {"bigmapborder4.bmp", border + mFrame.width, border},
                            {"bigmapborder2.bmp", 0, mFrame.height + border}};
    for (const Piece& piece : pieces)
        if (Surface* bitmap = services->GetBitmap(piece.name)) {
            // Unclipped blits must not run past the window.
            if (piece.x + bitmap->Width() > mFrame.WindowSize() ||
                piece.y + bitmap->Height() > mFrame.WindowSize()) {
                gDebugger << "InfoView: " << piece.name << " is larger than the window's edge\n"
                          << std::flush;
                gDebugger.Flush();
                continue;
            }
            bitmap->BlitNoScaleNoClip(*mSurface, piece.x, piece.y);
        }
}

void InfoView::InstallPane(uint32_t index, std::unique_ptr<InfoPane> pane) {
    if (index >= kPaneCount)
        return;
    // The assignment destroys the page that was there; a null pane empties the slot.
    mPanes[index] = std::move(pane);
    if (mPanes[index])
        mPanes[index]->SetDirty();
}

InfoPane* InfoView::GetPane(uint32_t index) const {
    return index < kPaneCount ? mPanes[index].get() : nullptr;
}

void InfoView::SelectPane(uint32_t index) {
    if (index >= kPaneCount || index == mCurrent)
        return;
    mCurrent = index;
    mEmptyDrawn = false;
    if (InfoPane* pane = Current())
        pane->SetDirty();
}

void InfoView::Scroll(int32_t dx, int32_t dy, bool pressed) {
    if (InfoPane* pane = Current())
        pane->Scroll(dx, dy, pressed);
}

void InfoView::Zoom(int32_t delta, int32_t x, int32_t y) {
    if (InfoPane* pane = Current())
        pane->Zoom(delta, x, y);
}

bool InfoView::GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                                int32_t y2) {
    InfoPane* pane = Current();
    // An empty slot answers false and leaves ids untouched.
    return pane && pane->GetObjectsInRect(ids, x1, y1, x2, y2);
}

bool InfoView::ScreenToWorld(Vector3& out, int32_t x, int32_t y) {
    InfoPane* pane = Current();
    return pane && pane->ScreenToWorld(out, x, y);
}

void InfoView::Toggle(bool on) {
    if (InfoPane* pane = Current())
        pane->Toggle(on);
}

void InfoView::Draw(Surface* target, int32_t x, int32_t y) {
    if (InfoPane* pane = Current()) {
        pane->Draw(target, x, y);
        return;
    }
    if (!mSurface || !target)
        return;
    // Cleared once per selection, as SelectPane resets the flag; later draws only copy the
    // surface.
    if (!mEmptyDrawn) {
        ClearInterior(mFrame); // what the last page left
        mEmptyDrawn = true;
    }
    mSurface->BlitNoScaleNoClip(*target, x, y);
}

void InfoView::ClearInterior(const InfoFrame& frame) {
    if (!frame.surface)
        return;
    const platform::Rect interior{frame.border, frame.border, frame.border + frame.width,
                                  frame.border + frame.height};
    frame.surface->Fill(&interior, 0);
}
