// The big map in the real program on the demo: opened from its page, it shows fog over the far
// side of the map until one of the player's units stands there; the enemy hive seen then stays
// on the map after the unit has gone; the page zooms in on a point and pans. Each moment is
// kept in "walk_shots" as "bigmap_<moment>.bmp", to be looked at.

#include "app/Application.h"
#include "app/MainLoop.h"
#include "common/renderer/Surface.h"
#include "platform/Ticks.h"
#include "tests/app/CameraHold.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/WalkShots.h"
#include "ui/BigMapPane.h"
#include "ui/GameIntf.h"
#include "ui/InfoView.h"
#include "ui/MapKnowledge.h"
#include "world/ObjectDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameMilliseconds = 50;
constexpr int32_t kScout = 44;     // one of army 1's fighters, by its hive in the south-west
constexpr int32_t kEnemyHive = 36; // army 2's hive in the south-east
const Vector3 kEnemyHivePlace(4550.0f, 1450.0f, 0.0f);
const Vector3 kLookout(4250.0f, 1700.0f, 0.0f); // in sight of the enemy hive
const Vector3 kHome(1700.0f, 1700.0f, 0.0f);

class BigMapPlay : public GameRunFixture {
protected:
    void TearDown() override {
        platform::SetSteppedTicksForTesting(false);
        GameRunFixture::TearDown();
    }
    void Shoot(const std::string& name) { mShots.Once(name); }
    WalkShots mShots{"bigmap_"};
};

// The big map page's own picture of the window, at a pane point.
uint16_t WindowPixel(int32_t x, int32_t y) {
    InfoView* view = gGameIntf ? gGameIntf->GetInfoView() : nullptr;
    Surface* window = view ? view->GetFrame().surface : nullptr;
    const auto* bits = window ? static_cast<const uint8_t*>(window->Lock()) : nullptr;
    if (!bits)
        return 0;
    uint16_t value = 0;
    std::memcpy(&value, bits + size_t(y) * size_t(window->mDesc.pitch) + size_t(x) * 2, 2);
    window->Unlock();
    return value;
}

// The pane point of a world point on the big map.
void PanePoint(const BigMapPane& pane, const Vector3& at, int32_t& x, int32_t& y) {
    float px = 0.0f, py = 0.0f;
    pane.GetViewport().WorldToPane(at.x, at.y, px, py);
    x = int32_t(px);
    y = int32_t(py);
}

} // namespace

