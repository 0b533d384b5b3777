/*
 * Turns the words of a script's input event into a list of steps, each a closure that injects key,
 * text or mouse events through the platform. MakeInputSteps chooses by verb: key names are looked
 * up by ParseScriptKey, typed characters are mapped to keys by KeyOfCharacter, and mouse points
 * are read by ReadPoints. Nothing is injected while the list is built; the closures keep copies of
 * their values and act when they are run. The steps must run in order and to the end, because
 * clicks, drags and typed characters press their modifiers in one step and release them in a later
 * one.
 */
#include "app/ScriptedRunInput.h"

#include "platform/window/EventInjection.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// A scan code alone does not name a key: Enter and keypad Enter are both 0x1C, and only the
// extended flag tells them apart.
struct KeyCode {
    uint8_t scanCode;
    bool extended;
};

// The table is built by the lambda on the first call and shared from then on. Its names are all
// lower case, so a caller must lower a name before looking it up. Several names may lead to one
// key, as "esc" and "escape" do.
const std::map<std::string, KeyCode>& KeyNames() {
    static const std::map<std::string, KeyCode> names = [] {
        // f11 and f12 stand here because their codes, 0x57 and 0x58, do not follow on from f10's
        // 0x44, which the loop for f1 to f10 reaches.
        std::map<std::string, KeyCode> table = {
            {"escape", {0x01, false}},      {"esc", {0x01, false}},
            {"minus", {0x0C, false}},       {"equals", {0x0D, false}},
            {"backspace", {0x0E, false}},   {"tab", {0x0F, false}},
            {"leftbracket", {0x1A, false}}, {"rightbracket", {0x1B, false}},
            {"enter", {0x1C, false}},       {"return", {0x1C, false}},
            {"ctrl", {0x1D, false}},        {"lctrl", {0x1D, false}},
            {"semicolon", {0x27, false}},   {"apostrophe", {0x28, false}},
            {"grave", {0x29, false}},       {"shift", {0x2A, false}},
            {"lshift", {0x2A, false}},      {"backslash", {0x2B, false}},
            {"comma", {0x33, false}},       {"period", {0x34, false}},
            {"slash", {0x35, false}},       {"rshift", {0x36, false}},
            {"kpmultiply", {0x37, false}},  {"alt", {0x38, false}},
            {"lalt", {0x38, false}},        {"space", {0x39, false}},
            {"capslock", {0x3A, false}},    {"pause", {0x45, false}},
            {"scrolllock", {0x46, false}},  {"kpminus", {0x4A, false}},
            {"kpplus", {0x4E, false}},      {"kpperiod", {0x53, false}},
            {"f11", {0x57, false}},         {"f12", {0x58, false}},
            {"kpenter", {0x1C, true}},      {"rctrl", {0x1D, true}},
            {"kpdivide", {0x35, true}},     {"ralt", {0x38, true}},
            {"home", {0x47, true}},         {"up", {0x48, true}},
            {"pageup", {0x49, true}},       {"left", {0x4B, true}},
            {"right", {0x4D, true}},        {"end", {0x4F, true}},
            {"down", {0x50, true}},         {"pagedown", {0x51, true}},
            {"insert", {0x52, true}},       {"delete", {0x53, true}},
        };
        // The rows of the main block, in scan-code order.
        const auto row = [&table](const char* keys, uint8_t first) {
            // A key's code is the row's first code plus its place in the string, so the strings
            // must keep the keyboard's order without gaps: in the row from 0x10, "e" is at place 2
            // and gets 0x12.
            for (uint8_t i = 0; keys[i]; ++i)
                table[std::string(1, keys[i])] = {uint8_t(first + i), false};
        };
        // The zero comes last, as on the keyboard: "1" gets 0x02 and "0" gets 0x0B.
        row("1234567890", 0x02);
        row("qwertyuiop", 0x10);
        row("asdfghjkl", 0x1E);
        row("zxcvbnm", 0x2C);
        // Appended, not "f" + a temporary: GCC's optimiser warns of an overlap there.
        for (uint8_t i = 0; i < 10; ++i)
            table[std::string("f").append(std::to_string(i + 1))] = {uint8_t(0x3B + i), false};
        // Indexed by digit, since the keypad's codes do not run in digit order: kp0 is 0x52 and
        // kp7 is 0x47. The navigation keys use the same codes with the extended flag set, so kp7
        // and home differ only in that flag.
        const uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (uint8_t i = 0; i < 10; ++i)
            table[std::string("kp").append(std::to_string(i))] = {keypad[i], false};
        return table;
    }();
    return names;
}

