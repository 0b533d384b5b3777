/*
 * Turns scripted events into injected keys, mouse clicks, unit orders or alliance changes, and
 * writes digest lines about the state of a network game. RunNetworkEvent matches the verb and the
 * number of words, then hands the words to one helper. The helpers work on the shared gApplication
 * state and return nothing: what they cannot carry out goes to the debugger log and is skipped. A
 * true result therefore means that the event was recognised, not that it had an effect.
 */
#include "app/ScriptedRunNetwork.h"

#include "app/Application.h"
#include "app/frontend/EndGameScreen.h"
#include "app/frontend/EndGameScreenLive.h"
#include "app/frontend/MenuPage.h"
#include "foundation/Debugger.h"
#include "platform/window/EventInjection.h"
#include "server/Order.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "ui/GameIntf.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <cstdlib>
#include <map>
#include <ostream>

namespace {

// The chat key has the same scan code as 't' in the table below.
constexpr uint8_t kChatKey = 0x14, kEnterKey = 0x1C, kControlKey = 0x1D;
constexpr int32_t kMoveOrder = 9;

// Set-1 scan codes of the keys a chat line is typed with.
const std::map<char, uint8_t>& ScanCodes() {
    // Built on the first call and shared afterwards, so an iterator from one call can be compared
    // with end() from another.
    static const std::map<char, uint8_t> codes = {
        {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
        {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13},
        {'t', 0x14}, {'y', 0x15}, {'u', 0x16}, {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'a', 0x1E},
        {'s', 0x1F}, {'d', 0x20}, {'f', 0x21}, {'g', 0x22}, {'h', 0x23}, {'j', 0x24}, {'k', 0x25},
        {'l', 0x26}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31},
        {'m', 0x32}, {' ', 0x39}};
    return codes;
}

// One full keystroke: the key goes down and comes up again with the same modifiers.
void Press(uint8_t code, uint16_t modifiers = 0) {
    platform::InjectKey(code, false, true, modifiers);
    platform::InjectKey(code, false, false, modifiers);
}

void LogSkipped(const std::string& what) {
    gDebugger << "Scripted run: " << what << "; skipped\n" << std::flush;
    gDebugger.Flush();
}

// Joins the words with single spaces, so "good" and "game" are typed as "good game" between the
// chat key and Enter.
void TypeChat(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    // Focus is injected ahead of the first key, and only if the application is not active yet.
    if (!gApplication.mActive)
        platform::InjectFocus(true);
    Press(kChatKey);
    // A character without a scan code is logged and left out while the rest is still typed: "Hi"
    // sends just "i", as the table has no capitals.
    for (char c : text)
        if (const auto code = ScanCodes().find(c); code != ScanCodes().end())
            Press(code->second);
        else
            LogSkipped(std::string("cannot type '") + c + "'");
    Press(kEnterKey);
}

void PressChord(const std::string& letter) {
    // A word that is not exactly one character long is treated like a character without a key.
    const auto code = letter.size() == 1 ? ScanCodes().find(letter[0]) : ScanCodes().end();
    if (code == ScanCodes().end())
        return LogSkipped("no key " + letter);
    if (!gApplication.mActive)
        platform::InjectFocus(true);
    // Control goes down before the letter and comes up after it. Both halves of the letter's
    // keystroke carry the modifier, while the release of Control does not.
    platform::InjectKey(kControlKey, false, true, platform::kInjectControl);
    Press(code->second, platform::kInjectControl);
    platform::InjectKey(kControlKey, false, false);
}

// The local player sends the unit that far from where this machine sees it.
void OrderWalk(int32_t id, float dx, float dy) {
    // Without an object database the unit counts as not found.
    const GameThing* unit = gApplication.mObjects ? gApplication.mObjects->Find(id) : nullptr;
    if (!unit)
        return LogSkipped("no unit " + std::to_string(id) + " to order here");
    const uint32_t ids[1] = {uint32_t(id)};
    Order order;
    order.mKind = kMoveOrder;
    // The offset is added to the unit's position and leaves the height alone: from (100, 200), an
    // offset of 10 and -5 gives (110, 195).
    order.mPoint = unit->s.mPosition + Vector3(dx, dy, 0.0f);
    SetUnitOrder(GetLocalPlayer(), ids, 1, &order);
}

// Text that does not start with a number gives 0, and anything after the digits is ignored, so
// "12ab" gives 12.
int32_t ToInt(const std::string& word) {
    return int32_t(std::strtol(word.c_str(), nullptr, 10));
}

} // namespace

