/*
 * Rebuilds a dirty pane even without a target; only the copy needs both surfaces.
 */
#include "ui/InfoPane.h"

#include "common/renderer/Surface.h"

void InfoPane::Draw(Surface* target, int32_t x, int32_t y) {
    if (mDirty) {
        Rebuild();
        mDirty = false;
    }
    if (target && mFrame && mFrame->surface)
        mFrame->surface->BlitNoScaleNoClip(*target, x, y);
}
