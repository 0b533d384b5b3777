// The menu page: item layout at both screen sizes, navigation, values, text fields, hit tests
// and the page's limits. Fonts measure by their cell sizes here (no display needed).

#include "app/frontend/MenuPage.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a layout test compares about an item. Two of them are equal when the text, position, font
// height and selectability agree.
struct Placed {
    std::string text;
    int32_t x, y, fontHeight;
    bool selectable;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// GoogleTest prints a failed comparison through this operator; without it the items would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{\"" << p.text << "\" " << p.x << "," << p.y << " h" << p.fontHeight
               << (p.selectable ? " sel}" : "}");
}

// Finds out which items can be selected by stepping through the selections and noting the item
// behind each one. That moves the page's selection, so it is saved first and put back before the
// items are read. The const_cast is valid because the callers' pages are not const objects.
std::vector<Placed> Layout(const MenuPage& page) {
    std::vector<bool> selectable(static_cast<size_t>(page.GetItemCount()), false);
    MenuPage& writable = const_cast<MenuPage&>(page);
    const int32_t saved = page.GetSelection();
    for (int32_t s = 0; s < page.GetSelectableCount(); ++s) {
        writable.SetSelection(s);
        selectable[static_cast<size_t>(page.GetSelectedItem())] = true;
    }
    writable.SetSelection(saved);
    std::vector<Placed> placed;
    for (int32_t i = 0; i < page.GetItemCount(); ++i) {
        const MenuItem& item = *page.GetItem(i);
        placed.push_back({item.text, item.x, item.y, item.fontHeight, selectable[size_t(i)]});
    }
    return placed;
}

struct LayoutCase {
    const char* name;
    const char* markup;
    std::vector<Placed> at640;
    std::vector<Placed> at320;
};

class PageLayout : public testing::TestWithParam<LayoutCase> {};

