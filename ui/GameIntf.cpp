/*
 * Builds and tears down the in-game interface, switches its information pages and filters, and
 * turns game events into redraw requests and selection changes. Init makes the panel, its controls
 * and the information window; CreateMapPanes has to follow it, as it links the map knowledge and
 * messages into them. The handlers here do not draw: they set mPanelRedraw and mRedraw for a later
 * draw, and mSelectionChanged when the command bar may need another menu. The host's calls at the
 * end go through gGameIntf and do nothing while it is null.
 */
#include "ui/GameIntf.h"

#include "common/renderer/Surface.h"
#include "foundation/Debugger.h"
#include "foundation/SaveGameFile.h"
#include "platform/Ticks.h"
#include "server/PlayerRecord.h"
#include "ui/BigMapPane.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/MessageLogPane.h"
#include "ui/ObjectListPane.h"
#include "ui/ObjectivesPane.h"
#include "ui/Pyramid.h"
#include "ui/TaskMarkers.h"
#include "units/Creature.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

GameIntf* gGameIntf = nullptr;

namespace {

// Information page -> the information window's pane, and back.
constexpr int32_t kPaneOfPage[GameIntf::kPageCount] = {3, 1, 4, 2, 0};
// Must stay the inverse of kPaneOfPage: page 2 shows pane 4, and entry 4 here leads back to page
// 2. If only one table changes, stepping through the pages lights the wrong button.
constexpr int32_t kPageOfPane[GameIntf::kPageCount] = {4, 1, 3, 0, 2};

struct ButtonSpec {
    const char* key;
    const char* normal;
    const char* selected;
    const char* rollover;
    // Not the button's index: the both-filter is button 7 but sends 10, which OnInterfaceButton
    // maps back.
    uint32_t command;
    platform::Rect rect; // 640 x 480 units, panel-relative
};

// Page buttons in a column beside the minimap; unit stepping and the filters under the unit
// view.
constexpr ButtonSpec kButtonSpecs[GameIntf::kButtonCount] = {
    {"ChatBtn", "bmchat.bmp", "bmchatsel.bmp", "bmchatroll.bmp", 0, {470, 30, 496, 50}},
    {"BMCreatureBtn",
     "bmcreatures.bmp",
     "bmcreaturessel.bmp",
     "bmcreaturesroll.bmp",
     1,
     {470, 52, 496, 72}},
    {"BMObjectivesBtn",
     "bmobjectives.bmp",
     "bmobjectivessel.bmp",
     "bmobjectivesroll.bmp",
     2,
     {470, 74, 496, 94}},
    {"BMPlantsBtn", "bmplants.bmp", "bmpplantssel.bmp", "bmplantsroll.bmp", 3, {470, 96, 496, 116}},
    {"BMUpBtn", "bmup.bmp", "bmupsel.bmp", "bmuproll.bmp", 4, {470, 118, 496, 138}},
    {"PreviousBtn", "left.bmp", "leftselected.bmp", "leftrollover.bmp", 6, {8, 100, 32, 120}},
    {"NextBtn", "right.bmp", "rightselected.bmp", "rightrollover.bmp", 7, {36, 100, 60, 120}},
    {"BothBtn",
     "florafauna.bmp",
     "florafaunaselected.bmp",
     "florafaunarollover.bmp",
     10,
     {72, 100, 96, 120}},
    {"CreatureBtn", "fauna.bmp", "faunaselected.bmp", "faunarollover.bmp", 8, {100, 100, 124, 120}},
    {"BuildingBtn", "flora.bmp", "floraselected.bmp", "florarollover.bmp", 9, {128, 100, 152, 120}},
};

} // namespace

GameIntf::GameIntf(GameIntfHost& host) : mHost(host) {
    gGameIntf = this;
}

GameIntf::~GameIntf() {
    Shutdown();
    // Another interface may have taken the global over since, so it is cleared only while it still
    // points here.
    if (gGameIntf == this)
        gGameIntf = nullptr;
}

// Rounds to the nearest pixel, halves away from zero: 502 on a screen 800 wide gives 627.5, so
// 628.
int32_t GameIntf::ScaleX(int32_t x) const {
    return static_cast<int32_t>(std::lround(double(x) * mHost.GetScreenWidth() / 640.0));
}

int32_t GameIntf::ScaleY(int32_t y) const {
    return static_cast<int32_t>(std::lround(double(y) * mHost.GetScreenHeight() / 480.0));
}

platform::Rect GameIntf::ScaleRect(const platform::Rect& rect) const {
    return {ScaleX(rect.left), ScaleY(rect.top), ScaleX(rect.right), ScaleY(rect.bottom)};
}

