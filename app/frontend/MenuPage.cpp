/*
 * Interprets menu markup into positioned items, then handles selection, value changes, text entry,
 * mouse hits and drawing for them. Build collects codes and words in a PendingItem, and Emit turns
 * it into a MenuItem at each $E. A selection is an index into mSelectionList, which holds the item
 * indices of the selectable items, so selection and item numbers differ once a page has
 * unselectable items. While mEditing is set, typed characters go to the selected field and the
 * selection and value steps do nothing.
 */
#include "app/frontend/MenuPage.h"

#include "app/Application.h"
#include "app/frontend/MenuMarkup.h"
#include "app/frontend/MenuPageDrawing.h"
#include "common/renderer/Surface.h"
#include "foundation/Debugger.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kWordSize = 512;
// Offsets beyond this many 640 x 480 units only put an item off the screen.
constexpr int32_t kMaxOffset = 10000;

void LogPageProblem(const char* problem) {
    gDebugger << "MenuPage: " << problem << '\n' << std::flush;
    gDebugger.Flush();
}

} // namespace

// The item being read, with the defaults that hold when a code is absent. $B resets it; $E copies
// it and leaves it as it is.
struct MenuPage::PendingItem {
    std::string text;
    int32_t font = 2;
    bool selectable = true;
    bool textField = false;
    int32_t fieldSize = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    bool secondColumn = false;
    bool centred = false;
    std::vector<std::string> values;
};

MenuPage::MenuPage() : mFollowsApplication(true) {
    RefreshScreen();
    Clear();
    mSelectMarker = GetMenuBitmap("MenuSelect.bmp", true);
    mMenuBar = GetMenuBitmap("MenuBar.bmp", false);
    mMenuBarFringe = GetMenuBitmap("MenuBarFringe.bmp", true);
}

// Works with the size and fonts handed in and loads no pictures; GetBarRight and Draw test the
// pictures before using them.
MenuPage::MenuPage(int32_t width, int32_t height, const MenuFonts& fonts)
    : mWidth(width), mHeight(height), mFonts(fonts) {
    Clear();
}

// The pictures belong to the renderer's bitmaps and go with them.
MenuPage::~MenuPage() = default;

// Build and Draw both call this, so they work with the current screen size and fonts. Item
// positions are computed in Emit and stay as they are until the next Build.
void MenuPage::RefreshScreen() {
    if (!mFollowsApplication)
        return;
    mWidth = gApplication.GetScreenWidth();
    mHeight = gApplication.GetScreenHeight();
    mFonts = MenuFonts::ForScreen(mWidth);
}

void MenuPage::Clear() {
    for (int i = 0; i < mItemCount; ++i)
        mItems[i] = MenuItem{};
    mItemCount = 0;
    mSelectableCount = 0;
    mSelection = 0;
    mEditing = false;
    // Entries past the selectable items stay -1, which GetItem answers with null. A selection
    // beyond the list therefore leads to no item.
    std::fill(std::begin(mSelectionList), std::end(mSelectionList), -1);
}

