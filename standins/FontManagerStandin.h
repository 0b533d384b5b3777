#pragma once
// Stand-in for the bitmap-font manager until the renderer's fonts land.

class StandinFontManager {
public:
    virtual ~StandinFontManager() = default;
};