// The words do not include the verb. A known verb with the wrong number of words also returns
// false: "walk 7 10" lacks its dy.
bool RunNetworkEvent(const std::string& verb, const std::vector<std::string>& words) {
    if (verb == "chat" && !words.empty())
        TypeChat(words);
    else if (verb == "chord" && words.size() == 2 && words[0] == "ctrl")
        PressChord(words[1]);
    else if (verb == "walk" && words.size() == 3)
        OrderWalk(ToInt(words[0]), std::strtof(words[1].c_str(), nullptr),
                  std::strtof(words[2].c_str(), nullptr));
    else if (verb == "click" && words.size() >= 2 && words[0] == "item") {
        // Starts at index 1 because words[0] is "item".
        std::string text;
        for (size_t i = 1; i < words.size(); ++i)
            text += (i > 1 ? " " : "") + words[i];
        if (!ClickMenuItemWithText(text.c_str(), true))
            LogSkipped("no item \"" + text + "\" on the page");
    } else if (verb == "alliance" && words.size() == 3)
        SetAlliance(ToInt(words[0]), ToInt(words[1]), uint32_t(ToInt(words[2])));
    else
        return false;
    return true;
}

// Takes the first item that matches and stops there, so later items with the same text are not
// pressed. Without a page the loop does not run and the result is false.
bool ClickMenuItemWithText(const char* text, bool activate) {
    const MenuPage* page = gApplication.mMenuPage;
    for (int32_t i = 0; page && i < page->GetItemCount(); ++i) {
        const MenuItem& item = *page->GetItem(i);
        if (item.text != text)
            continue;
        // Aims 4 to the right of where the item is drawn and half a font height down: y 100 with
        // font height 20 gives 110.
        const int x = page->GetDrawnX(item) + 4, y = item.y + item.fontHeight / 2;
        platform::InjectMouseMove(x, y);
        // Each press and release carries its number in the series, so activating sends a pair
        // numbered 1 and then a pair numbered 2.
        for (uint8_t clicks = 1; clicks <= (activate ? 2 : 1); ++clicks) {
            platform::InjectMouseButton(1, true, x, y, clicks);
            platform::InjectMouseButton(1, false, x, y, clicks);
        }
        return true;
    }
    return false;
}

// Each part copes with missing state by itself: no game interface gives "selected 0", no object
// list gives "creaturelist 0", and no results screen gives no results lines. Players count from 0,
// armies from 1.
void DescribeNetworkGame(std::ostream& text) {
    for (int32_t player = 0; player < kPlayerCount; ++player)
        if (const char* name = GetPlayerName(player); name && *name && IsPlayerPresent(player))
            text << "name " << player << ' ' << name << '\n';
    const GameIntf* intf = gApplication.mGameIntf;
    text << "selected " << (intf ? intf->mSelection.size() : 0) << '\n';
    int32_t creatures = 0;
    if (const std::list<GameThing*>* objects = GetPlayerObjects(GetLocalPlayer()))
        for (const GameThing* object : *objects)
            creatures += object && (object->ObjectTypeBits & type_bits::kCreature) ? 1 : 0;
    text << "creaturelist " << creatures << '\n';
    if (const EndGameScreen* results = GetEndGameScreen(); results && !results->IsCampaignLayout())
        for (int32_t army = 1; army <= kEndGameArmyCount; ++army)
            if (const EndGameArmy& row = results->GetArmy(army); row.present)
                text << "results " << army << ' ' << row.name << ' '
                     << results->GetScores(army).total << '\n';
}
