// The generated lists: scenarios on disk, save slots, games on the network, lobby players and
// key bindings, checked as the pages the screens build from them.

#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/MenuLists.h"
#include "app/frontend/MenuListsKeys.h"
#include "app/frontend/MenuMarkup.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Loads the string table before a test and clears it afterwards, because the page builders take
// titles and labels from it. The scenario tests write into mDir but search a path relative to the
// working directory, so they rely on mDir being that directory.
class MenuListsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadGameStringTable()); }
    void TearDown() override { gStringTable.Clear(); }

    // The selected item's text at each selection of the page.
    static std::vector<std::string> SelectableTexts(MenuPage& page) {
        std::vector<std::string> texts;
        // Moves the page's selection and leaves it on the last item, so a caller that cares about
        // the selection must set it again. The texts are copied because the page hands out a
        // pointer to its own.
        for (int32_t s = 0; s < page.GetSelectableCount(); ++s) {
            page.SetSelection(s);
            texts.emplace_back(page.GetSelectedText());
        }
        return texts;
    }

    TempDirectory mDir{true};
};

// Of the names made here three survive. Both names containing "vorlanx" go, whatever their case
// and position, notes.txt does not match the pattern, and folder.kav is a directory. The extension
// matches in either case, underscores are shown as blanks, and the "$" signs are taken out of
// "evil$E$B" so that it cannot close the item.
TEST_F(MenuListsTest, ScenarioListIsOneSortedItemWithoutTheDefaultMap) {
    for (const char* name :
         {"b_map.kav", "A_Map.KAV", "Vorlanx.kav", "myvorlanx2.kav", "evil$E$B.kav", "notes.txt"})
        mDir.MakeFile(std::string("Scenarios/") + name, "x");
    std::filesystem::create_directories(mDir.Path() + "/Scenarios/folder.kav");
    MarkupText markup;
    markup.Append("$B$N Map $E");
    BuildScenarioList(".\\Scenarios\\*.kav", markup);
    MenuPage page = MakeNominalPage();
    page.Build(markup.c_str());
    ASSERT_EQ(page.GetItemCount(), 2);
    const MenuItem& list = *page.GetItem(1);
    EXPECT_EQ(list.values, (std::vector<std::string>{"A Map", "b map", "evilEB"}));
    EXPECT_EQ(list.text, "A Map");
    EXPECT_EQ(list.x, 450) << "second column";
    EXPECT_EQ(list.y, page.GetItem(0)->y);
    EXPECT_EQ(list.font, 1);
}

TEST_F(MenuListsTest, ScenarioListStopsWhenTheBufferRunsLow) {
    for (const char* name : {"a1.kav", "a2.kav", "a3.kav", "a4.kav", "a5.kav"})
        mDir.MakeFile(std::string("Scenarios/") + name, "x");
    MarkupText markup(100);
    // The budget left before an entry runs 86, 79, 72, 65 and then 58, so a4 still fits the rule
    // and a5 does not. The closing "$E" is added even so, because a word or item without its end
    // would be lost to the page.
    BuildScenarioList(".\\Scenarios\\*.kav", markup);
    // 86 characters of budget, 7 an entry: entries are added while more than 64 are left.
    EXPECT_EQ(markup.str(), "$B$2$F1$Va1$F1$Va2$F1$Va3$F1$Va4$E");
}

// Stands in for the save index: slots 0, 3 and 5 are taken and the others come back as a default
// summary, which the list shows as "(empty)". The expectation on subSlot checks that the value
// given to BuildSaveSlotList reaches the callback unchanged.
SaveSlotSummary FakeSlots(int32_t slot, int32_t subSlot) {
    EXPECT_EQ(subSlot, 1);
    switch (slot) {
    case 0:
        return {true, "First save", 1700000000};
    case 3:
        // 32 characters, longer than the 17 a text field shows, so the load and save forms must
        // treat this name differently.
        return {true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1700000000};
    case 5:
        return {true, "x$E$B$F 0 Start", 0};
    default:
        return {};
    }
}

