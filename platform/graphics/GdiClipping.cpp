// The device context's clip region, rectangle frames and dotted outlines: what the maps of the
// game interface draw with besides the plain shapes.

#include "platform/graphics/Gdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Ramanujan's approximation of an ellipse's circumference.
double Circumference(double a, double b) {
    // A circle gives h = 0 and the exact 2 * pi * a: for a = b = 10 that is about 62.8. The two
    // radii must not both be zero, or h divides by zero.
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    return std::numbers::pi * (a + b) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
}

} // namespace

// Tests the half-open clipBox_ first, then the spans. It does not look at clipped_, so the answer
// has meaning only while a clip region is selected.
bool DeviceContext::IsClippedOut(int x, int y) const {
    if (x < clipBox_.left || x >= clipBox_.right || y < clipBox_.top || y >= clipBox_.bottom)
        return true;
    return !clipIsBox_ && !clip_.Contains(x, y);
}

bool DeviceContext::IsDotted() const {
    return pen_ && pen_->style == PS_DOT;
}

// A null region lifts the clip but leaves clipBox_ and clipIsBox_ as they were, which is why
// clipped_ has to be consulted before them.
int DeviceContext::SelectClipRgn(GdiObject* region) {
    if (!region) {
        clipped_ = false;
        clip_.spans.clear();
        return SIMPLEREGION;
    }
    if (region->GetKind() != GdiObject::Kind::Region)
        return REGION_ERROR;
    clip_.spans = static_cast<GdiRegion*>(region)->spans;
    return ClipChanged();
}

// Must follow each change of clip_.spans, since IsClippedOut and GetClipBox rely on the values
// cached here.
int DeviceContext::ClipChanged() {
    clipBox_ = clip_.Bounds();
    clipped_ = true;
    const int kind = clip_.Complexity();
    clipIsBox_ = kind != COMPLEXREGION;
    return kind;
}

// The rectangle becomes one span a row: (2, 5, 6, 8) gives rows 5, 6 and 7, each from x 2 up to
// but not including 6. An empty or inverted rectangle adds no spans, so nothing is left to
// intersect.
int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    GdiRegion rect;
    if (right > left && bottom > top)
        for (int y = top; y < bottom; ++y)
            rect.spans.push_back({y, left, right});
    if (!clipped_) {
        // Without a clip region everything on the surface may be drawn.
        clip_.spans.clear();
        for (int y = 0; y < Height(); ++y)
            clip_.spans.push_back({y, 0, Width()});
    }
    GdiRegion narrowed;
    CombineRgn(&narrowed, &clip_, &rect, RGN_AND);
    clip_.spans = std::move(narrowed.spans);
    return ClipChanged();
}

int DeviceContext::GetClipBox(Rect* out) const {
    if (!out)
        return REGION_ERROR;
    if (!clipped_) {
        *out = {0, 0, Width(), Height()};
        return SIMPLEREGION;
    }
    *out = clipBox_;
    return clip_.Complexity();
}

int DeviceContext::FrameRect(const Rect* rect, GdiObject* brush) {
    if (!rect || !brush || brush->GetKind() != GdiObject::Kind::Brush)
        return 0;
    const auto* b = static_cast<GdiBrush*>(brush);
    if (b->hollow || rect->IsEmpty())
        return 1;
    HorizontalSpan(rect->top, rect->left, rect->right, b->color);
    HorizontalSpan(rect->bottom - 1, rect->left, rect->right, b->color);
    // The side loop leaves out the first and last rows, which the two spans handle.
    for (int y = rect->top + 1; y < rect->bottom - 1; ++y) {
        Put(rect->left, y, b->color);
        Put(rect->right - 1, y, b->color);
    }
    return 1;
}

void DeviceContext::DrawDottedRing(const GdiRegion& ring, int left, int top, int right, int bottom,
                                   ColorRef color) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // The floor of 0.5 keeps the divisions by a and b below defined for a ring with no width or
    // height.
    const double a = std::max((right - left) / 2.0, 0.5), b = std::max((bottom - top) / 2.0, 0.5);
    const double perimeter = Circumference(a, b);
    for (const GdiRegion::Span& span : ring.spans)
        for (int x = span.x0; x < span.x1; ++x) {
            // The pixel's place along the outline, from its angle about the centre.
            double turn =
                std::atan2((span.y + 0.5 - cy) / b, (x + 0.5 - cx) / a) / (2.0 * std::numbers::pi);
            if (turn < 0.0)
                turn += 1.0;
            // Even whole distances are drawn and odd ones left blank. With a perimeter of 62.8, a
            // turn of 0.25 lies at 15.7, floors to 15 and is a gap.
            if (static_cast<long>(std::floor(turn * perimeter)) % 2 == 0)
                Put(x, span.y, color);
        }
}

} // namespace platform