// Replaces the whole page: items, selection and editing state are gone before the first token is
// read. Null markup gives an empty page.
void MenuPage::Build(const char* markup) {
    Clear();
    RefreshScreen();
    PendingItem pending;
    const char* cursor = markup ? markup : "";
    char word[kWordSize];
    bool textCut = false;
    for (;;) {
        const int token = NextMarkupToken(cursor, word, sizeof word);
        if (token == kMarkupEnd)
            break;
        if (token == kMarkupWord) {
            // Words are joined by one blank, however much white space separated them in the
            // markup.
            if (!pending.text.empty())
                pending.text += ' ';
            pending.text += word;
            // The flag delays the message until after the loop, so a page logs it once however
            // many items were cut.
            if (pending.text.size() > kMaxItemText) {
                pending.text.resize(kMaxItemText);
                textCut = true;
            }
            continue;
        }
        if (token == 'F' || token == 'T' || token == 'V' || token == 'X' || token == 'Y') {
            // These codes take the next word; without one the page ends here.
            if (NextMarkupToken(cursor, word, sizeof word) != kMarkupWord)
                break;
            const int32_t number = MarkupNumber(word);
            switch (token) {
            case 'F':
                pending.font = number;
                break;
            case 'T':
                pending.textField = true;
                // Keeps a negative or huge number from the markup out of the field size.
                pending.fieldSize = std::clamp<int32_t>(number, 0, kWordSize);
                break;
            case 'V':
                if (pending.values.size() < kMaxValues) {
                    std::string value(word, std::min(std::strlen(word), kMaxItemText));
                    // A value is a single word, so its blanks are written as stars: "Two*Rivers"
                    // becomes "Two Rivers". Values beyond kMaxValues are dropped.
                    std::replace(value.begin(), value.end(), '*', ' ');
                    pending.values.push_back(std::move(value));
                }
                break;
            case 'X':
                pending.xOffset = std::clamp(number, -kMaxOffset, kMaxOffset);
                break;
            default:
                pending.yOffset = std::clamp(number, -kMaxOffset, kMaxOffset);
                break;
            }
            continue;
        }
        switch (token) {
        case 'B':
            // Starts afresh, so codes and words since the last $E do not carry over into the new
            // item.
            pending = PendingItem{};
            break;
        case 'E':
            Emit(pending);
            break;
        case 'N':
            pending.selectable = false;
            break;
        case 'C':
            pending.centred = true;
            break;
        case '2':
            pending.secondColumn = true;
            break;
        default: // unknown codes are ignored
            break;
        }
    }
    if (textCut)
        LogPageProblem("an item text was cut to 279 characters");
}

// Lays the item out below or beside the one before it, so items must be emitted in page order.
void MenuPage::Emit(const PendingItem& pending) {
    if (pending.font < 0 || pending.font >= MenuFonts::kCount)
        return; // an item in an unknown font is dropped
    if (mItemCount >= kMaxItems) {
        LogPageProblem("more than 50 items; the rest are dropped");
        return;
    }
    const MenuFont& font = mFonts.Get(pending.font);
    MenuItem& item = mItems[mItemCount];
    item = MenuItem{};
    item.text = pending.text;
    item.font = pending.font;
    item.characterWidth = font.GetCharWidth('W');
    item.length = static_cast<int32_t>(item.text.size());
    item.height = item.fontHeight = font.GetHeight();

    const double width = mWidth, height = mHeight;
    // Columns and offsets are in 640 x 480 units: on a screen 1280 wide the first column starts at
    // 240 and the second at 900.
    const double column = pending.secondColumn ? 450.0 : 120.0;
    item.x = RoundToInt(width * (pending.xOffset / 640.0) + width * (column / 640.0));
    // A second-column item shares the row of the item before it; the first item of a page
    // starts the first row, whatever its column.
    int32_t rowY = RoundToInt(height * 30.0 / 480.0);
    if (mItemCount > 0) {
        const MenuItem& previous = mItems[mItemCount - 1];
        // With a font height of 20 on a screen 480 high, the first item is at 30, a second-column
        // item after it also at 30, and the next first-column item at 50. The previous y includes
        // its $Y offset, so an offset moves the following rows as well.
        rowY = pending.secondColumn ? previous.y : previous.y + previous.fontHeight;
    }
    item.y = RoundToInt(rowY + height * (pending.yOffset / 480.0));

    // An item adds at most one entry, so the list cannot outgrow the number of items.
    if (pending.selectable)
        mSelectionList[mSelectableCount++] = mItemCount;
    item.centred = pending.centred;
    if (pending.textField) {
        item.textField = true;
        item.fieldSize = pending.fieldSize;
        // For a field, length is the typing limit that TypeChar works from, not the length of the
        // text.
        item.length = kFieldLength;
        item.height = item.fontHeight;
        item.text.resize(std::min<size_t>(item.text.size(), kFieldLength - 1));
    }
    item.values = pending.values;
    ++mItemCount;
    // The count has to be raised first, since ApplyValue finds the item through GetItem, which
    // refuses indices at or above mItemCount. The first value then replaces any text of the item.
    ApplyValue(mItemCount - 1);
}

