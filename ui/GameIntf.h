#pragma once
// The in-game interface: the status panel under the 3D view with its controls and chat line,
// the information window's page buttons, the lines of the message list over the view, the
// player's selection and the hooks the game calls when a unit changes. One exists while a game
// runs (gGameIntf).

#include "ui/ChatLine.h"
#include "ui/CommandBar.h"
#include "ui/InfoView.h"
#include "ui/InterfaceButton.h"
#include "ui/InterfaceWorld.h"
#include "ui/MapKnowledge.h"
#include "ui/MapView.h"
#include "ui/MessageList.h"
#include "ui/UnitView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GameIntfHost;
class GameThing;
class Pyramid;
class SaveGameFile;
class Surface;
class TaskMarkerSprites;
struct Order;
struct Vector3;

class GameIntf {
public:
    // Information pages, as the page buttons and keys number them.
    static constexpr int32_t kLogPage = 0, kCreaturesPage = 1, kObjectivesPage = 2,
                             kStructuresPage = 3, kBigMapPage = 4, kPageCount = 5;
    static constexpr int32_t kButtonCount = 10;
    // Buttons, in creation order.
    enum Button {
        kChatButton,
        kCreaturesButton,
        kObjectivesButton,
        kPlantsButton,
        kUpButton,
        kPreviousButton,
        kNextButton,
        kBothButton,
        kCreatureFilterButton,
        kBuildingFilterButton
    };

    explicit GameIntf(GameIntfHost& host);
    ~GameIntf();
    GameIntf(const GameIntf&) = delete;
    GameIntf& operator=(const GameIntf&) = delete;

    // False when the status panel cannot be made.
    bool Init();
    void Shutdown();
    // After the scenario's terrain: the map knowledge and the message list, linked into the
    // maps (which stay off, with a log line, on a world too small for them).
    void CreateMapPanes();

    void DrawWorldOverlays();
    void Draw();
    // The connected players and the rules, over the view; outside the game (inGame false) with
    // the maximum players and the anima level too. Nothing without players.
    void DrawGameRules(Surface& target, bool inGame);
    void UpdateMapKnowledge(float elapsed);
    bool Save(SaveGameFile& file) const;
    bool Load(SaveGameFile& file);

    // A chat or status line from a player, or from no player (-1).
    void AddChatLine(const char* text, int32_t player);
    void OnTaskChanged(int32_t id);
    void RefreshCommandBar(int32_t id);
    void Invalidate() { mRedraw[0] = mRedraw[1] = 1; }
    // The panel is composed again at the next draw.
    void RefreshPanel() {
        mPanelRedraw = 1;
        Invalidate();
    }
    void OnObjectDamaged(int32_t id);
    void OnInterfaceButton(uint32_t commandId);
    void ShowInfoPage(int32_t page);
    void NextInfoPage();
    void PrevInfoPage();
    void ScrollInfoView(int32_t dx, int32_t dy);
    void CentreMapOn(float x, float y);
    void RespondToMapAlert();
    void BeginPlacement(float ringRadius);
    void CancelPlacement();
    // While an anima plant is placed: the ring is gold only with a fountain this near.
    void SetCheckRadius(float radius) { mCheckRadius = radius; }
    bool IsPlacing() const { return mPlacing != 0; }
    float GetRingRadius() const { return mRingRadius; }
    float GetCheckRadius() const { return mCheckRadius; }
    // The command bar's menu for the first selected object.
    void UpdateCommandBarMode();
    // The health-bar frame of an entry 0..14 (empty to full); null when not loaded.
    static constexpr int kHealthBarFrames = 15;
    Surface* GetHealthBar(int entry) const {
        return entry >= 0 && entry < kHealthBarFrames ? mHealthBars[entry] : nullptr;
    }
    // trunc(steps x value / maximum) within 0..14; 0 for a maximum of 0 or a value that is not
    // finite.
    static int HealthBarEntry(float value, float maximum, int steps);
    bool ShiftHeld() const;
    void ClearSelection();
    void SetFormation(int32_t formation) { mFormation = formation; }

    // Selection. Only selectable objects join; an id may stand more than once after a select
    // all or a group, and leaving drops every entry of it.
    bool IsSelectable(const GameThing* object);
    // The local player's, or not a building and its owner lets the local player command it.
    bool IsCommandable(const GameThing& object);
    // Not the local player's nor an ally's, or a unit turned traitor.
    bool IsHostile(const GameThing& object);
    bool IsSelected(int32_t id) const;
    void ClickAt(int32_t x, int32_t y);
    // The box from the left press to the release point (the press was held long enough).
    void BoxSelect(int32_t x, int32_t y);
    void AddToSelection(int32_t id);
    void SelectOnly(int32_t id);
    void SelectNext() { StepSelection(true); }
    void SelectPrev() { StepSelection(false); }
    void SelectAll();
    void SelectWarriors();
    void SelectEngineers();
    void FormGroup(int32_t group);
    void SelectGroup(int32_t group);
    // Selects the group and looks at its first object.
    void SelectGroupAndLook(int32_t group);
    // An actor's order timer: 0 while selected (its destination is marked), 1000 otherwise.
    void SetSelectedMark(int32_t id, bool selected);
    int32_t GetLastGroup() const { return mLastGroup; }

