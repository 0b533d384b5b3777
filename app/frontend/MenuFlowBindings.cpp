/*
 * Edits one page of key bindings at a time on a private copy of the settings kept in gBinding.
 * EnterKeyBindingScreen makes the copy, builds the list and installs the input callbacks. After
 * that OnBindingKey either passes the key to AssignKey, when a row is waiting for one, or moves
 * the selection, changes values and acts on Enter. Saving writes the copy over the live settings
 * and Escape drops it; both leave no copy, so later keys are ignored until the screen is entered
 * again.
 */
#include "app/frontend/MenuFlowBindings.h"

#include "app/Application.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuListsKeys.h"
#include "app/frontend/MenuMarkup.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/Settings.h"
#include "sound/SoundEffects.h"

#include <memory>

namespace {

// The camera page's value items: mouse speed 1..10 and the camera mode.
constexpr int32_t kMouseSpeedItem = 2;
constexpr int32_t kCameraModeItem = 4;
constexpr int32_t kCameraModes = 3;

struct BindingScreen {
    std::unique_ptr<Settings> working; // the changes until "save"
    bool capturing = false;
    int page = 0;
    int32_t row = 0; // the selection whose key is being captured
};

BindingScreen gBinding;

void ShowValue(MenuPage& page, int32_t item, int32_t valueIndex) {
    if (MenuItem* entry = page.GetItem(item)) {
        entry->valueIndex = valueIndex;
        page.ApplyValue(item);
    }
}

// A missing item reads as index 0, the first value.
int32_t ValueOf(const MenuPage& page, int32_t item) {
    const MenuItem* entry = page.GetItem(item);
    return entry ? entry->valueIndex : 0;
}

// Does nothing on page 1, so callers need not ask which page is shown.
void ShowCameraValues(MenuPage& page, int32_t mouseSpeedIndex, int32_t cameraMode) {
    if (gBinding.page != 0)
        return;
    ShowValue(page, kCameraModeItem, cameraMode % kCameraModes);
    ShowValue(page, kMouseSpeedItem, mouseSpeedIndex);
}

// Rebuilds the page from the working copy; the camera values stay as the player set them.
void RebuildPage(MenuPage& page) {
    // Read before Build: the working copy receives the camera values only on save, so a list made
    // from it alone would lose what the player has set since.
    const int32_t mouseSpeed = ValueOf(page, kMouseSpeedItem);
    const int32_t cameraMode = ValueOf(page, kCameraModeItem);
    MarkupText markup;
    BuildKeyBindingList(*gBinding.working, markup, gBinding.page);
    page.Build(markup.c_str());
    ShowCameraValues(page, mouseSpeed, cameraMode);
}

void Back() {
    if (gApplication.mScreens)
        gApplication.mScreens->Back();
}

void SaveWorkingCopy(MenuPage& page) {
    Settings& live = *gApplication.mSettings;
    if (gBinding.page == 0) {
        gBinding.working->CameraMode = ValueOf(page, kCameraModeItem) % kCameraModes;
        // Indices 0..9 stand for speeds 1..10: index 4 is saved as 5, and EnterKeyBindingScreen
        // subtracts the 1 again.
        gBinding.working->MouseSpeed = ValueOf(page, kMouseSpeedItem) + 1;
    }
    // Replaces the whole settings object, so the camera values must already be in the working
    // copy.
    live = *gBinding.working;
    live.SaveSettings();
    gBinding.working.reset();
    Back();
}

void OnBindingEnter(MenuPage& page) {
    PlayMenuSound(gSoundMenuChange);
    const int32_t selection = page.GetSelection();
    if (selection == KeyBindingSaveSelection(gBinding.page)) {
        SaveWorkingCopy(page);
    } else if (selection == KeyBindingDefaultsSelection(gBinding.page)) {
        // Only the working copy changes; the file is written when the player saves.
        gBinding.working->SetDefaultKeyBindings();
        RebuildPage(page);
        page.SetSelection(KeyBindingSaveSelection(gBinding.page));
    } else if (KeyBindingRowEvent(gBinding.page, selection) != 0) {
        // A second Enter on the row ends the wait and leaves its binding as it was.
        gBinding.capturing = !gBinding.capturing;
        gBinding.row = selection;
    }
}

} // namespace

void EnterKeyBindingScreen(int page) {
    MenuPage* menu = GetMenuPage();
    const Settings* live = gApplication.mSettings;
    if (!menu || !live)
        return;
    gBinding.page = page == 0 ? 0 : 1;
    gBinding.working = std::make_unique<Settings>(*live);
    gBinding.capturing = false;
    MarkupText markup;
    BuildKeyBindingList(*live, markup, gBinding.page);
    menu->Build(markup.c_str());
    UseBindingInputCallbacks(gBinding.page);
    ShowCameraValues(*menu, live->MouseSpeed - 1, live->CameraMode);
}

void OnBindingKey(int32_t keyCode) {
    MenuPage* page = GetMenuPage();
    if (!page || !gBinding.working)
        return;
    // Escape and Enter keep their meaning during capture and so cannot be bound here; the arrow
    // keys can.
    if (gBinding.capturing && keyCode != kKeyEscape && keyCode != kKeyEnter) {
        AssignKey(*gBinding.working, gBinding.page, keyCode, gBinding.row);
        // Capture ends even if AssignKey refuses the key code.
        gBinding.capturing = false;
        RebuildPage(*page);
        page->SetSelection(gBinding.row);
        // The key was taken for the binding; it does not also move the selection.
        return;
    }
    switch (keyCode) {
    case kKeyEscape:
        PlayMenuSound(gSoundBackButton);
        gBinding.working.reset();
        Back();
        break;
    case kKeyEnter:
        OnBindingEnter(*page);
        break;
    case kKeyUp:
        PlayMenuSound(gSoundClick);
        page->SelectPrevious();
        break;
    case kKeyDown:
        PlayMenuSound(gSoundClick);
        page->SelectNext();
        break;
    case kKeyLeft:
        page->ValueBack();
        break;
    case kKeyRight:
        page->ValueForward();
        break;
    default:
        break;
    }
}

// KeyMap is indexed by key code and holds the event, 0 for none. If event 5 is on key 30 and the
// player presses 44, KeyMap[30] becomes 0 and KeyMap[44] becomes 5. Clearing comes first, so
// pressing the key the event already has leaves it bound.
void AssignKey(Settings& settings, int page, int32_t keyCode, int32_t selection) {
    const int event = KeyBindingRowEvent(page, selection);
    if (event == 0 || keyCode <= 0 || keyCode >= kKeyCodeCount)
        return;
    const int oldKey = settings.GetKeyForEvent(event);
    if (oldKey != 0)
        settings.KeyMap[oldKey] = 0;
    settings.KeyMap[keyCode] = static_cast<uint8_t>(event);
}

bool IsCapturingKey() {
    return gBinding.capturing;
}