bool GameIntf::Init() {
    SetInterfaceServices(&mHost);
    mRedraw.fill(1);
    mMouseLook = mPlacing = mInfoShown = mBoxDrag = mRightDrag = mShowPlayerList = 0;
    mCheckRadius = -1.0f;
    mSelectionChanged = 1;
    mFormation = 2;
    LoadCommandBitmaps();

    const int32_t width = mHost.GetScreenWidth();
    const int32_t panelHeight = mHost.GetScreenHeight() * 148 / 480;
    mPanel = std::make_unique<Surface>();
    if (!mPanel->CreateOffscreen(width, panelHeight)) {
        mPanel.reset();
        return false;
    }

    mChatBar = mHost.GetBitmap("chatbar.bmp");
    mChatBarEnd = mHost.GetBitmap("chatbarend.bmp");
    for (int i = 0; i < 3; ++i) {
        const char* names[] = {"Fringe1.bmp", "Fringe2.bmp", "Fringe3.bmp"};
        mFringes[i] = mHost.GetBitmap(names[i]);
    }
    mBigMapFringe = mHost.GetBitmap("bigmapfringe1.bmp");
    mStatusBar = mHost.GetBitmap("StatusBar.bmp");
    LoadGauges();

    const bool small = width <= 320;
    mMapView = std::make_unique<MapView>(mHost);
    // The map's position scales with the screen but its side is a fixed pixel count, so at 800 x
    // 600 it still measures 128 x 128.
    const int32_t mapSize = small ? 64 : 128;
    const platform::Rect mapRect{ScaleX(502), ScaleY(10), ScaleX(502) + mapSize,
                                 ScaleY(10) + mapSize};
    if (!mMapView->Create(&mapRect))
        return false;

    auto commandBar = std::make_unique<CommandBar>(*this, mHost);
    const int32_t left = small ? 100 : 195, top = mHost.GetScreenHeight() * 15 / 480;
    const platform::Rect barRect{left, top, left + ScaleX(7 * 37), top + ScaleY(74)};
    if (!commandBar->Create(&barRect))
        return false;
    mCommandBar = commandBar.get();
    Adopt(std::move(commandBar));

    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& spec = kButtonSpecs[i];
        auto button = std::make_unique<InterfaceButton>();
        const platform::Rect rect = ScaleRect(spec.rect);
        button->Create(&rect, spec.normal, spec.selected, spec.rollover, spec.command);
        button->SetTooltipKey(spec.key);
        mButtons[i] = button.get();
        Adopt(std::move(button));
    }
    // One filter has to start selected, as PressFilterButton only moves the selection among the
    // three.
    mButtons[kBothButton]->mState = InterfaceButton::kSelected;

    mInfoView = std::make_unique<InfoView>(width, &mHost);
    InfoFrame* frame = mInfoView->GetSharedFrame();
    // These two panes need neither map knowledge nor message list; CreateMapPanes installs the
    // other three.
    mInfoView->InstallPane(InfoView::kCreaturesPane,
                           std::make_unique<CreaturesPane>(frame, *this, mHost));
    mInfoView->InstallPane(InfoView::kStructuresPane,
                           std::make_unique<StructuresPane>(frame, *this, mHost));
    auto unitView = std::make_unique<UnitView>(*this, mHost);
    const platform::Rect unitRect = ScaleRect({0, 0, 190, 96});
    if (!unitView->Create(&unitRect))
        return false;
    mUnitView = unitView.get();
    Adopt(std::move(unitView));

    mChatLine = std::make_unique<ChatLine>();
    const platform::Rect chatRect{ScaleX(10), ScaleY(455), ScaleX(460), ScaleY(472)};
    mChatLine->Create(&chatRect);
    mPyramid = std::make_unique<Pyramid>();
    return true;
}

// File numbers start at 1 and frames at 0, so frame 0 of the first kind is anth_green001.BMP and
// bio frame 20 is bio021.bmp.
void GameIntf::LoadGauges() {
    const char* kinds[3] = {"anth_green%03d.BMP", "anth_blue%03d.BMP", "anth_red%03d.BMP"};
    char name[32];
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < kGaugeFrames; ++frame) {
            std::snprintf(name, sizeof name, kinds[kind], frame + 1);
            mGauges[kind][frame] = mHost.GetBitmap(name);
        }
    for (int frame = 0; frame < kBioFrames; ++frame) {
        std::snprintf(name, sizeof name, "bio%03d.bmp", frame + 1);
        mBio[frame] = mHost.GetBitmap(name);
    }
    for (int entry = 0; entry < kHealthBarFrames; ++entry) {
        // These files count the other way: entry 0, the empty bar, is hb015.bmp and entry 14, the
        // full one, is hb001.bmp.
        std::snprintf(name, sizeof name, "hb0%02d.bmp", kHealthBarFrames - entry);
        mHealthBars[entry] = mHost.GetBitmap(name);
    }
}

