#pragma once
// Where a world point shows on the big map, for scripted clicks on it: the maps' pictures are
// 512 texels a side and the game's screen 640 pixels wide.

#include "ui/BigMapViewport.h"
#include "ui/InfoPane.h"

#include <cmath>
#include <string>

// Screen pixels of a world point on the big map, as "x y".
inline std::string OnTheBigMap(float x, float y) {
    constexpr int32_t kScreenWidth = 640, kMapTexels = 512;
    constexpr int32_t kPanelLeft = kScreenWidth * 308 / 640; // where the window's pane starts
    BigMapViewport view;
    view.Reset(InfoFrame::ForScreenWidth(kScreenWidth), kMapTexels, kMapTexels);
    float paneX = 0.0f, paneY = 0.0f;
    view.WorldToPane(x, y, paneX, paneY);
    return std::to_string(kPanelLeft + int32_t(std::lround(paneX))) + " " +
           std::to_string(int32_t(std::lround(paneY)));
}
