#pragma once
// The minimap: a square of the whole map at the right of the panel, showing the explored cells
// of the map knowledge, the remembered buildings and fountains, the creatures in sight, the
// camera's wedge, short green pings and red alerts where the player's own objects were hit.
// A click moves the camera only while the minimap-click switch is on.

#include "platform/graphics/Gdi.h"
#include "ui/GIControl.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class GameIntfHost;
class GameThing;
class MapKnowledge;
class Surface;
struct Vector3;

class MapView : public GIControl {
public:
    struct Ping {
        int32_t x, y;     // minimap pixels
        uint32_t created; // game milliseconds
    };
    struct Alert {
        float worldX, worldY;
        int32_t x, y;
        uint32_t lastHit, created;
    };
    static constexpr float kAlertMergeDistance = 1000.0f;
    static constexpr uint32_t kAlertLife = 20000;     // after its last hit
    static constexpr uint32_t kAnimationStep = 40;    // milliseconds a pixel of a square's size
    static constexpr int32_t kPingSteps = 25;         // a shrinking square for a second
    static constexpr int32_t kAlertSteps = 50;        // a growing square for two seconds
    static constexpr float kWedgeHalfAngle = 0.3927f; // 22.5 degrees
    // Colours, 0x00BBGGRR.
    static constexpr platform::ColorRef kExplored = platform::MakeColorRef(15, 15, 15);
    static constexpr platform::ColorRef kUnexplored = platform::MakeColorRef(0, 0, 0);
    static constexpr platform::ColorRef kFlash = platform::MakeColorRef(255, 0, 0);
    static constexpr platform::ColorRef kWhite = platform::MakeColorRef(255, 255, 255);
    static constexpr platform::ColorRef kViewFrame = platform::MakeColorRef(128, 128, 128);
    static const std::array<platform::ColorRef, 8> kPlayerColours;
    static const std::array<platform::ColorRef, 3> kFountainColours;

    explicit MapView(GameIntfHost& host);
    ~MapView() override;

    // Only a 64- or 128-pixel wide rectangle.
    bool Create(const platform::Rect* rect) override;
    // Links the map knowledge and takes the scale from its world; null leaves the map blank.
    void SetMapKnowledge(MapKnowledge* knowledge);
    // A point relative to the minimap's corner.
    bool OnLButtonUp(int32_t x, int32_t y) override;
    void Draw(Surface* target, int32_t x, int32_t y) override;
    // The minimap always shows the whole map: there is nothing to centre.
    void CentreOn(float, float) {}
    void AddPing(const Vector3& position);
    // An own or sight-sharing object was hit: a new alert with its sound, or, near an alert
    // that stands, that alert lives on.
    void AddAlert(const GameThing& object);
    // Looks at the newest alert, if any stands.
    void GoToLastAlert();
    void RespondToAlert() { GoToLastAlert(); }
    // The big map's view is framed on the minimap while the information window shows.
    void ShowViewFrame(bool shown) { mShowViewFrame = shown; }

    // World to minimap pixel, clamped into the square.
    void WorldToPixel(float x, float y, int32_t& px, int32_t& py) const;
    int32_t GetSize() const { return mSize; }
    float GetScale() const { return mScale; }
    bool IsShowing() const { return mKnowledge != nullptr; }
    const std::vector<Ping>& GetPings() const { return mPings; }
    const std::list<Alert>& GetAlerts() const { return mAlerts; }
    const Alert* GetLastAlert() const { return mLastAlert; }
    // Lets the surfaces go before the renderer stops.
    void ReleaseSurfaces();

private:
    void RebuildFog();
    void DrawViewFrame(platform::DeviceContext& dc, int32_t x, int32_t y);
    void DrawRemembered(platform::DeviceContext& dc, int32_t x, int32_t y, int32_t elapsed);
    void DrawCreatures(platform::DeviceContext& dc, int32_t x, int32_t y, int32_t elapsed);
    void DrawWedge(platform::DeviceContext& dc, int32_t x, int32_t y);
    void DrawPings(platform::DeviceContext& dc, int32_t x, int32_t y, uint32_t now);
    void DrawAlerts(platform::DeviceContext& dc, int32_t x, int32_t y, uint32_t now);
    // Three square frames round a point, of half-sizes r, r + step and r + 2 step, in the
    // three brushes; frames of negative size are left out.
    void DrawSquares(platform::DeviceContext& dc, int32_t cx, int32_t cy, int32_t r, int32_t step,
                     platform::GdiObject* const brushes[3]);

    GameIntfHost& mHost;
    int32_t mSize = 0;
    float mScale = 0.0f;              // world units a pixel
    std::unique_ptr<Surface> mFog;    // the explored cells, rebuilt when they change
    std::unique_ptr<Surface> mCanvas; // the fog with this frame's marks
    MapKnowledge* mKnowledge = nullptr;
    uint32_t mLastDraw = 0;
    bool mShowViewFrame = false;
    std::vector<Ping> mPings;
    std::list<Alert> mAlerts;
    Alert* mLastAlert = nullptr;
    platform::GdiObject* mAlertBrushes[3] = {};
    platform::GdiObject* mPingBrushes[3] = {};
    platform::GdiObject* mFrameBrush = nullptr;
    platform::GdiObject* mWedgePen = nullptr;
};
