#include "standins/GameIntfStandin.h"

#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "common/renderer/Viewport.h"

void GameIntf::Draw() {
    // The interface's panels will cover the screen round the view; until they exist it is
    // blank there, not what the screen before left behind.
    Surface* target = gRenderer.mBackBuffer;
    Camera* camera = nullptr;
    if (!target || !gRenderer.mCameras || !gRenderer.mCameras->Find(String("Terrain"), camera) ||
        !camera || !camera->mViewport)
        return;
    const Viewport& view = *camera->mViewport;
    const int32_t w = target->Width(), h = target->Height();
    const int32_t left = view.X(), top = view.Y();
    const int32_t right = left + view.Width(), bottom = top + view.Height();
    const platform::Rect bands[] = {
        {0, 0, w, top}, {0, bottom, w, h}, {0, top, left, bottom}, {right, top, w, bottom}};
    for (const platform::Rect& band : bands)
        if (band.left < band.right && band.top < band.bottom)
            target->Fill(&band, 0);
}