void GameIntf::Adopt(std::unique_ptr<GIControl> control) {
    // The plain pointer is taken before the move leaves control null; it stays valid as long as
    // the matching entry of mOwnedControls.
    mControls.push_back(control.get());
    mOwnedControls.push_back(std::move(control));
}

// Runs again from the destructor after an explicit call, so each step has to cope with members
// already empty. Plain pointers to the controls are nulled along with their owners, or they would
// dangle.
void GameIntf::Shutdown() {
    mKnowledge.reset();
    mMessages.reset();
    mInfoView.reset();
    mMapView.reset();
    mChatLine.reset();
    mControls.clear();
    mOwnedControls.clear();
    mCommandBar = nullptr;
    mUnitView = nullptr;
    std::fill(std::begin(mButtons), std::end(mButtons), nullptr);
    mHovered = nullptr;
    mPointTarget = mObjectTarget = nullptr;
    mTargetMode = mTargetCursor = 0;
    mSelection.clear();
    mPyramid.reset();
    FreeCommandBitmaps();
    mPanel.reset();
    if (GetInterfaceServices() == &mHost)
        SetInterfaceServices(nullptr);
}

// Without an information window the panes are skipped, and without a map view nothing is linked,
// so Init comes first. Knowledge and messages are made before the panes, which are handed plain
// pointers to them, and are made whatever the world's size, since Save and Load fail without both.
void GameIntf::CreateMapPanes() {
    const float worldSize = mHost.GetWorldSize();
    mKnowledge = std::make_unique<MapKnowledge>(mHost, GetInterfaceWorld(), worldSize);
    mMessages = std::make_unique<MessageList>();
    if (mInfoView) {
        InfoFrame* frame = mInfoView->GetSharedFrame();
        // The big map page copes with a world too small for the maps: it shows black.
        mInfoView->InstallPane(
            InfoView::kBigMapPane,
            std::make_unique<BigMapPane>(frame, mHost.GetMapPicture(), mKnowledge.get(), mHost));
        mInfoView->InstallPane(InfoView::kMessageLogPane,
                               std::make_unique<MessageLogPane>(frame, mMessages.get(), mHost));
        mInfoView->InstallPane(InfoView::kObjectivesPane,
                               std::make_unique<ObjectivesPane>(frame, mHost));
    }
    if (!MapKnowledge::IsMappedWorldSize(worldSize)) {
        LogLine(("The maps need a world at least " +
                 std::to_string(int32_t(MapKnowledge::kSmallestMappedWorld)) +
                 " units a side; this one is " + std::to_string(int32_t(worldSize)) +
                 ": the minimap and the big map are off")
                    .c_str());
        return;
    }
    if (mMapView)
        mMapView->SetMapKnowledge(mKnowledge.get());
}

void GameIntf::UpdateMapKnowledge(float elapsed) {
    if (mKnowledge)
        mKnowledge->Update(elapsed);
}

// Knowledge goes first and messages second, the order in which Load reads them back. Before
// CreateMapPanes this writes nothing and gives false.
bool GameIntf::Save(SaveGameFile& file) const {
    return mKnowledge && mMessages && mKnowledge->Save(file) && mMessages->Save(file);
}

bool GameIntf::Load(SaveGameFile& file) {
    return mKnowledge && mMessages && mKnowledge->Load(file) && mMessages->Load(file);
}

void GameIntf::AddChatLine(const char* text, int32_t player) {
    if (!mMessages)
        return;
    mMessages->Add(text, player);
    mHost.PlayMessageSound();
}

// Drops a selected unit whose task changed, unless the host lets it stay. An object that is no
// longer found is dropped too. With a selection of 5, 7, 5, a change to 5 leaves just 7.
void GameIntf::OnTaskChanged(int32_t id) {
    if (std::find(mSelection.begin(), mSelection.end(), id) == mSelection.end())
        return;
    mPanelRedraw = 1;
    Invalidate();
    const GameThing* object = mHost.FindObject(id);
    if (object && mHost.StaysSelectedOnTaskChange(*object))
        return;
    std::erase(mSelection, id);
    // The id has just left the selection, so passing it would return early; 0 refreshes
    // regardless.
    RefreshCommandBar(0);
}