// Builds the same markup at both sizes, since positions and fonts must both follow the screen and
// font heights do not simply halve: 55 becomes 30, and 13 becomes 6.
TEST_P(PageLayout, PlacesItemsInScaledUnits) {
    MenuPage large = MakeNominalPage(640, 480);
    large.Build(GetParam().markup);
    EXPECT_EQ(Layout(large), GetParam().at640);
    MenuPage small = MakeNominalPage(320, 240);
    small.Build(GetParam().markup);
    EXPECT_EQ(Layout(small), GetParam().at320);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageLayout,
    testing::Values(
        LayoutCase{
            "OneItem", "$B Back $E", {{"Back", 120, 30, 55, true}}, {{"Back", 60, 15, 30, true}}},
        LayoutCase{"SecondColumnLabel",
                   "$B Name $E$B$2$N x $E",
                   {{"Name", 120, 30, 55, true}, {"x", 450, 30, 55, false}},
                   {{"Name", 60, 15, 30, true}, {"x", 225, 15, 30, false}}},
        LayoutCase{"RowsFollowThePreviousFont",
                   "$B$F 0 a $E$B$F 1 b $E$B c $E",
                   {{"a", 120, 30, 13, true}, {"b", 120, 43, 30, true}, {"c", 120, 73, 55, true}},
                   {{"a", 60, 15, 6, true}, {"b", 60, 21, 13, true}, {"c", 60, 34, 30, true}}},
        LayoutCase{"OffsetsRoundToTheNearestPixel",
                   "$B$X 15$Y 15 a $E",
                   {{"a", 135, 45, 55, true}},
                   {{"a", 68, 23, 30, true}}},
        LayoutCase{"WordsWithoutBlanksAndPendingFieldsThatLast",
                   "$B$F 1$N Title$E $E",
                   {{"Title", 120, 30, 30, false}, {"Title", 120, 60, 30, false}},
                   {{"Title", 60, 15, 13, false}, {"Title", 60, 28, 13, false}}},
        LayoutCase{"AnUnknownFontDropsItsItemOnly",
                   "$B a $E$B$F 7 b $E$B c $E",
                   {{"a", 120, 30, 55, true}, {"c", 120, 85, 55, true}},
                   {{"a", 60, 15, 30, true}, {"c", 60, 45, 30, true}}},
        LayoutCase{"ASecondColumnFirstItemStartsTheFirstRow",
                   "$B$2 a $E",
                   {{"a", 450, 30, 55, true}},
                   {{"a", 225, 15, 30, true}}},
        LayoutCase{"ValuesShowTheFirstWithBlanksForAsterisks",
                   "$B$V My*map $V Two $E",
                   {{"My map", 120, 30, 55, true}},
                   {{"My map", 60, 15, 30, true}}},
        LayoutCase{"AMissingArgumentEndsThePage",
                   "$B a $E$B b $E$F",
                   {{"a", 120, 30, 55, true}, {"b", 120, 85, 55, true}},
                   {{"a", 60, 15, 30, true}, {"b", 60, 45, 30, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The title is a label, so selections and items differ by one: selection 0 is item 1, and
// selection 2 is item 3, the one with the values a, b and c.
const char* kValuePage = "$B$N Title $E$B one $E$B two $E$B$V a $V b $V c $E";

TEST(MenuPage, SelectionWrapsButValuesStopAtTheirEnds) {
    MenuPage page = MakeNominalPage();
    page.Build(kValuePage);
    ASSERT_EQ(page.GetSelectableCount(), 3);
    page.SelectPrevious();
    EXPECT_EQ(page.GetSelection(), 2);
    page.SelectNext();
    EXPECT_EQ(page.GetSelection(), 0);
    page.SetSelection(2);
    page.ValueBack();
    EXPECT_EQ(page.GetItem(3)->text, "a");
    EXPECT_EQ(page.GetItem(3)->valueIndex, 0);
    // Three steps forward from "a" in a list of three: the third finds the end and leaves index 2
    // in place.
    page.ValueForward();
    page.ValueForward();
    page.ValueForward();
    EXPECT_EQ(page.GetItem(3)->text, "c");
    EXPECT_EQ(page.GetItem(3)->valueIndex, 2);
    page.SetSelection(0);
    page.ValueBack();
    page.ValueForward();
    EXPECT_EQ(page.GetItem(1)->valueIndex, 0) << "an item without values keeps its index";
}

TEST(MenuPage, ApplyValueFallsBackToTheFirstValue) {
    MenuPage page = MakeNominalPage();
    page.Build(kValuePage);
    // Sets an index past the three values directly, as a stale setting could; ApplyValue must
    // repair the index as well as the text.
    page.GetItem(3)->valueIndex = 9;
    page.ApplyValue(3);
    EXPECT_EQ(page.GetItem(3)->text, "a");
    EXPECT_EQ(page.GetItem(3)->valueIndex, 0);
    page.ApplyValue(40); // no such item
}

// The first Activate opens the field, drops its old text and shows "_" as the cursor; the second
// closes it and removes the cursor. In between, typing changes the text and navigation is ignored.
TEST(MenuPage, ATextFieldIsEditedBetweenTwoEnters) {
    MenuPage page = MakeNominalPage();
    page.Build("$B$N Name $E$B$2$T 32 abcdefghijklmnopqrstuvwxyz $E$B Done $E");
    EXPECT_EQ(page.GetItem(1)->text, "abcdefghijklmnopq") << "17 characters at most";
    EXPECT_EQ(page.GetItem(1)->length, 18);
    EXPECT_EQ(page.Activate(), MenuPage::kEditingStarted);
    EXPECT_EQ(page.GetItem(1)->text, "_");
    // "$" is refused like the tab and 200, so of these six just the three letters arrive.
    for (int c : {int('B'), int('o'), int('b'), int('$'), int('\t'), 200})
        page.TypeChar(c);
    EXPECT_EQ(page.GetItem(1)->text, "Bob_");
    page.SelectNext();
    page.ValueForward();
    EXPECT_EQ(page.GetSelection(), 0) << "no navigation while editing";
    // 255 is the backspace code: it removes the character before the cursor.
    page.TypeChar(255);
    EXPECT_EQ(page.GetItem(1)->text, "Bo_");
    // "Bo" has two characters, so 13 of the 20 fit before the limit of 15; the cursor is not
    // counted.
    for (int i = 0; i < 20; ++i)
        page.TypeChar('x');
    EXPECT_EQ(page.GetItem(1)->text, "Boxxxxxxxxxxxxx_") << "15 typed characters at most";
    EXPECT_EQ(page.Activate(), MenuPage::kEditingEnded);
    EXPECT_EQ(page.GetItem(1)->text, "Boxxxxxxxxxxxxx");
    EXPECT_FALSE(page.IsEditing());
    page.TypeChar('y');
    EXPECT_EQ(page.GetItem(1)->text, "Boxxxxxxxxxxxxx") << "typing needs an open field";
    // Moves on to Done, which has no text field, so Activate reports a plain activation instead of
    // opening an edit.
    page.SelectNext();
    EXPECT_EQ(page.Activate(), MenuPage::kActivated);
}

TEST(MenuPage, BackspaceOnAnEmptyFieldKeepsTheCursor) {
    MenuPage page = MakeNominalPage();
    page.Build("$B$T 32 x $E");
    page.Activate();
    // There is nothing before the cursor to remove, and the cursor itself must stay, as it is part
    // of the item's text while the field is open.
    page.TypeChar(255);
    EXPECT_EQ(page.GetItem(0)->text, "_");
}

// Rows start at 30, 85 and 140. "one" covers x from 120 up to but not including 120 + 102 = 222.
// "two" is centred, so its 102 pixels run from 269 up to but not including 371. The left and top
// edges belong to an item and the right edge does not.
TEST(MenuPage, HitTestSelectsTheFirstSelectableItemUnderThePoint) {
    MenuPage page = MakeNominalPage();
    page.Build("$B$C$N Title $E$B one $E$B$C two $E");
    // "Title" is centred at 640 / 2, 5 cells of 34 wide, rows of 55.
    EXPECT_FALSE(page.HitTest(320, 40)) << "labels are passed over";
    EXPECT_TRUE(page.HitTest(120, 85));
    EXPECT_EQ(page.GetSelection(), 0);
    EXPECT_FALSE(page.HitTest(120 + 3 * 34, 85)) << "right of the text";
    EXPECT_FALSE(page.HitTest(119, 85));
    EXPECT_TRUE(page.HitTest(320 - 51, 140));
    EXPECT_EQ(page.GetSelection(), 1);
    EXPECT_FALSE(page.HitTest(320 + 51, 140));
    EXPECT_FALSE(page.HitTest(120, 140 + 55));
    EXPECT_EQ(page.GetSelection(), 1) << "a miss keeps the selection";
}

// 60 items are offered and the last ten are dropped, so item 49 is still the fiftieth one written.
TEST(MenuPage, ThePageHoldsFiftyItemsOf279Characters) {
    std::string markup;
    for (int i = 0; i < 60; ++i)
        markup += "$B item" + std::to_string(i) + " $E";
    MenuPage page = MakeNominalPage();
    page.Build(markup.c_str());
    EXPECT_EQ(page.GetItemCount(), MenuPage::kMaxItems);
    EXPECT_EQ(page.GetSelectableCount(), MenuPage::kMaxItems);
    EXPECT_EQ(page.GetItem(49)->text, "item49");

    std::string words;
    for (int i = 0; i < 100; ++i)
        words += " word";
    // Building again replaces the earlier items, so item 0 is now the long one. Its 100 words and
    // their blanks come to about 500 characters, and the text is cut at kMaxItemText.
    page.Build(("$B" + words + " $E").c_str());
    EXPECT_EQ(page.GetItem(0)->text.size(), MenuPage::kMaxItemText);
}

// With three selectable items, 3 is the first selection past the end; 49 and 50 lie on either side
// of the page's item limit. Typing and changing values do nothing there, while Activate still
// answers kActivated.
TEST(MenuPage, ASelectionOutsideTheListSelectsNothing) {
    MenuPage page = MakeNominalPage();
    page.Build(kValuePage);
    for (int32_t selection : {-5, 3, 49, 50, 1000}) {
        page.SetSelection(selection);
        EXPECT_EQ(page.GetSelectedText(), nullptr);
        page.ValueForward();
        page.TypeChar('x');
        EXPECT_EQ(page.Activate(), MenuPage::kActivated);
    }
    // Navigation leads back into the list from outside: forward from beyond the end goes to the
    // first item, and back from a negative selection goes to the last, 2.
    page.SetSelection(1000);
    page.SelectNext();
    EXPECT_EQ(page.GetSelection(), 0);
    page.SetSelection(-7);
    page.SelectPrevious();
    EXPECT_EQ(page.GetSelection(), 2);
}

TEST(MenuPage, ClearEmptiesThePage) {
    MenuPage page = MakeNominalPage();
    page.Build(kValuePage);
    // Starts from a selection other than 0, so the check below shows that Clear resets it.
    page.SetSelection(2);
    page.Clear();
    EXPECT_EQ(page.GetItemCount(), 0);
    EXPECT_EQ(page.GetSelectableCount(), 0);
    EXPECT_EQ(page.GetSelection(), 0);
    EXPECT_EQ(page.GetSelectedText(), nullptr);
}

} // namespace