    // Orders. Shift held queues the order behind the units' others, else it replaces them.
    void OrderSelected(const Order& order);
    void OrderUnitToObject(const Order& order, int32_t id);
    void OrderFirstSelected(const Order& order);
    void QueueOrderToFirst(const Order& order);
    void CancelOrderOfFirst(const Order& order);
    // A ground order to the selection, spread in the current formation.
    void OrderSelectedToPoint(int32_t kind, const Vector3& point);
    // Each commandable unit of the ids gets its own order at its place in the formation (0..4);
    // buildings and vanished objects take no place.
    void PlaceFormation(const std::vector<int32_t>& ids, int32_t kind, const Vector3& point,
                        const Order& order);
    void OnTargetObject(GameThing* object);
    void OnTargetGround(const Vector3& point);
    // A control that waits for a point or an object picked in the world, with the target mode
    // (0..7) and cursor shape of its command; null ends the wait.
    void SetPointTarget(GIControl* control, int32_t cursor);
    void SetObjectTarget(GIControl* control, int32_t mode, int32_t cursor);
    GIControl* GetPointTarget() const { return mPointTarget; }
    GIControl* GetObjectTarget() const { return mObjectTarget; }
    void UpdateCursor(int32_t x, int32_t y);
    // The destination pyramids of the selected units that are on their way.
    void DrawOrderMarkers();
    // The placement ring of a building being placed (gold where it may stand), the rings of
    // the selected objects and, with the collision-box flag, their boxes.
    void DrawSelectionMarkers();
    // The placement ring's colour at a ground point: 2 where the building cannot stand, else 0
    // or, with a check radius, 0 only with a fountain that near.
    int32_t PlacementRingColour(const Vector3& point);
    // The markers over where a unit's running tasks and pending orders lead; the sprites are
    // loaded at start-up and freed at shutdown. Returns how many markers were drawn.
    int DrawTaskMarkers(GameThing& unit);
    // Returns how many marker sprites loaded.
    int LoadCommandBitmaps();
    void FreeCommandBitmaps();

    // Mouse, from the in-game screen's callbacks.
    void OnMouseMove(int32_t x, int32_t y);
    void OnLButtonDown(int32_t x, int32_t y);
    void OnLButtonUp(int32_t x, int32_t y);
    void OnRButtonDown(int32_t x, int32_t y);
    void OnRButtonUp(int32_t x, int32_t y);
    void OnLButtonDblClk(int32_t x, int32_t y);
    void OnRButtonDblClk(int32_t x, int32_t y);

    // The anima gauge's frame (0: none, else 1..13) and the bio gauge's frame index (0..20);
    // a capacity of 0 or a value that is not finite shows nothing.
    static int GaugeFrameFor(float amount, float capacity);
    static int BioFrameFor(float rate);

    int32_t GetPanelLeft() const;
    bool IsPanelShown() const { return mInfoShown != 0; }
    int32_t GetFormation() const { return mFormation; }
    bool IsMouseLookActive() const { return mMouseLook != 0; }
    ChatLine* GetChatLine() { return mChatLine.get(); }
    MessageList* GetMessageList() { return mMessages.get(); }
    CommandBar* GetCommandBar() { return mCommandBar; }
    UnitView* GetUnitView() { return mUnitView; }
    InfoView* GetInfoView() { return mInfoView.get(); }
    // Null until the map panes are made.
    MapKnowledge* GetMapKnowledge() { return mKnowledge.get(); }
    MapView* GetMapView() { return mMapView.get(); }
    InterfaceButton* GetButton(int32_t index) { return mButtons[size_t(index)]; }
    const std::vector<GIControl*>& GetControls() const { return mControls; }
    bool IsSelectionChanged() const { return mSelectionChanged != 0; }
    bool NeedsPanelRedraw() const { return mPanelRedraw != 0; }
    bool IsRedrawRequested() const { return mRedraw[0] != 0; }
    Surface* GetPanelSurface() { return mPanel.get(); }

    std::vector<int32_t> mSelection; // object ids; the first is the one the panel shows
    uint8_t mShowCollisionBoxes = 0;
    uint8_t mShowPlayerList = 0;

private:
    static constexpr int kGaugeFrames = 13, kBioFrames = 21;

