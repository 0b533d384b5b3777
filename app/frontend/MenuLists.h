#pragma once
// The generated parts of menu pages: the scenarios on disk, the save slots, the games found on
// the network and the players in the lobby. Names that come from disk, the save index or the
// network are made markup-safe and cut to their fields before they join a page.

#include <cstdint>
#include <functional>
#include <string>

class MarkupText;
class MenuPage;
class FrontEndNetwork;

// Appends one second-column item whose values are the scenarios matching the pattern
// (".\Scenarios\*.kav"), sorted, without their extension, with underscores shown as blanks.
// The default map (a name holding "VORLANX") stays hidden.
void BuildScenarioList(const char* pattern, MarkupText& buffer);

// What the save page shows of one slot.
struct SaveSlotSummary {
    bool used = false;
    std::string name;
    uint32_t saveTime = 0; // seconds since 1970, shown in local time
};
using SaveSlotLookup = std::function<SaveSlotSummary(int32_t slot, int32_t subSlot)>;

// Appends the ten save slots of the sub-slot: in load form a selectable name each, in save
// form a text field each; used slots carry their time and date beside them. Selection n is
// slot n.
void BuildSaveSlotList(MarkupText& buffer, int32_t subSlot, bool loadForm,
                       const SaveSlotLookup& lookup);

// Screen 20, called every frame: the first call and every tenth after it rebuild the page
// with the games found, keeping the selection while the list keeps its length.
void BuildNetGameList(MenuPage& page, FrontEndNetwork& network);
// Makes the next BuildNetGameList call rebuild the page.
void ResetNetGameListCountdown();

// Screen 22: the lobby page with the players in the game, then start and cancel.
void BuildLobbyPage(MenuPage& page, FrontEndNetwork& network);

// Longest name the generated lists show.
constexpr size_t kMenuNameLength = 31;
