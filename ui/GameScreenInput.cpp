/*
 * Connects raw keyboard and mouse input to the game screen. A key code becomes an event id through
 * the host, and DispatchKeyEvent offers the id to the typing line, the host, the camera and last
 * the interface. The input mode decides whether a key acts or types, and releases go their own way
 * to stop camera movement. Mouse buttons go straight to the interface, while moves may turn the
 * camera first. SetGameScreenHost has to come before keys or moves have an effect, as both are
 * ignored without a host.
 */
#include "ui/GameScreenInput.h"

#include "server/ServerFront.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InputHandler.h"
#include "ui/Spectre.h"
#include "world/EffectTextures.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr int32_t kEscapeCode = 1;
constexpr int32_t kStartChat = 1, kEndLine = 2, kStartConsole = 3, kQuit = 78;
constexpr float kViewScaleStep = 0.05f;
constexpr int32_t kScrollStep = 32;

// Borrowed, not owned: it must be replaced or set to null before the host is destroyed.
GameIntfHost* gHost = nullptr;

InputHandler* Input() {
    return gHost ? gHost->GetInput() : nullptr;
}

// Without an input handler the mode counts as playing, so keys act as commands instead of typing.
uint32_t Mode() {
    const InputHandler* input = Input();
    return input ? input->GetInputMode() : InputHandler::kPlaying;
}

void SetMode(uint32_t mode) {
    if (InputHandler* input = Input())
        input->SetInputMode(mode);
}

ChatLine* Line() {
    return gGameIntf ? gGameIntf->GetChatLine() : nullptr;
}

void Invalidate() {
    if (gGameIntf)
        gGameIntf->Invalidate();
}

// Opens the chat or the console line, empty, from playing.
void OpenLine(uint32_t mode) {
    // A line already open is left alone, so its typed text is not cleared.
    if (Mode() != InputHandler::kPlaying)
        return;
    if (ChatLine* line = Line())
        line->SetText("");
    Invalidate();
    SetMode(mode);
}

// The mode is read once at the start, because it decides between sending chat and running a
// console command. Playing resumes even when there is no line to send.
void EndLine() {
    const uint32_t mode = Mode();
    if (mode == InputHandler::kPlaying)
        return;
    if (ChatLine* line = Line()) {
        if (mode == InputHandler::kTypingChat)
            line->SendChat();
        else
            line->ExecuteConsole();
    }
    Invalidate();
    SetMode(InputHandler::kPlaying);
}

// True tells the caller that the event is used up. Most of these movements go on until
// ReleaseKeyEvent stops them.
bool CameraEvent(Spectre& camera, int32_t id) {
    switch (id) {
    case 9:
        camera.CameraForward();
        return true;
    case 10:
        camera.CameraBackward();
        return true;
    case 11:
        camera.CameraUp();
        return true;
    case 12:
        camera.CameraDown();
        return true;
    case 13:
        camera.CameraPitchUp();
        return true;
    case 14:
        camera.CameraPitchDown();
        return true;
    case 15:
        camera.CameraLevel();
        return true;
    case 16:
        camera.CameraSwingLeft();
        return true;
    case 17:
        camera.CameraSwingRight();
        return true;
    case 18:
        camera.CameraStrafeLeft();
        return true;
    case 19:
        camera.CameraStrafeRight();
        return true;
    default:
        return false;
    }
}

// Null when nothing is selected, when there is no host, or when the host no longer finds the
// object.
GameThing* FirstSelected(GameIntf& intf) {
    return intf.mSelection.empty() || !gHost ? nullptr : gHost->FindObject(intf.mSelection.front());
}

bool IsUnit(const GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kCreature);
}

// True while the interface still expects a point or an object for an earlier command.
bool Waits(GameIntf& intf) {
    return intf.GetPointTarget() || intf.GetObjectTarget();
}

// The engineer's class chooses the grade of the build menu.
void OpenBuildMenu(GameIntf& intf) {
    GameThing* first = FirstSelected(intf);
    CommandBar* bar = intf.GetCommandBar();
    if (!bar || !IsUnit(first) || Waits(intf))
        return;
    const std::string cls = first->mName.GetText();
    // Another class gives -1, which leaves the bar's mode as it is.
    const int32_t mode = cls == "AAA"   ? CommandBar::kBuildMenu0
                         : cls == "AAB" ? CommandBar::kBuildMenu0 + 1
                         : cls == "AAC" ? CommandBar::kBuildMenu2
                                        : -1;
    if (mode >= 0)
        bar->SetMode(mode, first);
    intf.RefreshPanel();
}