const std::map<std::string, uint16_t> kModifiers = {{"ctrl", platform::kInjectControl},
                                                    {"shift", platform::kInjectShift},
                                                    {"alt", platform::kInjectAlt}};

// The modifier keys as a player presses them: Control, then Shift, then Alt.
const std::pair<uint16_t, uint8_t> kModifierKeys[] = {
    {platform::kInjectControl, 0x1D}, {platform::kInjectShift, 0x2A}, {platform::kInjectAlt, 0x38}};

// The modifier bit of a Control, Shift or Alt key on the left; 0 for any other key.
uint16_t ModifierOf(const ScriptKey& key) {
    // The extended test keeps the right-hand Control and Alt out, as they share their codes with
    // the left ones; the right Shift has a code of its own, 0x36, and matches nothing.
    for (const auto& [bit, scanCode] : kModifierKeys)
        if (key.scanCode == scanCode && !key.extended)
            return bit;
    return 0;
}

// The key that types a character on a US keyboard, with Shift for the shifted ones.
bool KeyOfCharacter(char c, ScriptKey& key) {
    // The two strings and the name list run in parallel, so a change to one must be made at the
    // same place in the others. For '%', place 5 in the shifted string, the name at place 5 is
    // "5", and the key is 5 with Shift.
    static const std::string kPlain = "`1234567890-=[]\\;',./", kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    static const char* const kPlainNames[] = {
        "grave",     "1",         "2",          "3",           "4",
        "5",         "6",         "7",          "8",           "9",
        "0",         "minus",     "equals",     "leftbracket", "rightbracket",
        "backslash", "semicolon", "apostrophe", "comma",       "period",
        "slash"};
    // The character functions are undefined for negative values, which a plain char can hold,
    // hence the unsigned cast.
    const auto letter = static_cast<unsigned char>(c);
    std::string name;
    uint16_t shift = 0;
    if (std::isalpha(letter)) {
        name = std::string(1, char(std::tolower(letter)));
        // Upper and lower case share one key: 'A' becomes "a" with Shift, 'a' becomes "a" without.
        shift = std::isupper(letter) ? platform::kInjectShift : 0;
    } else if (c == ' ') {
        name = "space";
    } else if (const size_t plain = kPlain.find(c); plain != std::string::npos) {
        name = kPlainNames[plain];
    } else if (const size_t shifted = kShifted.find(c); shifted != std::string::npos) {
        name = kPlainNames[shifted];
        shift = platform::kInjectShift;
    } else {
        // A character such as a tab ends here, and MakeInputSteps then sends it as text without a
        // key.
        return false;
    }
    const auto found = KeyNames().find(name);
    if (found == KeyNames().end())
        return false;
    // The extended flag can be fixed at false because none of the names chosen above belongs to an
    // extended key.
    key = {found->second.scanCode, false, shift};
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The modifier keys go down one by one, each press carrying those down so far.
void PressModifiers(uint16_t modifiers) {
    uint16_t held = 0;
    // The mask grows inside the argument, so a press already counts its own key: for Control and
    // Shift, Control goes down with its own bit and Shift with both.
    for (const auto& [bit, scanCode] : kModifierKeys)
        if (modifiers & bit)
            platform::InjectKey(scanCode, false, true, held |= bit);
}

void ReleaseModifiers(uint16_t modifiers) {
    // Keys come up in the same order as they went down, each without its own bit: for Control and
    // Shift, Control's release still carries Shift, and Shift's carries nothing.
    uint16_t held = modifiers;
    for (const auto& [bit, scanCode] : kModifierKeys)
        if (modifiers & bit)
            platform::InjectKey(scanCode, false, false, held &= uint16_t(~bit));
}

bool ToInt(const std::string& word, int& value) {
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number, so "12px" and an empty word are refused. The range also
    // turns away the clamped value strtol gives on overflow, and keeps the multiplication in
    // AddDrag well inside an int. On failure the caller's value is left as it was.
    if (word.empty() || !end || *end != '\0' || number < -100000 || number > 100000)
        return false;
    value = int(number);
    return true;
}

// x and y from words[first], words[first + 1]; then an optional modifier word ("ctrl",
// "shift+ctrl", ...) held through the whole gesture.
bool ReadPoints(const std::vector<std::string>& words, size_t points, std::vector<int>& values,
                uint16_t& modifiers) {
    // Two numbers make a point, so one point takes 2 or 3 words and two points take 4 or 5, the
    // odd one being the modifier word.
    if (words.size() != 2 * points && words.size() != 2 * points + 1)
        return false;
    values.assign(2 * points, 0);
    for (size_t i = 0; i < 2 * points; ++i)
        if (!ToInt(words[i], values[i]))
            return false;
    modifiers = 0;
    if (words.size() == 2 * points)
        return true;
    ScriptKey key;
    // A modifier word is a key name of modifiers only: "ctrl+shift" reads as shift with ctrl.
    if (!ParseScriptKey(words.back(), key) || ModifierOf(key) == 0)
        return false;
    // ParseScriptKey treats the last name as the key and the earlier ones as its modifiers, so
    // both parts are joined: "ctrl+shift" gives Control from the modifiers and Shift from the key.
    modifiers = key.modifiers | ModifierOf(key);
    return true;
}

constexpr uint8_t kLeft = 1, kRight = 3;
// A press held this long over the view becomes a box (left) or a drag (right).
constexpr uint32_t kDragHoldMs = 600;
constexpr int kDragMoves = 6;

// Three steps: modifiers and pointer first, then the click, then the release of the modifiers. The
// pointer is thus at the point, and the modifiers are down, a frame before the button is pressed.
void AddClick(std::vector<InputStep>& steps, uint8_t button, int x, int y, uint16_t modifiers,
              uint8_t clicks) {
    steps.push_back({0, [=] {
                         PressModifiers(modifiers);
                         platform::InjectMouseMove(x, y);
                     }});
    // A click's press and release go in one frame, as a desktop queues a quick click that falls
    // within a slow frame: a frame apart, a frame longer than a held press makes it a box.
    steps.push_back({0, [=] {
                         // The click number rises with each press: a double click sends press 1,
                         // release 1, press 2, release 2.
                         for (uint8_t click = 1; click <= clicks; ++click) {
                             platform::InjectMouseButton(button, true, x, y, click);
                             platform::InjectMouseButton(button, false, x, y, click);
                         }
                     }});
    steps.push_back({0, [=] { ReleaseModifiers(modifiers); }});
}

// Ten steps in all: one places the pointer, one presses, six move, one releases the button and one
// the modifiers. Capturing by value copies the whole point list, which matters because the
// caller's vector is gone by the time the steps run.
void AddDrag(std::vector<InputStep>& steps, uint8_t button, const std::vector<int>& p,
             uint16_t modifiers) {
    steps.push_back({0, [=] {
                         PressModifiers(modifiers);
                         platform::InjectMouseMove(p[0], p[1]);
                     }});
    steps.push_back({0, [=] { platform::InjectMouseButton(button, true, p[0], p[1]); }});
    for (int i = 1; i <= kDragMoves; ++i) {
        // Multiplying before dividing keeps the truncation small and makes the last move land
        // exactly on the end point: from 100 to 200 the moves go to 116, 133, 150, 166, 183 and
        // 200.
        const int x = p[0] + (p[2] - p[0]) * i / kDragMoves;
        const int y = p[1] + (p[3] - p[1]) * i / kDragMoves;
        // Only the first move waits, so the button is held still at the start for 600 ms; the
        // other moves follow a frame apart.
        steps.push_back({i == 1 ? kDragHoldMs : 0, [=] { platform::InjectMouseMove(x, y); }});
    }
    steps.push_back({0, [=] { platform::InjectMouseButton(button, false, p[2], p[3]); }});
    steps.push_back({0, [=] { ReleaseModifiers(modifiers); }});
}

} // namespace