// Save times are shown in local time, so the tests run with the zone set to UTC; otherwise the
// expected text would depend on the machine.
class SaveSlotList : public MenuListsTest {
protected:
    void SetUp() override {
        MenuListsTest::SetUp();
        const char* zone = std::getenv("TZ");
        // Kept as a copy, since the pointer from getenv may no longer be valid after setenv.
        mZone = zone ? zone : "";
        // Tells an unset TZ from an empty one. The two mean different things to the C library, and
        // TearDown has to restore the right one.
        mHadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (mHadZone)
            setenv("TZ", mZone.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own zone state, so changing the variable is not enough for later
        // tests.
        tzset();
        MenuListsTest::TearDown();
    }

    // Puts the title in front of the list as the screens do, which makes the title item 0 and slot
    // 0's name item 1 on the load form.
    std::unique_ptr<MenuPage> Build(bool loadForm) {
        MarkupText markup;
        markup.Append(GetString(loadForm ? "LoadGame_M113" : "SaveGame"));
        BuildSaveSlotList(markup, 1, loadForm, FakeSlots);
        auto page = std::make_unique<MenuPage>(640, 480, MenuFonts::Nominal(640));
        page->Build(markup.c_str());
        return page;
    }

    std::string mZone;
    bool mHadZone = false;
};

// The dates must not be selectable: if they were, selection 1 would be slot 0's date and the
// selection could no longer serve as the slot number.
TEST_F(SaveSlotList, LoadFormSelectionNIsSlotN) {
    const auto owned = Build(true);
    MenuPage& page = *owned;
    const auto texts = SelectableTexts(page);
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "First save");
    EXPECT_EQ(texts[1], "(empty)");
    EXPECT_EQ(texts[3], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(texts[5], "xEBF 0 Start") << "a name from the index file cannot add items";
    // Title, then slot 0's name and its time and date beside it, the year in two digits.
    EXPECT_EQ(page.GetItem(2)->text, "22:13 11/14/23");
    EXPECT_EQ(page.GetItem(2)->y, page.GetItem(1)->y);
}

TEST_F(SaveSlotList, SaveFormOffersATextFieldPerSlotEvenForLongNames) {
    const auto owned = Build(false);
    MenuPage& page = *owned;
    ASSERT_EQ(page.GetSelectableCount(), 10);
    // A short name, an empty slot and a name too long to show: the declared field size stays 128
    // for the three of them.
    for (int32_t slot : {0, 1, 3}) {
        page.SetSelection(slot);
        const MenuItem* field = page.GetItem(page.GetSelectedItem());
        EXPECT_TRUE(field->textField) << "slot " << slot;
        EXPECT_EQ(field->fieldSize, 128) << "slot " << slot;
    }
    page.SetSelection(3);
    // The first 17 of the 32 characters, A to Q.
    EXPECT_STREQ(page.GetSelectedText(), "ABCDEFGHIJKLMNOPQ");
    page.SetSelection(1);
    EXPECT_STREQ(page.GetSelectedText(), "(empty)");
}

// A network whose games and players a test can change between calls. It counts the refreshes,
// which shows when the list builder really asked for new data.
class FakeNetwork : public FrontEndNetwork {
public:
    void UpdateGameList() override { ++refreshes; }
    int32_t GetGameCount() override { return static_cast<int32_t>(games.size()); }
    // at() throws on a stray index, so a builder that runs past the count fails the test instead
    // of reading foreign memory.
    std::string GetGameName(int32_t index) override { return games.at(size_t(index)); }
    int32_t GetNumPlayers() override { return static_cast<int32_t>(players.size()); }
    bool GetPlayerInfo(int32_t slot, std::string& name, uint8_t& flag) override {
        // Leaves name and flag untouched when there is no such player.
        if (slot < 0 || slot >= GetNumPlayers())
            return false;
        name = players[size_t(slot)].first;
        flag = players[size_t(slot)].second;
        return true;
    }

