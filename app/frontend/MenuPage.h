#pragma once
// One front-end menu: up to 50 text items laid out on the screen from a markup text (see
// MenuMarkup.h), some selectable, some with values the player steps through, some editable
// text fields. Screens build a page from a string-table text and read the chosen item and its
// value back by index. Positions in the markup are in 640 x 480 units and scaled to the
// screen.

#include "app/frontend/MenuPageFonts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Surface;

struct MenuItem {
    std::string text; // what is drawn: the current value of a value item
    int32_t font = 2; // menu font 0, 1 or 2
    bool centred = false;
    int32_t x = 0, y = 0; // screen pixels
    int32_t length = 0;   // text length; 18 for a text field
    int32_t height = 0;   // hit-test height
    int32_t characterWidth = 0;
    int32_t fontHeight = 0;
    bool textField = false;
    int32_t fieldSize = 0; // the field's buffer size as the markup gave it
    std::vector<std::string> values;
    int32_t valueIndex = 0;

    int32_t GetValueCount() const { return static_cast<int32_t>(values.size()); }
};

class MenuPage {
public:
    static constexpr int kMaxItems = 50;
    static constexpr size_t kMaxItemText = 279;
    static constexpr size_t kMaxValues = 256;
    static constexpr int32_t kFieldLength = 18;
    // Typed characters a field takes before its cursor.
    static constexpr int32_t kMaxFieldCharacters = kFieldLength - 3;
    static constexpr uint32_t kTextColour = 0xD2FF;
    // Activate's results.
    static constexpr int32_t kActivated = 0, kEditingStarted = 1, kEditingEnded = 2;

    // Follows the application's screen size and the font manager's current fonts; takes its
    // bar and marker pictures from the renderer's bitmaps.
    MenuPage();
    // A fixed screen size and fonts, without pictures; for tools and tests.
    MenuPage(int32_t width, int32_t height, const MenuFonts& fonts);
    virtual ~MenuPage();
    MenuPage(const MenuPage&) = delete;
    MenuPage& operator=(const MenuPage&) = delete;

    // Clears the page, then reads the markup.
    void Build(const char* markup);
    void Clear();

    // Draws on the renderer's back buffer, or on the given surface.
    void Draw();
    void Draw(Surface& target);

    // Enter or a double click: kEditingStarted when a text field opens, kEditingEnded when the
    // open field closes, kActivated otherwise.
    int32_t Activate();
    void SelectNext();
    void SelectPrevious();
    void ValueBack();
    void ValueForward();
    // True when (x, y) hits a selectable item, which becomes the selection.
    bool HitTest(int32_t x, int32_t y);
    // A typed character for the open text field; 255 is backspace.
    void TypeChar(int32_t character);
    // Shows the item's value at its value index (the first when the index is out of range).
    void ApplyValue(int32_t item);

    // The index into the selection list, not an item index.
    int32_t GetSelection() const { return mSelection; }
    void SetSelection(int32_t selection) { mSelection = selection; }
    // The item index at the selection, or -1.
    int32_t GetSelectedItem() const;
    // Null when no item is selected.
    const char* GetSelectedText() const;
    MenuItem* GetItem(int32_t index);
    const MenuItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const { return mItemCount; }
    int32_t GetSelectableCount() const { return mSelectableCount; }
    bool IsEditing() const { return mEditing; }
    int32_t GetScreenWidth() const { return mWidth; }
    int32_t GetScreenHeight() const { return mHeight; }
    const MenuFonts& GetFonts() const { return mFonts; }

    // Where an item is drawn: centred items are placed on the screen's middle.
    int32_t GetDrawnX(const MenuItem& item) const;
    // Where the menu bar and its fringe end on the left of the screen; 0 without them.
    int32_t GetBarRight() const;

private:
    struct PendingItem;

    void RefreshScreen();
    void Emit(const PendingItem& pending);
    MenuItem* GetSelectedItemPointer();

    MenuItem mItems[kMaxItems];
    int32_t mItemCount = 0;
    int32_t mSelectionList[kMaxItems];
    int32_t mSelectableCount = 0;
    int32_t mSelection = 0;
    Surface* mSelectMarker = nullptr; // the renderer's bitmaps own these
    Surface* mMenuBar = nullptr;
    Surface* mMenuBarFringe = nullptr;
    bool mEditing = false;

    bool mFollowsApplication = false;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    MenuFonts mFonts;
};