// The keys of the bar's commands, each when the selection allows it; true when the event is
// one of them.
bool CommandKey(GameIntf& intf, int32_t id) {
    struct Key {
        int32_t event, code;
    };
    static constexpr Key kKeys[] = {{29, command_code::kScatter},  {30, command_code::kGroup},
                                    {31, command_code::kGetRune},  {32, command_code::kHeal},
                                    {33, command_code::kFollowMe}, {84, command_code::kCollect},
                                    {85, command_code::kAttack},   {87, command_code::kGuard},
                                    {88, command_code::kStop},     {89, command_code::kPatrol}};
    const Key* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [id](const Key& k) { return k.event == id; });
    CommandBar* bar = intf.GetCommandBar();
    // A known key counts as handled even without a bar, so the caller does not look further.
    if (key == std::end(kKeys) || !bar)
        return key != std::end(kKeys);
    GameThing* first = FirstSelected(intf);
    bool allowed = false;
    // Guard and patrol look at the first selected object alone, which must be a unit, and are
    // refused while a target is awaited.
    if (id == 87 || id == 89) {
        allowed = IsUnit(first) && !Waits(intf);
    } else if (id == 88) {
        // Stop has the same wait rule but accepts a first object of whatever kind.
        allowed = first && !Waits(intf);
    } else {
        // For the remaining commands one commandable unit or building anywhere in the selection is
        // enough, and an awaited target does not prevent them.
        allowed = std::any_of(intf.mSelection.begin(), intf.mSelection.end(), [&](int32_t unit) {
            const GameThing* object = gHost ? gHost->FindObject(unit) : nullptr;
            return object &&
                   (object->ObjectTypeBits & (type_bits::kCreature | type_bits::kBuilding)) &&
                   intf.IsCommandable(*object);
        });
    }
    // A refused key is still reported as handled.
    if (!allowed)
        return true;
    // Some commands get here while an earlier one still waits for its target, so that wait is
    // cancelled before the new command runs.
    bar->CancelPending();
    bar->ExecuteCommand(key->code);
    intf.RefreshPanel();
    return true;
}

// The events that act on the information window; nothing without an interface.
void InterfaceEvent(GameIntf& intf, int32_t id) {
    switch (id) {
    case 44:
    case 95:
    case 96:
    case 97:
    case 98: {
        const int32_t page = id == 44   ? GameIntf::kBigMapPage
                             : id == 95 ? GameIntf::kCreaturesPage
                             : id == 96 ? GameIntf::kStructuresPage
                             : id == 97 ? GameIntf::kLogPage
                                        : GameIntf::kObjectivesPage;
        intf.ShowInfoPage(page);
        intf.RefreshPanel();
        return;
    }
    case 79:
        // The step is in the direction of the key: 79 and 81 move along x, the pairs 80, 100 and
        // 82, 101 along y.
        intf.ScrollInfoView(-kScrollStep, 0);
        return;
    case 80:
    case 100:
        intf.ScrollInfoView(0, -kScrollStep);
        return;
    case 81:
        intf.ScrollInfoView(kScrollStep, 0);
        return;
    case 82:
    case 101:
        intf.ScrollInfoView(0, kScrollStep);
        return;
    case 4:
        intf.SelectAll();
        return;
    case 5:
        intf.SelectEngineers();
        return;
    case 6:
        intf.SelectWarriors();
        return;
    case 23:
        intf.ClearSelection();
        return;
    case 24:
    case 25:
        intf.SelectNext();
        return;
    case 26:
    case 27:
        intf.SelectPrev();
        return;
    case 45:
    case 47:
    case 48:
    case 49:
        // Events 45, 47, 48 and 49 give formations 0, 2, 3 and 4.
        intf.SetFormation(id - 45);
        return;
    case 83:
        // The host needs no test here, as DispatchKeyEvent has already returned without one.
        if (gHost->IsNetworkGame())
            intf.mShowPlayerList ^= 1;
        return;
    case 90:
        if (CommandBar* bar = intf.GetCommandBar();
            bar && !intf.GetPointTarget() && !intf.GetObjectTarget()) {
            bar->SetMode(CommandBar::kFormationMenu);
            intf.RefreshPanel();
        }
        return;
    case 86:
        OpenBuildMenu(intf);
        return;
    case 91:
        intf.PrevInfoPage();
        return;
    case 92:
        intf.NextInfoPage();
        return;
    case 93:
        intf.RespondToMapAlert();
        return;
    case 99: // the big map's sight circles
        if (InfoView* view = intf.GetInfoView(); view && view->GetCurrentPane() == 0)
            view->Toggle(false);
        return;
    default:
        break;
    }
    if (CommandKey(intf, id))
        return;
    // Three runs of nine events map to groups 1 to 9: 50 forms group 1 and 58 group 9, 59 to 67
    // select, and 68 to 76 select and look.
    if (id >= 50 && id <= 58)
        intf.FormGroup(id - 49);
    else if (id >= 59 && id <= 67)
        intf.SelectGroup(id - 58);
    else if (id >= 68 && id <= 76)
        intf.SelectGroupAndLook(id - 67); // Control and a digit: the group, and look at it
}