// Id 0 stands for the selection as a whole; another id counts only while selected, so changes to
// other units cause no redraw here.
void GameIntf::RefreshCommandBar(int32_t id) {
    if (id != 0 && std::find(mSelection.begin(), mSelection.end(), id) == mSelection.end())
        return;
    mSelectionChanged = 1;
    mPanelRedraw = 1;
    Invalidate();
}

// The flash is asked for whoever owns the object. The minimap alert needs the object still to
// exist and to belong to the local player or to an ally under kAllianceSharedSight.
void GameIntf::OnObjectDamaged(int32_t id) {
    if (mKnowledge)
        mKnowledge->FlashObject(id);
    const GameThing* object = mHost.FindObject(id);
    if (!object || !mMapView)
        return;
    const int32_t local = mHost.GetLocalPlayer(), owner = object->s.mPlayerId;
    if (owner == local || GetInterfaceWorld().AreAllied(local, owner, kAllianceSharedSight))
        mMapView->AddAlert(*object);
}

// Works in two stages: while a control waits for a target, a call only ends that wait and keeps
// the selection; the next call empties it. The cursor goes back to shape 0 either way.
void GameIntf::ClearSelection() {
    if (mPointTarget || mObjectTarget) {
        mPointTarget = mObjectTarget = nullptr;
        mTargetMode = 0;
        if (mCommandBar)
            mCommandBar->CancelPending();
    } else {
        for (int32_t id : mSelection)
            SetSelectedMark(id, false);
        mSelection.clear();
        RefreshCommandBar(0);
    }
    mTargetCursor = 0;
    mHost.SetCursor(0);
}

void GameIntf::OnInterfaceButton(uint32_t commandId) {
    if (commandId < uint32_t(kPageCount))
        ShowInfoPage(int32_t(commandId));
    else if (commandId == 8)
        PressFilterButton(kCreatureFilterButton);
    else if (commandId == 9)
        PressFilterButton(kBuildingFilterButton);
    else if (commandId == 10)
        PressFilterButton(kBothButton);
    mPanelRedraw = 1;
    Invalidate();
}

// Pressing the selected filter does nothing, so a press can move the selection but not leave all
// three unselected.
void GameIntf::PressFilterButton(int32_t button) {
    if (!mButtons[button] || mButtons[button]->mState == InterfaceButton::kSelected)
        return;
    for (int32_t b : {kBothButton, kCreatureFilterButton, kBuildingFilterButton})
        if (mButtons[b])
            mButtons[b]->mState =
                b == button ? InterfaceButton::kSelected : InterfaceButton::kNormal;
    if (mHovered == mButtons[button])
        mHovered = nullptr;
}

// Acts as a toggle: asking for the page whose button is selected hides the window, while another
// page opens or switches it. The old state has to be read before the loop resets the page buttons.
void GameIntf::ShowInfoPage(int32_t page) {
    if (page < 0 || page >= kPageCount || !mButtons[page])
        return;
    mInfoShown = mButtons[page]->mState == InterfaceButton::kSelected ? 0 : 1;
    for (int32_t p = 0; p < kPageCount; ++p)
        if (mButtons[p])
            mButtons[p]->mState = InterfaceButton::kNormal;
    mButtons[page]->mState = mInfoShown ? InterfaceButton::kSelected : InterfaceButton::kNormal;
    if (mHovered == mButtons[page])
        mHovered = nullptr;
    if (mInfoView)
        mInfoView->SelectPane(uint32_t(kPaneOfPage[page]));
    mHost.UpdateViewport();
}

// Steps in pane order, not page order: from pane 1 to pane 2 is from page 1 to page 3, and pane 4
// wraps to pane 0, the big map. The new page's button is not selected yet, so the toggle in
// ShowInfoPage shows it instead of hiding the window.
void GameIntf::NextInfoPage() {
    if (!mInfoShown || !mInfoView) {
        ShowInfoPage(kBigMapPage);
        return;
    }
    ShowInfoPage(kPageOfPane[(mInfoView->GetCurrentPane() + 1) % kPageCount]);
}

void GameIntf::PrevInfoPage() {
    if (!mInfoShown || !mInfoView) {
        ShowInfoPage(kBigMapPage);
        return;
    }
    // Adding 4 modulo 5 steps back by one without going negative: pane 0 gives pane 4, which is
    // page 2.
    ShowInfoPage(kPageOfPane[(mInfoView->GetCurrentPane() + 4) % kPageCount]);
}