    // Design units of 640 x 480 on this screen.
    int32_t ScaleX(int32_t x) const;
    int32_t ScaleY(int32_t y) const;
    platform::Rect ScaleRect(const platform::Rect& rect) const;
    void LoadGauges();
    void Adopt(std::unique_ptr<GIControl> control);
    void DragStep();
    void HoverPanel(int32_t x, int32_t panelY);
    // y relative to the panel's top.
    int32_t PanelY(int32_t y) const;
    GIControl* ControlAt(int32_t x, int32_t panelY) const;
    void ComposePanel();
    void DrawFringes(Surface& target);
    void DrawMessageLines(Surface& target);
    void DrawCentredText(Surface& target, const char* text, int32_t y);
    void DrawDragRectangle(Surface& target);
    void DropVanishedSelection();
    void DrawFollowLabel();
    // The first selected object, while Shift is held and it is a unit the player may command.
    GameThing* ShiftMarkedUnit();
    void PressFilterButton(int32_t button);
    bool ControlHeld() const;
    // The information window's mouse region holds x while the window is shown.
    bool InWindowRegion(int32_t x) const;
    // A left click on the window's page, a box released over it, a press with Control held, the
    // zoom while a button is held with Control, and a double click (false: not the window's).
    void PageClick(int32_t x, int32_t y);
    void WindowBoxSelect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void WindowPress(int32_t x, int32_t y);
    void ZoomWhileHeld();
    bool WindowDoubleClick(int32_t x, int32_t y, bool left);
    void CentreMapOnUnlessMapShown(const GameThing& object);
    void WorldClick(int32_t x, int32_t y);
    void StepSelection(bool forward);
    // Selects the units of the players in first..last the local player may command.
    void SelectUnitsOf(int32_t first, int32_t last, bool (*wanted)(const GameThing&));
    // Follows the object with the camera, or stops following when Control is held while it
    // follows one already.
    void ToggleFollow(int32_t id);
    void SelectClicked(int32_t id);
    // The first selected unit that is a commandable engineer; null when there is none.
    GameThing* FirstCommandableEngineer();
    bool AcceptsTarget(const GameThing& object);
    void SendToFirst(OrderRoad road, const Order& order);

    // A mouse button's press: held, when (tick count), where, and whether Control was down.
    struct ButtonPress {
        uint8_t held = 0;
        uint32_t time = 0;
        int32_t x = 0, y = 0;
        uint8_t control = 0;
    };
    void RecordPress(ButtonPress& press, int32_t x, int32_t y);
    // Offers a click in the panel to the controls in order; true when one took it.
    bool OfferToControls(bool (GIControl::*handler)(int32_t, int32_t), int32_t x, int32_t y);

    GameIntfHost& mHost;
    ButtonPress mLeft, mRight;
    uint8_t mBoxDrag = 0, mRightDrag = 0;
    int32_t mDragX = 0, mDragY = 0;

    Surface* mChatBar = nullptr; // the bitmap manager's
    Surface* mChatBarEnd = nullptr;
    Surface* mFringes[3] = {};
    Surface* mBigMapFringe = nullptr;
    Surface* mStatusBar = nullptr;
    Surface* mGauges[3][kGaugeFrames] = {};
    Surface* mBio[kBioFrames] = {};
    Surface* mHealthBars[kHealthBarFrames] = {}; // entry i is "hb0<15 - i>.bmp"
    std::unique_ptr<Surface> mPanel;

    int32_t mFormation = 2;
    uint8_t mInfoShown = 0;
    uint8_t mSelectionChanged = 1;
    uint8_t mPanelRedraw = 1;
    uint8_t mMouseLook = 0;
    std::array<uint8_t, 4> mRedraw{1, 1, 1, 1};

    std::vector<GIControl*> mControls; // owned by the members below
    std::unique_ptr<MapKnowledge> mKnowledge;
    std::unique_ptr<MessageList> mMessages;
    std::unique_ptr<InfoView> mInfoView;
    std::unique_ptr<MapView> mMapView;
    std::unique_ptr<ChatLine> mChatLine;
    CommandBar* mCommandBar = nullptr;
    UnitView* mUnitView = nullptr;
    InterfaceButton* mButtons[kButtonCount] = {};
    std::vector<std::unique_ptr<GIControl>> mOwnedControls;
    InterfaceButton* mHovered = nullptr;

    GIControl* mPointTarget = nullptr;
    GIControl* mObjectTarget = nullptr;
    int32_t mTargetMode = 0;
    int32_t mTargetCursor = 0;
    int32_t mLastGroup = 0;
    std::unique_ptr<Pyramid> mPyramid;
    std::unique_ptr<TaskMarkerSprites> mMarkerSprites;

    uint8_t mPlacing = 0;
    float mRingRadius = 0.0f;
    float mCheckRadius = -1.0f;
};

// The running game's interface; null outside a game.
extern GameIntf* gGameIntf;
