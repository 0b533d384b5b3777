#pragma once
// The chat and console entry line of the panel: the text being typed, with a '_' cursor while
// typing, or, while playing, the tooltip of the control under the pointer.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>

class Surface;

class ChatLine {
public:
    static constexpr uint32_t kMaxTyped = 61;
    static constexpr size_t kTextSize = 64;
    static constexpr uint8_t kBackspace = 255;
    // The colour value every interface text is drawn in.
    static constexpr uint32_t kTextColour = 0xD2FF;

    bool Create(const platform::Rect* rect);
    // A typed character (below 128) or Backspace (255); false when refused.
    bool OnChar(uint8_t character);
    // Hands the typed text, without its cursor, to the chat or the console and empties the
    // line; an empty line sends nothing.
    void SendChat();
    void ExecuteConsole();
    // Only while playing: a tooltip of at most 63 bytes; an empty one shows the cursor alone.
    void SetText(const char* text);
    void Clear();
    void Draw(Surface* target, int32_t x, int32_t y);

    uint32_t GetLength() const { return mLength; }
    const char* GetText() const { return mText; }
    const platform::Rect& GetRect() const { return mRect; }

private:
    // Cuts the cursor off and hands the text on; false when nothing was typed.
    bool TakeTyped();
    void PutCursor();

    platform::Rect mRect;
    uint32_t mLength = 0;
    char mText[kTextSize] = {};
};
