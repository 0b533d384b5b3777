#include "app/frontend/MenuListsKeys.h"

#include "app/StringTable.h"
#include "app/frontend/MenuMarkup.h"
#include "app/settings/KeyBindings.h"
#include "app/settings/Settings.h"

#include <iterator>

namespace {

struct KeyCharacters {
    uint8_t scanCode;
    char plain, shifted;
};

// The keys that type characters: the main block of the keyboard and the keypad's star.
constexpr KeyCharacters kKeyCharacters[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x37, '*', '*'}, {0x39, ' ', ' '},
};

constexpr uint8_t kBackspaceScanCode = 0x0E;
constexpr uint8_t kExtendedUp = 0xC8, kExtendedLeft = 0xCB, kExtendedRight = 0xCD,
                  kExtendedEnd = 0xCF, kExtendedDown = 0xD0;

// Events of the rows of each binding page, in the order the page shows them.
constexpr int kCameraRows[] = {18, 19, 9,  10, 16, 17, 14, 13, 15, 12,
                               11, 44, 95, 96, 97, 98, 99, 1,  93};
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
static_assert(std::size(kCameraRows) == std::size(kCameraRowKeys));
static_assert(std::size(kOrderRows) == std::size(kOrderRowKeys));

// The camera page starts with its two value items (mouse speed and camera mode).
constexpr int32_t kCameraPageValueItems = 2;

struct BindingPage {
    const int* events;
    const char* const* textKeys;
    int32_t rowCount;
    int32_t firstRowSelection;
};

BindingPage GetBindingPage(int page) {
    if (page == 0)
        return {kCameraRows, kCameraRowKeys, static_cast<int32_t>(std::size(kCameraRows)),
                kCameraPageValueItems};
    return {kOrderRows, kOrderRowKeys, static_cast<int32_t>(std::size(kOrderRows)), 0};
}

} // namespace

int ScanCodeToAscii(uint8_t scanCode, bool shift) {
    switch (scanCode) {
    case kBackspaceScanCode:
        return kKeyCharBackspace;
    case kExtendedUp:
        return kKeyCharUp;
    case kExtendedDown:
        return kKeyCharDown;
    case kExtendedLeft:
        return kKeyCharLeft;
    case kExtendedRight:
        return kKeyCharRight;
    case kExtendedEnd:
        return kKeyCharEnd;
    default:
        break;
    }
    for (const KeyCharacters& key : kKeyCharacters)
        if (key.scanCode == scanCode)
            return shift ? key.shifted : key.plain;
    return kKeyCharUnknown;
}

std::string FormatKeyName(int keyCode) {
    std::string name;
    if (keyCode & kKeyCodeShift)
        name = name + " " + GetString("ShiftLabel") + "+";
    if (keyCode & kKeyCodeControl)
        name = name + " " + GetString("ControlLabel") + "+";
    const uint8_t scanCode = static_cast<uint8_t>(keyCode & 0xFF);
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
        if (character < 0)
            name += GetString("UnknownKey");
        else
            name.push_back(static_cast<char>(character));
        break;
    }
    return MakeMarkupSafe(name, name.size());
}

void BuildKeyBindingList(const Settings& settings, MarkupText& buffer, int page) {
    const BindingPage rows = GetBindingPage(page);
    buffer.Append(GetString(page == 0 ? "CustomizeControlLabel" : "CUCLabel"));
    for (int32_t row = 0; row < rows.rowCount; ++row) {
        const std::string keyName = FormatKeyName(settings.GetKeyForEvent(rows.events[row]));
        buffer.Append(GetString(rows.textKeys[row], keyName));
        buffer.Append("$B$F 0$2 ");
        buffer.Append(keyName);
        buffer.Append(" $E");
    }
    buffer.Append(GetString("SaveControlChanges"));
}

int KeyBindingRowEvent(int page, int32_t selection) {
    const BindingPage rows = GetBindingPage(page);
    const int32_t row = selection - rows.firstRowSelection;
    return row >= 0 && row < rows.rowCount ? rows.events[row] : 0;
}

int32_t KeyBindingSaveSelection(int page) {
    const BindingPage rows = GetBindingPage(page);
    return rows.firstRowSelection + rows.rowCount;
}

int32_t KeyBindingDefaultsSelection(int page) {
    return KeyBindingSaveSelection(page) + 1;
}