void MenuPage::ApplyValue(int32_t index) {
    MenuItem* item = GetItem(index);
    if (!item || item->values.empty())
        return;
    // An index out of range falls back to the first value. ValueBack relies on this: from 0 it
    // steps to -1 and lands on 0 again.
    if (item->valueIndex < 0 || item->valueIndex >= item->GetValueCount())
        item->valueIndex = 0;
    item->text = item->values[static_cast<size_t>(item->valueIndex)];
}

MenuItem* MenuPage::GetItem(int32_t index) {
    return index >= 0 && index < mItemCount ? &mItems[index] : nullptr;
}

const MenuItem* MenuPage::GetItem(int32_t index) const {
    return index >= 0 && index < mItemCount ? &mItems[index] : nullptr;
}

int32_t MenuPage::GetSelectedItem() const {
    // A screen may set any selection; only the list's own entries lead to an item.
    return mSelection >= 0 && mSelection < kMaxItems ? mSelectionList[mSelection] : -1;
}

MenuItem* MenuPage::GetSelectedItemPointer() {
    return GetItem(GetSelectedItem());
}

// The pointer is into the item's own text, so it holds only until that text changes or the page is
// rebuilt. During editing the text includes the cursor.
const char* MenuPage::GetSelectedText() const {
    const MenuItem* item = GetItem(GetSelectedItem());
    return item ? item->text.c_str() : nullptr;
}

void MenuPage::SelectNext() {
    if (mEditing || mSelectableCount == 0)
        return;
    // Wraps at the end and copes with any stored selection. With three entries, 2 goes to 0, 7 is
    // clamped to 2 and goes to 0, and -5 is clamped to -1 and also goes to 0.
    mSelection = (std::clamp(mSelection, -1, mSelectableCount - 1) + 1) % mSelectableCount;
}

void MenuPage::SelectPrevious() {
    if (mEditing || mSelectableCount == 0)
        return;
    // The upper bound is the count itself, so a selection past the end steps back onto the last
    // entry: with three entries, 7 becomes 3 and then 2.
    const int32_t current = std::clamp(mSelection, 0, mSelectableCount);
    mSelection = current == 0 ? mSelectableCount - 1 : current - 1;
}

void MenuPage::ValueBack() {
    MenuItem* item = GetSelectedItemPointer();
    // An item without values keeps its index, so repeated presses cannot run it down.
    if (mEditing || !item || item->values.empty())
        return;
    --item->valueIndex;
    ApplyValue(GetSelectedItem());
}

void MenuPage::ValueForward() {
    MenuItem* item = GetSelectedItemPointer();
    // Stops at the last value instead of wrapping, unlike the selection.
    if (mEditing || !item || item->values.empty() || item->valueIndex >= item->GetValueCount() - 1)
        return;
    ++item->valueIndex;
    ApplyValue(GetSelectedItem());
}

// Toggles editing on a text field; on other items it just reports kActivated. The caller tells the
// three outcomes apart by the result.
int32_t MenuPage::Activate() {
    MenuItem* item = GetSelectedItemPointer();
    if (mEditing) {
        mEditing = false;
        if (item && !item->text.empty())
            item->text.pop_back(); // the cursor
        return kEditingEnded;
    }
    if (!item || !item->textField)
        return kActivated;
    mEditing = true;
    // The old text is discarded, and the field starts with the cursor alone.
    item->text.assign(1, '_');
    return kEditingStarted;
}

