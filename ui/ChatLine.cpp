/*
 * Edits one fixed buffer that holds either typed text or a tooltip, and asks the interface
 * services for a redraw when it is touched. The length never counts the '_' cursor, which sits
 * just behind the text and is cut off before the line is handed on. SetText and Clear work only in
 * the playing mode, so tooltips cannot overwrite a line being typed in another mode.
 */
#include "ui/ChatLine.h"

#include "common/renderer/BitmapFont.h"
#include "ui/InterfaceServices.h"

#include <cstring>

namespace {

constexpr uint32_t kPlaying = 2;

void Invalidate() {
    if (InterfaceServices* services = GetInterfaceServices())
        services->Invalidate();
}

// Without services the line counts as playing, so SetText and Clear still work.
bool Playing() {
    InterfaceServices* services = GetInterfaceServices();
    return !services || services->GetInputMode() == kPlaying;
}

} // namespace

bool ChatLine::Create(const platform::Rect* rect) {
    if (rect)
        mRect = *rect;
    mLength = 0;
    mText[0] = '\0';
    Invalidate();
    return true;
}

void ChatLine::PutCursor() {
    mText[mLength] = '_';
    mText[mLength + 1] = '\0';
}

bool ChatLine::OnChar(uint8_t character) {
    Invalidate();
    if (character < 128) {
        // Stopping at 61 characters leaves room in the 64 bytes for the cursor and the terminator.
        if (mLength >= kMaxTyped)
            return true; // full: ignored
        mText[mLength++] = static_cast<char>(character);
        PutCursor();
        return true;
    }
    if (character != kBackspace || mLength == 0)
        return false;
    --mLength;
    PutCursor();
    return true;
}

bool ChatLine::TakeTyped() {
    Invalidate();
    if (mLength == 0)
        return false;
    mText[mLength] = '\0';
    return true;
}

void ChatLine::SendChat() {
    if (!TakeTyped())
        return;
    if (InterfaceServices* services = GetInterfaceServices())
        services->SendChatLine(mText);
    // Emptied only after the call, which is given this same buffer.
    mLength = 0;
    mText[0] = '\0';
}

void ChatLine::ExecuteConsole() {
    if (!TakeTyped())
        return;
    if (InterfaceServices* services = GetInterfaceServices())
        services->ExecuteConsoleCommand(mText);
    mLength = 0;
    mText[0] = '\0';
}

void ChatLine::SetText(const char* text) {
    if (!Playing())
        return;
    Invalidate();
    std::strncpy(mText, text ? text : "", kTextSize - 1);
    // strncpy writes no terminator when the text fills all 63 bytes.
    mText[kTextSize - 1] = '\0';
    mLength = static_cast<uint32_t>(std::strlen(mText));
    // The length stays 0, so Draw skips this cursor while playing.
    if (mLength == 0)
        std::strcpy(mText, "_");
}

void ChatLine::Clear() {
    if (!Playing())
        return;
    Invalidate();
    mLength = 0;
    mText[0] = '\0';
}

void ChatLine::Draw(Surface* target, int32_t x, int32_t y) {
    InterfaceServices* services = GetInterfaceServices();
    if (!target || !services || (Playing() && mLength == 0))
        return;
    BitmapFont* font = services->GetInterfaceFont();
    if (!font)
        return;
    const int32_t left = services->GetScreenWidth() == 640 ? x + 6 : x;
    font->DrawString(mText, left, y + 1, target->Width() - left, target->Height() - (y + 1),
                     *target, kTextColour);
}