// The table is built on the first call and lives until the program ends, so the pointer given to
// SetInputCallbacks stays valid. The handlers look up gGameIntf when they run, so the interface
// may be created or removed after the table is installed.
const InputCallbackTable& GameScreenTable() {
    static const InputCallbackTable table = [] {
        InputCallbackTable t;
        t.slots[kInputMouseMove] = OnGameMouseMove;
        t.slots[kInputLeftPress] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnLButtonDown(x, y);
        };
        t.slots[kInputLeftRelease] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnLButtonUp(x, y);
        };
        t.slots[kInputRightPress] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnRButtonDown(x, y);
        };
        t.slots[kInputRightRelease] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnRButtonUp(x, y);
        };
        t.slots[kInputLeftDoubleClick] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnLButtonDblClk(x, y);
        };
        t.slots[kInputRightDoubleClick] = [](int32_t x, int32_t y) {
            if (gGameIntf)
                gGameIntf->OnRButtonDblClk(x, y);
        };
        // The middle button acts on release; its press has an empty handler.
        t.slots[kInputMiddlePress] = [](int32_t, int32_t) {};
        t.slots[kInputMiddleRelease] = [](int32_t, int32_t) {
            if (gGameIntf)
                gGameIntf->ClearSelection();
        };
        t.slots[kInputKeyPress] = OnGameKeyDown;
        t.slots[kInputKeyRelease] = OnGameKeyUp;
        return t;
    }();
    return table;
}

} // namespace

void SetGameScreenHost(GameIntfHost* host) {
    gHost = host;
}

void UseGameScreenInputCallbacks() {
    SetInputCallbacks(&GameScreenTable());
}

// Ids outside 1 to 102 are dropped. The camera is asked before the interface, and an event it
// takes goes no further. The interface comes last because the events above must work without one.
void DispatchKeyEvent(int32_t id) {
    if (!gHost || (gHost->IsPaused() && id != kQuit) || id < 1 || id > 102)
        return;
    switch (id) {
    case kStartChat:
        OpenLine(InputHandler::kTypingChat);
        return;
    case kEndLine:
        EndLine();
        return;
    case kStartConsole:
        // The console key closes an open console without running its line, unlike kEndLine. While
        // chat is being typed it has no effect here, since OpenLine acts only from playing.
        if (Mode() == InputHandler::kTypingConsole)
            SetMode(InputHandler::kPlaying); // the typed text stays
        else
            OpenLine(InputHandler::kTypingConsole);
        return;
    case 34:
    case 35:
        gHost->ChangeViewScale(id == 34 ? kViewScaleStep : -kViewScaleStep);
        return;
    case 36:
        gHost->IncreaseTimeScale();
        return;
    case 37:
        gHost->DecreaseTimeScale();
        return;
    case 43:
        gHost->SaveScreenshot("AutoSS.bmp");
        return;
    case 94:
        // The modulo leads from the last mode back to 0.
        SetStatusBoxMode((GetStatusBoxMode() + 1) % kStatusBoxModes);
        return;
    case 102:
        if (Spectre* camera = gHost->GetLocalSpectre())
            if (GameThing* hive = GetPlayerHive(GetLocalPlayer()))
                camera->LookAtObject(*hive);
        return;
    default:
        break;
    }
    if (Spectre* camera = gHost->GetLocalSpectre(); camera && CameraEvent(*camera, id))
        return;
    if (gGameIntf)
        InterfaceEvent(*gGameIntf, id);
}

