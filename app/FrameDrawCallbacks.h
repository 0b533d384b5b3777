#pragma once
// What the renderer draws for the application each frame, by screen: the world inside the main
// camera's scene, then the screens' own 2D pages over every camera.

class Camera;

void DrawScene3D(Camera* camera);
void DrawOverlay2D();
// The current cursor sprite at the pointer.
void DrawMenuCursor();

#include "units/EffectRecipes.h" // EffectsDetailFactor and ExtraGoreEnabled, set each frame

#include <cstdint>

// Whether a screen shows the world behind its page.
bool ScreenShowsWorld(int32_t screen);

struct CursorOffset {
    int32_t x, y;
};
// The hot spot of a cursor slot: where the sprite is drawn relative to the pointer.
CursorOffset GetCursorHotSpot(int32_t slot, bool lowResolution);

// The black borders round the scaled 3D view: top, bottom, left and right, as corner pairs.
struct BorderRects {
    int32_t rects[4][4];
};
BorderRects GetScaledViewBorders(int32_t areaWidth, int32_t viewHeight, float scale,
                                 bool hardwareDevice);