bool ParseScriptKey(const std::string& name, ScriptKey& key) {
    key = {};
    std::string rest = Lower(name);
    // A plus sign splits the name only when something follows it, so "ctrl+" stays whole and fails
    // as an unknown key. "shift+ctrl+f1" sheds Shift, then Control, and leaves "f1". Only the
    // three names in kModifiers may stand before a plus: "lctrl+a" is refused although "lctrl" is
    // itself a key.
    for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
        const auto modifier = kModifiers.find(rest.substr(0, plus));
        if (modifier == kModifiers.end())
            return false;
        key.modifiers |= modifier->second;
        rest = rest.substr(plus + 1);
    }
    const auto found = KeyNames().find(rest);
    if (found == KeyNames().end())
        return false;
    key.scanCode = found->second.scanCode;
    key.extended = found->second.extended;
    return true;
}

bool MakeInputSteps(const std::string& verb, const std::vector<std::string>& words,
                    const std::string& rest, std::vector<InputStep>& steps) {
    // Cleared first, and filled only on paths that return true, so a false result leaves the list
    // empty.
    steps.clear();
    ScriptKey key;
    const bool oneKey = words.size() == 1 && ParseScriptKey(words[0], key);
    if (verb == "key" || verb == "press" || verb == "release") {
        if (!oneKey)
            return false;
        // A modifier key reports itself held while it is down, as the desktop does.
        const uint16_t own = ModifierOf(key);
        // "key" passes both this test and the one below, so its press and release are separate
        // steps and fall in different frames. "press shift+a" adds only this step, which leaves
        // Shift down as well until a matching release.
        if (verb != "release")
            steps.push_back({0, [key, own] {
                                 PressModifiers(key.modifiers);
                                 platform::InjectKey(key.scanCode, key.extended, true,
                                                     key.modifiers | own);
                             }});
        // The key comes up while its modifiers are still down, then they follow. A modifier key's
        // own bit is left out here because that key is no longer held.
        if (verb != "press")
            steps.push_back({0, [key] {
                                 platform::InjectKey(key.scanCode, key.extended, false,
                                                     key.modifiers);
                                 ReleaseModifiers(key.modifiers);
                             }});
        return true;
    }
    if (verb == "type") {
        if (rest.empty())
            return false;
        // Each character as the desktop sends it: its key's press with the text it typed,
        // then the release. A character no key makes goes as text alone, whole.
        for (size_t at = 0; at < rest.size();) {
            size_t length = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are kept with the
            // byte that began it: a two-byte letter makes one piece of length 2.
            while (at + length < rest.size() && (rest[at + length] & 0xC0) == 0x80)
                ++length;
            const std::string piece = rest.substr(at, length);
            at += length;
            ScriptKey typed;
            if (length > 1 || !KeyOfCharacter(piece[0], typed)) {
                steps.push_back({0, [piece] { platform::InjectText(piece.c_str()); }});
                continue;
            }
            // The text is the piece as written, not the key's name, so 'A' presses Shift and the
            // "a" key and then sends "A".
            steps.push_back({0, [typed, piece] {
                                 PressModifiers(typed.modifiers);
                                 platform::InjectKey(typed.scanCode, false, true, typed.modifiers);
                                 platform::InjectText(piece.c_str());
                             }});
            steps.push_back({0, [typed] {
                                 platform::InjectKey(typed.scanCode, false, false, typed.modifiers);
                                 ReleaseModifiers(typed.modifiers);
                             }});
        }
        return true;
    }
    std::vector<int> p;
    uint16_t modifiers = 0;
    // A modifier word is readable here but not accepted: "move 10 20 ctrl" falls through to the
    // false at the end.
    if (verb == "move" && ReadPoints(words, 1, p, modifiers) && modifiers == 0) {
        steps.push_back({0, [=] { platform::InjectMouseMove(p[0], p[1]); }});
        return true;
    }
    if ((verb == "click" || verb == "rclick" || verb == "dclick") &&
        ReadPoints(words, 1, p, modifiers)) {
        AddClick(steps, verb == "rclick" ? kRight : kLeft, p[0], p[1], modifiers,
                 verb == "dclick" ? 2 : 1);
        return true;
    }
    if ((verb == "drag" || verb == "rdrag") && ReadPoints(words, 2, p, modifiers)) {
        AddDrag(steps, verb == "rdrag" ? kRight : kLeft, p, modifiers);
        return true;
    }
    // An unknown verb and a mouse verb with unreadable words both end here, so the result does not
    // tell the caller which it was.
    return false;
}