// Two opposite movements share one stop, so letting go of either key ends the motion on that axis.
// Neither pause nor typing is tested: a key held when one of them begins must still stop the
// camera on release.
void ReleaseKeyEvent(int32_t id) {
    Spectre* camera = gHost ? gHost->GetLocalSpectre() : nullptr;
    if (!camera)
        return;
    switch (id) {
    case 9:
    case 10:
        camera->StopForward();
        break;
    case 11:
    case 12:
        camera->StopVertical();
        break;
    case 13:
    case 14:
        camera->StopPitch();
        break;
    case 16:
    case 17:
        camera->StopSwing();
        break;
    case 18:
    case 19:
        camera->StopStrafe();
        break;
    default:
        break;
    }
}

void OnGameKeyDown(int32_t keyCode, int32_t) {
    if (!gHost)
        return;
    // The lookup uses the full code with its modifier bits, so a key with Shift or Control can
    // have an event of its own.
    const uint8_t event = gHost->GetKeyEvent(keyCode);
    const uint32_t mode = Mode();
    if (mode == InputHandler::kPlaying) {
        // Escape does nothing on the press; OnGameKeyUp handles it on release.
        if (keyCode != kEscapeCode)
            DispatchKeyEvent(event);
        return;
    }
    // Typing: the line's own keys end it, every other key types.
    if (event == kEndLine || (mode == InputHandler::kTypingConsole && event == kStartConsole)) {
        // The console key ends typing in the console only. In the chat line it types its character
        // like other keys.
        DispatchKeyEvent(event);
        return;
    }
    // The low byte is the scan code, and the Shift bit is passed separately to choose the
    // character.
    if (ChatLine* line = Line())
        line->OnChar(InputHandler::ScanCodeToAscii(static_cast<uint8_t>(keyCode & 0xFF),
                                                   (keyCode & kKeyCodeShiftBit) != 0));
}

void OnGameKeyUp(int32_t keyCode, int32_t) {
    if (!gHost)
        return;
    if (keyCode != kEscapeCode) {
        // A modifier pressed or let go while the key was held changes what the key means; its
        // release stops whatever it may have started, or the camera would drift on.
        const int32_t key = keyCode & ~(kKeyCodeControlBit | kKeyCodeShiftBit);
        for (int32_t modifiers :
             {0, kKeyCodeControlBit, kKeyCodeShiftBit, kKeyCodeControlBit | kKeyCodeShiftBit})
            ReleaseKeyEvent(gHost->GetKeyEvent(key | modifiers));
    } else if (Mode() == InputHandler::kPlaying) {
        // The command bar's waits and pages close first, one Escape each, as its back button
        // does; only then does Escape leave the game view.
        CommandBar* bar = gGameIntf ? gGameIntf->GetCommandBar() : nullptr;
        // OnEscape is not called while paused, so Escape then leaves at once. Otherwise a true
        // result means the bar used the key and the view stays.
        if (!bar || gHost->IsPaused() || !bar->OnEscape())
            gHost->LeaveGameView();
    }
}

// Without a camera the interface is not told of the move either.
void OnGameMouseMove(int32_t x, int32_t y) {
    if (!gHost || gHost->IsPaused())
        return;
    Spectre* camera = gHost->GetLocalSpectre();
    if (!camera)
        return;
    InputHandler* input = Input();
    // Mouse look turns by the distance from the previous pointer position: from (320, 240) to
    // (326, 237) it passes 6 and -3.
    if (gGameIntf && gGameIntf->IsMouseLookActive() && input) {
        const int32_t dx = x - input->GetPreviousPointerX();
        const int32_t dy = y - input->GetPreviousPointerY();
        // Putting the cursor back in the centre keeps the screen edge from ending the turn. A move
        // of zero distance neither turns nor recentres.
        if (dx != 0 || dy != 0) {
            camera->MouseLook(dx, dy);
            input->CentreCursor();
        }
    }
    // The interface receives the position as reported, even if the cursor has just been centred.
    if (gGameIntf)
        gGameIntf->OnMouseMove(x, y);
}