void GameIntf::ScrollInfoView(int32_t dx, int32_t dy) {
    if (mInfoShown && mInfoView)
        mInfoView->Scroll(dx, dy, true);
}

void GameIntf::CentreMapOn(float x, float y) {
    if (mMapView)
        mMapView->CentreOn(x, y);
}

void GameIntf::RespondToMapAlert() {
    if (mMapView)
        mMapView->RespondToAlert();
}

void GameIntf::BeginPlacement(float ringRadius) {
    mPlacing = 1;
    mRingRadius = ringRadius;
}

void GameIntf::CancelPlacement() {
    // A radius below 0 means no check; with no placement either there is nothing to undo, and no
    // redraw is asked for.
    if (!mPlacing && mCheckRadius < 0.0f)
        return;
    mPanelRedraw = 1;
    Invalidate();
    mPlacing = 0;
    mCheckRadius = -1.0f;
}

int GameIntf::HealthBarEntry(float value, float maximum, int steps) {
    // Written as a negation so that a NaN maximum ends here too.
    if (!(maximum > 0.0f))
        return 0;
    // With 14 steps, 30 of 40 gives 10.5 and so entry 10; with 15 steps, 40 of 40 gives 15 and is
    // held to 14. The limits are tested as floats because casting a value outside int's range is
    // undefined.
    const float entry = float(steps) * value / maximum;
    if (!std::isfinite(entry) || entry < 1.0f)
        return 0;
    return entry >= float(kHealthBarFrames - 1) ? kHealthBarFrames - 1 : static_cast<int>(entry);
}

// Units have their orders, engineers their build menus, buildings their production.
void GameIntf::UpdateCommandBarMode() {
    if (!mCommandBar)
        return;
    // The first selected object alone decides the menu. With nothing selected, or a first object
    // that no longer exists, the bar shows the spell menu.
    GameThing* first = mSelection.empty() ? nullptr : mHost.FindObject(mSelection.front());
    if (!first) {
        mCommandBar->SetMode(CommandBar::kSpellMenu);
        return;
    }
    if (!IsCommandable(*first)) {
        mCommandBar->SetMode(CommandBar::kNoCommands);
        return;
    }
    const uint32_t bits = first->ObjectTypeBits;
    if (bits & type_bits::kCreature) {
        const auto* creature = dynamic_cast<const Creature*>(first);
        const bool engineer = creature && creature->IsEngineer();
        mCommandBar->SetMode(engineer ? CommandBar::kEngineerMenu : CommandBar::kUnitMenu, first);
        return;
    }
    if (bits & type_bits::kBuilding) {
        const std::string cls = first->mName.GetText();
        // The class names are tested before the hive bit, so a building that matches both gets its
        // birth menu.
        const int32_t mode = cls == "GCritBld"            ? CommandBar::kGreenBirthMenu
                             : cls == "BCritBld"          ? CommandBar::kBlueBirthMenu
                             : cls == "RCritBld"          ? CommandBar::kRedBirthMenu
                             : bits & type_bits::kHiveBld ? CommandBar::kHiveMenu
                                                          : CommandBar::kBuildingMenu;
        mCommandBar->SetMode(mode, first);
        return;
    }
    mCommandBar->SetMode(CommandBar::kBuildingMenu);
}

// Truncates where ScaleX rounds: a width of 1024 gives 492.8, so 492.
int32_t GameIntf::GetPanelLeft() const {
    return mHost.GetScreenWidth() * 308 / 640;
}

uint32_t GameIntfHost::GetPressTicks() const {
    return platform::GetTickCount();
}

uint32_t GameIntfHost::GetInputMode() const {
    // GetInput is not const, hence the cast; only the mode is read. Without an input handler the
    // mode counts as playing.
    const InputHandler* input = const_cast<GameIntfHost*>(this)->GetInput();
    return input ? input->GetInputMode() : InputHandler::kPlaying;
}

// Makes magenta the transparent colour of a surface that has no key yet; one that has a key keeps
// it. The key is set on the surface GetBitmap returned, not on a copy, and a null from GetBitmap
// is passed on.
Surface* GameIntfHost::GetKeyedBitmap(const char* fileName) {
    Surface* surface = GetBitmap(fileName);
    if (surface && !surface->mHasColorKey)
        surface->SetTransparentColor(255, 0, 255, 0);
    return surface;
}

void GameIntfHost::Invalidate() {
    if (gGameIntf)
        gGameIntf->Invalidate();
}

void GameIntfHost::OnInterfaceButton(uint32_t commandId) {
    if (gGameIntf)
        gGameIntf->OnInterfaceButton(commandId);
}
