#pragma once
// The big map page of the information window: the scenario's map picture under the fog of the
// map knowledge, symbols for the remembered map objects and the creatures in sight, the
// camera's wedge and, on request, the sight circles of the player's and its sight-sharing
// allies' units. It zooms and pans, turns pane points into world points for camera moves and
// picks the objects whose symbols lie in a rectangle.

#include "ui/BigMapViewport.h"
#include "ui/InfoPane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameIntfHost;
class MapKnowledge;
class Surface;
struct Vector3;

class BigMapPane : public InfoPane {
public:
    // The knowledge may be null (the maps are off): the pane then shows black and picks
    // nothing. The picture, "fow.bmp" and "mapicons.bmp" come from the bitmap manager.
    BigMapPane(InfoFrame* frame, const std::string& mapPicture, MapKnowledge* knowledge,
               GameIntfHost& host);
    ~BigMapPane() override;

    void Rebuild() override;
    void Draw(Surface* target, int32_t x, int32_t y) override;
    // Pressed: pans by texels. Not pressed: centres on the pane point.
    void Scroll(int32_t dx, int32_t dy, bool pressed) override;
    void Zoom(int32_t delta, int32_t x, int32_t y) override;
    bool GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2) override;
    bool ScreenToWorld(Vector3& out, int32_t x, int32_t y) override;
    // A false argument switches the sight circles on or off.
    void Toggle(bool on) override;

    const BigMapViewport& GetViewport() const { return mViewport; }
    bool AreSightCirclesOn() const { return mSightCircles != 0; }
    // The fog tiles at the last cell size; null before the fog is first drawn.
    Surface* GetFogStrip() const { return mFogStrip.get(); }

private:
    // Marks the pane dirty and tells the knowledge what the minimap should frame.
    void ShownPartChanged();
    void DrawFog(Surface& window);
    bool PrepareFogStrip(Surface& window, int32_t cellPixels);
    void DrawSightCircles(Surface& target, int32_t x, int32_t y);
    void DrawCameraWedge(Surface& target, int32_t x, int32_t y);
    void DrawSymbols(Surface& target, int32_t x, int32_t y);
    void DrawSymbol(Surface& target, const platform::Rect& clip, float worldX, float worldY,
                    uint32_t mapKind, uint32_t owner, bool flashing, int32_t x, int32_t y);

    GameIntfHost& mHost;
    MapKnowledge* mKnowledge;
    Surface* mPicture = nullptr; // the bitmap manager's
    Surface* mFogTiles = nullptr;
    Surface* mIcons = nullptr;
    BigMapViewport mViewport;
    uint8_t mSightCircles = 0;
    std::unique_ptr<Surface> mFogStrip;
    int32_t mLastCellPixels = 0;
};

// The map symbol kind of an object: its visible class's kill class (0, not on the maps, for
// objects without one).
uint32_t MapKindOf(const class GameThing& object);