TEST_F(BigMapPlay, FogLiftsWhereAUnitGoesTheHiveSeenStaysAndThePageZoomsAndPans) {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(FindGameDirectory(), mDir.Path(), options);
    for (const char* extension : {".kav", ".bmp"}) // the scenario and its map picture
        fs::copy_file(mDir.Path() + "/Scenarios/Vorlanx" + extension,
                      mDir.Path() + "/Scenarios/first" + extension);
    platform::SetSteppedTicksForTesting(true);

    enum class Step { Settle, Open, Scout, Home, Zoom, Pan, Click, Box, Done };
    Step step = Step::Settle;
    int frames = 0;
    uint16_t fogBefore = 0, fogAfter = 0;
    bool hiveUnexplored = false, hiveExplored = false, rememberedAfterLeaving = false;
    int32_t shownAfterZoom = 0, leftAfterZoom = 0, leftAfterPan = 0;
    float cameraFromClick = -1.0f;
    std::vector<int32_t> boxed;
    int32_t boxX2 = 0, boxY2 = 0;
    const int exitCode = Run(
        "window kav=first.kav",
        [&](uint32_t) {
            platform::AdvanceTicksForTesting(kFrameMilliseconds);
            Application& app = gApplication;
            if (!app.mLocalSpectre || !gGameIntf || !app.mObjects)
                return;
            MapKnowledge* knowledge = gGameIntf->GetMapKnowledge();
            InfoView* view = gGameIntf->GetInfoView();
            auto* pane =
                view ? dynamic_cast<BigMapPane*>(view->GetPane(InfoView::kBigMapPane)) : nullptr;
            GameThing* scout = app.mObjects->Find(kScout);
            if (!knowledge || !pane || !scout) {
                ADD_FAILURE() << "no map knowledge, big map page or scout";
                RequestQuit();
                return;
            }
            int32_t hiveColumn = 0, hiveRow = 0;
            knowledge->CellOf(kEnemyHivePlace.x, kEnemyHivePlace.y, hiveColumn, hiveRow);
            int32_t hiveX = 0, hiveY = 0;
            PanePoint(*pane, kEnemyHivePlace, hiveX, hiveY);
            if (step < Step::Click) // then the big map moves the camera
                LookFromAbove(*app.mLocalSpectre, scout->s.mPosition, Vector3(-500, -250, 400));
            ++frames;
            const int32_t panelLeft = gGameIntf->GetPanelLeft();
            switch (step) {
            case Step::Settle: // the first scans
                if (frames >= 40) {
                    gGameIntf->ShowInfoPage(GameIntf::kBigMapPage);
                    step = Step::Open, frames = 0;
                }
                break;
            case Step::Open:
                if (frames < 3)
                    break;
                hiveUnexplored = !knowledge->IsExplored(hiveColumn, hiveRow);
                fogBefore = WindowPixel(hiveX, hiveY);
                Shoot("fogged");
                scout->SetPosition(kLookout);
                step = Step::Scout, frames = 0;
                break;
            case Step::Scout: // two scan intervals at the lookout
                if (frames < 65)
                    break;
                hiveExplored = knowledge->IsExplored(hiveColumn, hiveRow);
                fogAfter = WindowPixel(hiveX, hiveY);
                Shoot("scouted");
                scout->SetPosition(kHome);
                step = Step::Home, frames = 0;
                break;
            case Step::Home:
                if (frames < 65)
                    break;
                rememberedAfterLeaving = knowledge->GetRemembered().count(kEnemyHive) != 0;
                Shoot("remembered");
                view->Zoom(100000, hiveX, hiveY);
                shownAfterZoom = pane->GetViewport().ShownWidth();
                leftAfterZoom = pane->GetViewport().Left();
                step = Step::Zoom, frames = 0;
                break;
            case Step::Zoom:
                if (frames < 3)
                    break;
                Shoot("zoomed");
                view->Scroll(-96, 0, true);
                leftAfterPan = pane->GetViewport().Left();
                step = Step::Pan, frames = 0;
                break;
            case Step::Pan: {
                if (frames < 3)
                    break;
                Shoot("panned");
                // Nothing selected and no command waiting: a click moves the camera there.
                gGameIntf->ClearSelection();
                int32_t x = 0, y = 0;
                PanePoint(*pane, kLookout, x, y);
                gGameIntf->OnLButtonDown(panelLeft + x, y);
                gGameIntf->OnLButtonUp(panelLeft + x, y);
                const Vector3 eye = app.mLocalSpectre->s.mPosition;
                cameraFromClick = std::hypot(eye.x - kLookout.x, eye.y - kLookout.y);
                step = Step::Click, frames = 0;
                break;
            }
            case Step::Click: {
                if (frames < 3)
                    break;
                Shoot("clicked");
                // A box held over the player's base on the whole map.
                view->Zoom(-999999, -1, -1);
                int32_t x1 = 0, y1 = 0;
                PanePoint(*pane, kHome - Vector3(600.0f, -600.0f, 0.0f), x1, y1);
                PanePoint(*pane, kHome + Vector3(600.0f, -600.0f, 0.0f), boxX2, boxY2);
                gGameIntf->OnLButtonDown(panelLeft + x1, y1);
                step = Step::Box, frames = 0;
                break;
            }
            case Step::Box:
                if (frames < 12) // held longer than a click
                    break;
                gGameIntf->OnLButtonUp(panelLeft + boxX2, boxY2);
                boxed = gGameIntf->mSelection;
                Shoot("boxed");
                step = Step::Done;
                RequestQuit();
                break;
            case Step::Done:
                break;
            }
        },
        600);
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_FALSE(mHitLimit);
    EXPECT_TRUE(hiveUnexplored) << "the enemy hive's cell starts in the fog";
    EXPECT_TRUE(hiveExplored) << "the scout's cell is explored";
    EXPECT_NE(fogBefore, fogAfter) << "the big map's fog lifted over the hive";
    EXPECT_TRUE(rememberedAfterLeaving) << "the enemy hive stays on the map";
    EXPECT_EQ(shownAfterZoom, 320) << "one texel a pixel";
    EXPECT_GT(leftAfterZoom, 0);
    EXPECT_EQ(leftAfterPan, std::max(leftAfterZoom - 96, 0));
    EXPECT_GE(cameraFromClick, 0.0f) << "the map was clicked";
    EXPECT_LT(cameraFromClick, 400.0f) << "the camera went to the clicked point";
    EXPECT_NE(std::find(boxed.begin(), boxed.end(), kScout), boxed.end())
        << "the box on the map picked the scout at home";
}
