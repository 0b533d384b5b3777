/*
 * Turns files, save slots, network games and lobby players into menu markup. The scenario and slot
 * builders append to a buffer that the caller owns, while the network and lobby builders put
 * together a whole page and call MenuPage::Build themselves. Names pass through MakeMarkupSafe on
 * the way, so they cannot start a code of their own. The network list also keeps a countdown
 * between calls, which ResetNetGameListCountdown cuts short.
 */
#include "app/frontend/MenuLists.h"

#include "app/StringTable.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuMarkup.h"
#include "app/frontend/MenuPage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr size_t kScenarioNameLength = 64;
constexpr size_t kExtensionLength = 4;
constexpr int32_t kSaveSlots = 10;
constexpr int kNetGameListInterval = 10;
// A game has at most eight players; more slots would crowd start and cancel off the page.
constexpr int32_t kMaxLobbyPlayers = 8;
int gNetGameListCountdown = 1;

// Compares an upper-case copy, so case and position do not matter: "my_vorlanx2.kav" counts as the
// default map too.
bool IsDefaultMap(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("VORLANX") != std::string::npos;
}

// A scenario name as one $V word: no extension, underscores and blanks shown as blanks.
std::string ScenarioValue(const std::string& fileName) {
    // "Two_Rivers.kav" loses its last four characters and becomes "Two*Rivers". The star keeps the
    // name a single word, as $V reads just one; MenuPage::Build turns it back into a blank.
    std::string value = fileName.substr(0, kScenarioNameLength);
    value.resize(value.size() > kExtensionLength ? value.size() - kExtensionLength : 0);
    std::replace(value.begin(), value.end(), '_', '*');
    std::replace(value.begin(), value.end(), ' ', '*');
    return MakeMarkupSafe(value, value.size());
}

std::string FormatSlotDate(uint32_t saveTime) {
    const std::time_t time = static_cast<std::time_t>(saveTime);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return {};
    // The year in two digits: years since 1900 would read "126", and four digits run the
    // entry past the screen's edge in the large menu font.
    char text[64];
    std::snprintf(text, sizeof text, "%2d:%02d    %d/%d/%02d", local.tm_hour, local.tm_min,
                  local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    return text;
}

} // namespace

void BuildScenarioList(const char* pattern, MarkupText& buffer) {
    buffer.Append("$B$2");
    const size_t used = buffer.size();
    // Ten characters are held back for the closing "$E". An entry has at most 5 characters of
    // codes and 60 of name, so a budget above 64 is enough for one more whole entry, and the list
    // ends between entries instead of inside one.
    long budget = static_cast<long>(buffer.capacity()) - static_cast<long>(used) - 10;
    std::vector<std::string> names;
    for (const platform::FoundFile& file : platform::FindFiles(pattern ? pattern : ""))
        if (!file.isDirectory && !IsDefaultMap(file.name))
            names.push_back(file.name);
    // Plain byte order: capitals sort before small letters.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (budget <= static_cast<long>(kScenarioNameLength))
            break;
        const std::string entry = "$F1$V" + ScenarioValue(name);
        buffer.Append(entry);
        budget -= static_cast<long>(entry.size());
    }
    buffer.Append("$E");
}

void BuildSaveSlotList(MarkupText& buffer, int32_t subSlot, bool loadForm,
                       const SaveSlotLookup& lookup) {
    for (int32_t slot = 0; slot < kSaveSlots; ++slot) {
        const SaveSlotSummary summary = lookup ? lookup(slot, subSlot) : SaveSlotSummary{};
        if (!summary.used) {
            // An empty slot still gets its one selectable item, which keeps selection and slot
            // number equal for the slots after it.
            buffer.Append(loadForm ? "$B$F 1 " : "$B$F 1 $T 128 ");
            buffer.Append(GetString("EmptySaveEntry"));
            buffer.Append(" $E");
            continue;
        }
        // The field size and the name stay two words, whatever the name's length.
        buffer.Append(loadForm ? "$B$F 1 " : "$B$F 1$T 128 ");
        buffer.Append(MakeMarkupSafe(summary.name, kMenuNameLength + 1));
        // The date is a second item on the same row; $N keeps it out of the selections, so it does
        // not shift the slot numbers. A code is one character long, so digits right after "$2"
        // already belong to the date.
        buffer.Append("  $E$B$F 1$N$2");
        buffer.Append(FormatSlotDate(summary.saveTime));
        buffer.Append("$E");
    }
}

void ResetNetGameListCountdown() {
    gNetGameListCountdown = 1;
}

void BuildNetGameList(MenuPage& page, FrontEndNetwork& network) {
    // The countdown starts at 1, so the first call rebuilds and sets it to 10; the next nine calls
    // return here and the tenth rebuilds again.
    if (--gNetGameListCountdown > 0)
        return;
    gNetGameListCountdown = kNetGameListInterval;
    MarkupText markup;
    markup.Append(GetString("NetFindGame"));
    network.UpdateGameList();
    // The title takes one of the page's items.
    const int32_t count = std::clamp(network.GetGameCount(), 0, MenuPage::kMaxItems - 1);
    for (int32_t i = 0; i < count; ++i) {
        markup.Append("$B ");
        markup.Append(MakeMarkupSafe(network.GetGameName(i), kMenuNameLength));
        markup.Append(" $E");
    }
    // Selection and item count have to be read before Build, which clears both. A list of another
    // length goes back to the first entry, since the old selection could now mean another game.
    const int32_t selection = page.GetSelection();
    const int32_t oldItemCount = page.GetItemCount();
    page.Build(markup.c_str());
    page.SetSelection(page.GetItemCount() == oldItemCount ? selection : 0);
}

void BuildLobbyPage(MenuPage& page, FrontEndNetwork& network) {
    const int32_t players = network.GetNumPlayers();
    MarkupText markup;
    markup.Append(GetString("Lobby", players - 1));
    // Slots that give no information or carry a non-zero flag are left out. The names shown are
    // marked $N and so add no selections ahead of the start and cancel texts.
    for (int32_t slot = 0; slot < std::min(players, kMaxLobbyPlayers); ++slot) {
        std::string name;
        uint8_t flag = 0;
        if (!network.GetPlayerInfo(slot, name, flag) || flag != 0)
            continue;
        markup.Append("$B$N");
        markup.Append(MakeMarkupSafe(name, kMenuNameLength));
        markup.Append("$E");
    }
    markup.Append(GetString("StartGame"));
    markup.Append(GetString("CancelCmd"));
    page.Build(markup.c_str());
}
