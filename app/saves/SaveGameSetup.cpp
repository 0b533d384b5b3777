/*
 * Translates a GameSetup to and from the fixed 632-byte block at the head of a save. Each field is
 * stored at its own named offset rather than by copying the struct, so the compiler's padding and
 * the order of the members do not reach the file. EncodeSaveSetup and DecodeSaveSetup use the same
 * offsets and must change together. Moving or resizing a field changes the file format.
 */
#include "app/saves/SaveGameSetup.h"

#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"

namespace {

// Where each field lies in the block.
constexpr std::size_t kScenarioFile = 0;
// Each offset is the one before it plus that field's size: 0 + 260 = 260 here, then 260 + 32 = 292
// for the game name.
constexpr std::size_t kLocalPlayerName = 260;
constexpr std::size_t kGameName = 292;
constexpr std::size_t kHostAddress = 324; // 12 bytes, always zero
constexpr std::size_t kGameKind = 336;
constexpr std::size_t kVictoryConditions = 340;
constexpr std::size_t kCampaignMission = 344;
constexpr std::size_t kTimeLimit = 348;
constexpr std::size_t kStartAtOnce = 352;
constexpr std::size_t kHost = 353;
constexpr std::size_t kCampaign = 354;
constexpr std::size_t kLoadSavedGame = 355;
constexpr std::size_t kSavedGameFile = 356;
constexpr std::size_t kDefaultObjects = 616;
constexpr std::size_t kStartingAnima = 620;
constexpr std::size_t kArmies = 624;
constexpr std::size_t kLocalGame = 628; // then 3 zero bytes

// These checks tie the offsets to the sizes they depend on: 324 + 12 = 336, 356 + 260 = 616 and
// 628 + 4 = 632. A changed path size or block size stops the build here.
static_assert(kHostAddress + 12 == kGameKind);
static_assert(kSavedGameFile + GameSetup::kPathSize == kDefaultObjects);
static_assert(kLocalGame + 4 == kSaveSetupSize);

// A text field keeps its terminating NUL inside the field.
template <std::size_t N>
void StoreText(SaveSetupBlock& block, std::size_t offset, const char (&text)[N]) {
    // The text is limited to N - 1 characters, so a 32-byte name field holds at most 31 and its
    // last byte is left for the NUL.
    StoreFieldText(block.data() + offset, N, FieldText(text, N - 1));
}

// N comes from the destination array, so resizing a text in GameSetup also resizes the field read
// here, and the offsets have to move with it.
template <std::size_t N>
void LoadText(const SaveSetupBlock& block, std::size_t offset, char (&text)[N]) {
    CopyFieldText(text, FieldText(block.data() + offset, N));
}

} // namespace

SaveSetupBlock EncodeSaveSetup(const GameSetup& setup) {
    // Starts as all zeros; the 12 host address bytes and the 3 bytes after the last flag are not
    // written below and stay zero.
    SaveSetupBlock block{};
    uint8_t* bytes = block.data();
    StoreText(block, kScenarioFile, setup.scenarioFile);
    StoreText(block, kLocalPlayerName, setup.localPlayerName);
    StoreText(block, kGameName, setup.gameName);
    StoreLeI32(bytes + kGameKind, setup.gameKind);
    StoreLeI32(bytes + kVictoryConditions, setup.victoryConditions);
    StoreLeI32(bytes + kCampaignMission, setup.campaignMission);
    StoreLeI32(bytes + kTimeLimit, setup.timeLimit);
    bytes[kStartAtOnce] = setup.startAtOnce;
    bytes[kHost] = setup.host;
    bytes[kCampaign] = setup.campaign;
    bytes[kLoadSavedGame] = setup.loadSavedGame;
    StoreText(block, kSavedGameFile, setup.savedGameFile);
    StoreLeI32(bytes + kDefaultObjects, setup.defaultObjects);
    StoreLeI32(bytes + kStartingAnima, setup.startingAnima);
    StoreLeI32(bytes + kArmies, setup.armies);
    bytes[kLocalGame] = setup.localGame;
    return block;
}

bool DecodeSaveSetup(const SaveSetupBlock& block, GameSetup& setup) {
    const uint8_t* bytes = block.data();
    // Checked before anything is stored, so a refused block leaves `setup` as it was. The choice
    // indexes a table of four rows: 0 to 3 pass, -1 and 4 are refused.
    const int32_t startingAnima = LoadLeI32(bytes + kStartingAnima);
    if (startingAnima < 0 || startingAnima >= GameSetup::kStartingAnimaChoices) {
        LogPieces("Saved game set-up has an unknown starting anima choice ", startingAnima);
        return false;
    }
    LoadText(block, kScenarioFile, setup.scenarioFile);
    LoadText(block, kLocalPlayerName, setup.localPlayerName);
    LoadText(block, kGameName, setup.gameName);
    // The remaining numbers and flags are taken as they stand in the block, without a range check;
    // code that uses one as an index must check it first.
    setup.gameKind = LoadLeI32(bytes + kGameKind);
    setup.victoryConditions = LoadLeI32(bytes + kVictoryConditions);
    setup.campaignMission = LoadLeI32(bytes + kCampaignMission);
    setup.timeLimit = LoadLeI32(bytes + kTimeLimit);
    setup.startAtOnce = bytes[kStartAtOnce];
    setup.host = bytes[kHost];
    setup.campaign = bytes[kCampaign];
    setup.loadSavedGame = bytes[kLoadSavedGame];
    LoadText(block, kSavedGameFile, setup.savedGameFile);
    setup.defaultObjects = LoadLeI32(bytes + kDefaultObjects);
    setup.startingAnima = startingAnima;
    setup.armies = LoadLeI32(bytes + kArmies);
    setup.localGame = bytes[kLocalGame];
    return true;
}