    std::vector<std::string> games;
    std::vector<std::pair<std::string, uint8_t>> players;
    int refreshes = 0;
};

TEST_F(MenuListsTest, NetGameListRebuildsOnTheFirstAndEveryTenthCall) {
    FakeNetwork network;
    network.games = {"Alpha", "Beta$E$B Start $E"};
    MenuPage page = MakeNominalPage();
    // The countdown is kept outside the page and outlives it, so without this reset the first call
    // might fall anywhere in the cycle left by another test.
    ResetNetGameListCountdown();
    BuildNetGameList(page, network);
    EXPECT_EQ(network.refreshes, 1);
    EXPECT_EQ(ItemTexts(page),
              (std::vector<std::string>{"Games on the Network", "Alpha", "BetaEB Start E"}));
    page.SetSelection(1);
    // Calls 2 to 10 are the nine that skip the refresh; the eleventh call, after the loop, is the
    // next to do it.
    for (int call = 2; call <= 10; ++call)
        BuildNetGameList(page, network);
    EXPECT_EQ(network.refreshes, 1);
    BuildNetGameList(page, network);
    EXPECT_EQ(network.refreshes, 2);
    EXPECT_EQ(page.GetSelection(), 1) << "same length: the selection stays";
    network.games.push_back("Gamma");
    // Ten calls in a row include one refresh wherever the countdown stands, so the new game is
    // sure to be picked up.
    for (int call = 0; call < 10; ++call)
        BuildNetGameList(page, network);
    EXPECT_EQ(page.GetSelection(), 0) << "the list changed: back to the first game";
}

// 80 games of 100 characters overrun both limits. The title takes one of the page's items, which
// leaves kMaxItems - 1 for games, and item 1 is the first game, made of the letter a.
TEST_F(MenuListsTest, NetGameListKeepsToThePageAndTheNameLength) {
    FakeNetwork network;
    for (int i = 0; i < 80; ++i)
        network.games.push_back(std::string(100, char('a' + i % 26)));
    MenuPage page = MakeNominalPage();
    ResetNetGameListCountdown();
    BuildNetGameList(page, network);
    EXPECT_EQ(page.GetItemCount(), MenuPage::kMaxItems);
    EXPECT_EQ(page.GetSelectableCount(), MenuPage::kMaxItems - 1);
    EXPECT_EQ(page.GetItem(1)->text, std::string(kMenuNameLength, 'a'));
}

// A player with a nonzero flag is left out of both the names and the count, hence 2 of 3. The
// names are labels, so selection 0 is the start and selection 1 the cancel item.
TEST_F(MenuListsTest, LobbyListsTheUnflaggedPlayersThenStartAndCancel) {
    FakeNetwork network;
    network.players = {{"Host", 0}, {"Leaving", 1}, {"Guest$E$B Start", 0}};
    MenuPage page = MakeNominalPage();
    BuildLobbyPage(page, network);
    EXPECT_EQ(ItemTexts(page),
              (std::vector<std::string>{"Waiting Room", "Players joined: 2", "Host",
                                        "GuestEB Start", "Start the game", "Cancel"}));
    EXPECT_EQ(SelectableTexts(page), (std::vector<std::string>{"Start the game", "Cancel"}));
}

struct KeyNameCase {
    int keyCode;
    const char* name;
};

// Uses WithParamInterface because MenuListsTest already derives from testing::Test; TestWithParam
// would bring in a second copy of it.
class KeyNames : public MenuListsTest, public testing::WithParamInterface<KeyNameCase> {};

TEST_P(KeyNames, ShowModifiersAndTheKey) {
    EXPECT_EQ(FormatKeyName(GetParam().keyCode), GetParam().name);
}

// The low byte picks the key and the bits above it the modifiers: 0x1E is A, adding 0x200 puts
// Shift in front, and adding 0x100 to that puts Ctrl after Shift. A code with no name, 0 among
// them, gives "?".
INSTANTIATE_TEST_SUITE_P(Keys, KeyNames,
                         testing::Values(KeyNameCase{0x1E, "A"}, KeyNameCase{0x21E, " Shift+A"},
                                         KeyNameCase{0x31E, " Shift+ Ctrl+A"},
                                         KeyNameCase{0x39, "Space"}, KeyNameCase{0xC8, "Up"},
                                         KeyNameCase{0xD0, "Down"}, KeyNameCase{0xCB, "Left"},
                                         KeyNameCase{0xCD, "Right"}, KeyNameCase{0xCF, "End"},
                                         KeyNameCase{0x0E, "Backspace"}, KeyNameCase{0x05, "4"},
                                         KeyNameCase{0x02, "!"}, KeyNameCase{0x3B, "?"},
                                         KeyNameCase{0, "?"}));

TEST_F(MenuListsTest, KeyBindingPagesPutSaveAndDefaultsAfterTheRows) {
    // The test makes no such file, so the keys expected below are those shown when nothing has
    // been saved.
    Settings settings((mDir.Path() + "/keys.ini").c_str());
    struct Expected {
        int page;
        int32_t selectable, save;
        const char* firstRowKey;
    };
    for (const Expected& expected : {Expected{0, 23, 21, "Left"}, Expected{1, 15, 13, "C"}}) {
        MarkupText markup;
        BuildKeyBindingList(settings, markup, expected.page);
        MenuPage page = MakeNominalPage();
        page.Build(markup.c_str());
        const auto texts = SelectableTexts(page);
        // Fatal, because the lines below index texts by the expected positions.
        ASSERT_EQ(static_cast<int32_t>(texts.size()), expected.selectable);
        EXPECT_EQ(texts[size_t(expected.save)], "Save");
        EXPECT_EQ(texts[size_t(expected.save) + 1], "Defaults");
        EXPECT_EQ(KeyBindingSaveSelection(expected.page), expected.save);
        // On page 0 the first two selections come before the key rows, on page 1 the rows start at
        // once. A selection that is not a key row, such as Save, has event 0.
        const int32_t firstRow = expected.page == 0 ? 2 : 0;
        EXPECT_EQ(texts[size_t(firstRow)], expected.firstRowKey);
        EXPECT_NE(KeyBindingRowEvent(expected.page, firstRow), 0);
        EXPECT_EQ(KeyBindingRowEvent(expected.page, expected.save), 0);
    }
}

} // namespace