void MenuPage::TypeChar(int32_t character) {
    MenuItem* item = GetSelectedItemPointer();
    if (!mEditing || !item || !item->textField || character == '$')
        return;
    // Backspace is expected as an unsigned byte. The negative key codes, -1 included, are neither
    // printable nor 255 and are ignored.
    constexpr int32_t kBackspace = 255;
    const bool printable = character >= 0x20 && character <= 0x7E;
    if (!printable && character != kBackspace)
        return;
    std::string& text = item->text;
    // The cursor comes off before the edit and goes back on after it. Just one underscore is
    // removed, so an underscore the player typed stays.
    if (!text.empty() && text.back() == '_')
        text.pop_back();
    const size_t typed = text.size();
    // Up to length - 3 characters can be typed, and the cursor comes on top of them. At the limit
    // a further character is dropped, while backspace still works.
    if (printable && static_cast<int32_t>(typed) < item->length - 3)
        text.push_back(static_cast<char>(character));
    else if (character == kBackspace && typed > 0)
        text.pop_back();
    text.push_back('_');
}

int32_t MenuPage::GetDrawnX(const MenuItem& item) const {
    if (!item.centred)
        return item.x;
    // Centring uses the current text and the full screen width, so the item's column and $X offset
    // have no effect on it.
    return mWidth / 2 - mFonts.Get(item.font).GetStringWidth(item.text.c_str()) / 2;
}

// Moves the selection to the first selectable item under the point. A hit on an unselectable item
// does not end the search, and without a hit the selection stays as it was.
bool MenuPage::HitTest(int32_t x, int32_t y) {
    for (int32_t i = 0; i < mItemCount; ++i) {
        const MenuItem& item = mItems[i];
        const int32_t width = mFonts.Get(item.font).GetStringWidth(item.text.c_str());
        const int32_t left = item.centred ? mWidth / 2 - width / 2 : item.x;
        const int32_t right = item.centred ? mWidth / 2 + width / 2 : item.x + width;
        // Left and top edges belong to the item, right and bottom ones do not, so a point on the
        // border of two rows hits only the lower one.
        if (x < left || x >= right || y < item.y || y >= item.y + item.height)
            continue;
        for (int32_t s = 0; s < mSelectableCount; ++s) {
            if (mSelectionList[s] == i) {
                mSelection = s;
                return true;
            }
        }
    }
    return false;
}

// The fringe counts only together with the bar; without a bar the result is 0.
int32_t MenuPage::GetBarRight() const {
    if (!mMenuBar)
        return 0;
    return mMenuBar->Width() + (mMenuBarFringe ? mMenuBarFringe->Width() : 0);
}

void MenuPage::Draw() {
    if (Surface* target = GetMenuTarget())
        Draw(*target);
}

// Draws from back to front: the bar with its fringe, the texts, then the marker.
void MenuPage::Draw(Surface& target) {
    RefreshScreen();
    if (mMenuBar) {
        BlitClipped(*mMenuBar, target, 0, 0);
        if (mMenuBarFringe)
            BlitClipped(*mMenuBarFringe, target, mMenuBar->Width(), 0);
    }
    for (int32_t i = 0; i < mItemCount; ++i) {
        const MenuItem& item = mItems[i];
        const int32_t x = GetDrawnX(item);
        mFonts.Get(item.font).DrawOutlined(item.text.c_str(), x, item.y, mWidth - x,
                                           mHeight - item.y, target, kTextColour);
    }
    const MenuItem* selected = GetItem(GetSelectedItem());
    if (selected && mSelectMarker) {
        // The marker sits 34 units left of the text as drawn, which is 68 pixels on a screen 1280
        // wide, and so follows centred items too.
        const int32_t x = RoundToInt(GetDrawnX(*selected) - mWidth * 34.0 / 640.0);
        const int32_t lift = mWidth <= 320 ? 8 : 16;
        // The lift is in pixels and does not grow with the screen. With a font height of 25 and a
        // lift of 16, 25 * 0.64 - 16 = 0, so the marker's top is level with the item's.
        const int32_t y = RoundToInt(selected->y + selected->fontHeight * 0.64 - lift);
        BlitClipped(*mSelectMarker, target, x, y);
    }
}
