/*
 * Builds the two key-binding pages and translates between key codes, displayed names and page
 * selections. A page is described by parallel tables of event ids and string keys, which
 * GetBindingPage picks. BuildKeyBindingList walks them to write the rows, and the selection
 * functions use the same tables to lead a selection back to its event, so the page and the
 * arithmetic must stay in step. FormatKeyName relies on ScanCodeToAscii for the character behind a
 * key.
 */
#include "app/frontend/MenuListsKeys.h"

#include "app/StringTable.h"
#include "app/frontend/MenuMarkup.h"
#include "app/settings/KeyBindings.h"
#include "app/settings/Settings.h"
#include "ui/InputHandler.h"

#include <iterator>

namespace {

// Events of the rows of each binding page, in the order the page shows them.
constexpr int kCameraRows[] = {18, 19, 9,  10, 16, 17, 14, 13, 15, 12,
                               11, 44, 95, 96, 97, 98, 99, 1,  93};
// Entry n names the row whose event is kCameraRows[n]. Adding, removing or moving a row means the
// same change in both tables.
constexpr const char* kCameraRowKeys[] = {"CameraStrafeLeft",
                                          "CameraStrafeRight",
                                          "CameraForward",
                                          "CameraBackward",
                                          "CameraSwingLeft",
                                          "CameraSwingRight",
                                          "CameraPitchDown",
                                          "CameraPitchUp",
                                          "CameraLevel",
                                          "CameraDown",
                                          "CameraUp",
                                          "ToggleBigMap",
                                          "ToggleCreaturesPane",
                                          "ToggleStructuresPane",
                                          "ToggleMessageLogPane",
                                          "ToggleObjectivesPane",
                                          "ToggleViewRadii",
                                          "StartChatKeyEvt",
                                          "RespondToMiniMapAlert"};
constexpr int kOrderRows[] = {84, 85, 86, 87, 88, 89, 90, 29, 30, 31, 32, 33, 23};
constexpr const char* kOrderRowKeys[] = {
    "CollectAnimaKeyEvt", "AttackKeyEvt",    "BuildKeyEvt",   "GuardKeyEvt", "StopKeyEvt",
    "PatrolKeyEvt",       "FormationKeyEvt", "ScatterKeyEvt", "GroupKeyEvt", "GetRuneKeyEvt",
    "HealKeyEvt",         "FollowMeKeyEvt",  "ClearSelection"};
// These catch tables of different length, but not entries in a different order.
static_assert(std::size(kCameraRows) == std::size(kCameraRowKeys));
static_assert(std::size(kOrderRows) == std::size(kOrderRowKeys));

// The camera page starts with its two value items (mouse speed and camera mode).
constexpr int32_t kCameraPageValueItems = 2;

// One page's tables with their shared length; firstRowSelection is the selection of row 0.
struct BindingPage {
    const int* events;
    const char* const* textKeys;
    int32_t rowCount;
    int32_t firstRowSelection;
};

// Page 0 is the camera page; any other number gives the order page.
BindingPage GetBindingPage(int page) {
    if (page == 0)
        return {kCameraRows, kCameraRowKeys, static_cast<int32_t>(std::size(kCameraRows)),
                kCameraPageValueItems};
    return {kOrderRows, kOrderRowKeys, static_cast<int32_t>(std::size(kOrderRows)), 0};
}

} // namespace

int ScanCodeToAscii(uint8_t scanCode, bool shift) {
    // The menus' text fields also take the grave accent and the keypad's star; Home types
    // nothing there.
    constexpr uint8_t kGrave = 0x29, kKeypadStar = 0x37, kExtendedHome = 0xC7;
    switch (scanCode) {
    case kGrave:
        return shift ? '~' : '`';
    case kKeypadStar:
        return '*';
    case kExtendedHome:
        return kKeyCharUnknown;
    // The byte 255 becomes -1, kKeyCharBackspace, and 251 becomes -5, kKeyCharUp, while plain
    // ASCII keeps its value.
    default:
        // The special keys' bytes read as signed are the negative codes.
        return static_cast<int8_t>(InputHandler::ScanCodeToAscii(scanCode, shift));
    }
}

std::string FormatKeyName(int keyCode) {
    std::string name;
    // The modifiers are flags next to the scan code, which is the low byte. Both may be set, and
    // then Shift is named before Control.
    if (keyCode & kKeyCodeShift)
        name = name + " " + GetString("ShiftLabel") + "+";
    if (keyCode & kKeyCodeControl)
        name = name + " " + GetString("ControlLabel") + "+";
    const uint8_t scanCode = static_cast<uint8_t>(keyCode & 0xFF);
    // The shifted character is asked for whether or not the key code holds Shift, so a letter key
    // shows as a capital.
    int character = ScanCodeToAscii(scanCode, true);
    // The dollar sign starts markup; its key shows its other character.
    if (character == '$')
        character = ScanCodeToAscii(scanCode, false);
    switch (character) {
    case ' ':
        name += GetString("Space");
        break;
    case kKeyCharEnd:
        name += GetString("EndKey");
        break;
    case kKeyCharDown:
        name += GetString("DownKey");
        break;
    case kKeyCharUp:
        name += GetString("UpKey");
        break;
    case kKeyCharRight:
        name += GetString("RightKey");
        break;
    case kKeyCharLeft:
        name += GetString("LeftKey");
        break;
    case kKeyCharBackspace:
        name += GetString("BackSpaceKey");
        break;
    default:
        // kKeyCharUnknown has no case of its own and ends up here with any other negative code;
        // other characters stand for themselves.
        if (character < 0)
            name += GetString("UnknownKey");
        else
            name.push_back(static_cast<char>(character));
        break;
    }
    // The limit is the name's own length, so nothing is cut; the call just drops dollar signs and
    // control characters, also from the labels of the string table.
    return MakeMarkupSafe(name, name.size());
}

void BuildKeyBindingList(const Settings& settings, MarkupText& buffer, int page) {
    const BindingPage rows = GetBindingPage(page);
    buffer.Append(GetString(page == 0 ? "CustomizeControlLabel" : "CUCLabel"));
    for (int32_t row = 0; row < rows.rowCount; ++row) {
        const std::string keyName = FormatKeyName(settings.GetKeyForEvent(rows.events[row]));
        buffer.Append(GetString(rows.textKeys[row], keyName));
        // The key name is a second-column item without $N, so it takes a selection.
        // KeyBindingRowEvent counts one selection per row, so the row's label text must not add
        // another.
        buffer.Append("$B$F 0$2 ");
        buffer.Append(keyName);
        buffer.Append(" $E");
    }
    buffer.Append(GetString("SaveControlChanges"));
}

int KeyBindingRowEvent(int page, int32_t selection) {
    const BindingPage rows = GetBindingPage(page);
    // On page 0 selection 4 is row 2, event 9; selections 0 and 1 are the value items and give a
    // negative row. On page 1 selection 0 is row 0, event 84.
    const int32_t row = selection - rows.firstRowSelection;
    return row >= 0 && row < rows.rowCount ? rows.events[row] : 0;
}

int32_t KeyBindingSaveSelection(int page) {
    const BindingPage rows = GetBindingPage(page);
    // The save entry follows the last row: 2 + 19 = 21 on page 0, and 0 + 13 = 13 on page 1.
    return rows.firstRowSelection + rows.rowCount;
}

int32_t KeyBindingDefaultsSelection(int page) {
    // Relies on the defaults entry coming directly after save: 22 on page 0, 14 on page 1.
    return KeyBindingSaveSelection(page) + 1;
}
