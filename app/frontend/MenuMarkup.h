#pragma once
// The menu markup: a page is a text of words and dollar-sign codes ($B begin an item, $E end
// it, $F font, $T text field, $V value, $N not selectable, $C centred, $X and $Y offsets, $2
// second column). Page texts come from the string table; list builders append to them, and
// anything that did not come from our own data (names from the network, the save index, the
// keyboard) is made markup-safe before it is appended.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What NextMarkupToken returns besides a code character ('2', 'B', 'C', 'E', 'F', 'N', 'T',
// 'V', 'X', 'Y').
constexpr int kMarkupEnd = -2;
constexpr int kMarkupWord = -1;
constexpr int kMarkupUnknownCode = -3;

// Reads the next token at `cursor` and moves it on. A word (at most wordSize - 1 characters,
// the rest dropped) is left in `word`. White space separates words; a "$" ends a word and
// starts a code. The words the interpreter reads fit a 512-byte buffer.
int NextMarkupToken(const char*& cursor, char* word, size_t wordSize);

// The leading decimal number of a text as the menus read numbers: optional blanks and sign,
// then digits; 0 when there is none. Values beyond 32 bits are clamped.
int32_t MarkupNumber(const char* text);

// Untrusted text made fit to stand as words of an item: dollar signs and control characters
// are dropped, and the result is cut to `maxLength` characters.
std::string MakeMarkupSafe(std::string_view text, size_t maxLength);

// A page's markup while it is put together. Appends are cut at the capacity, so builders that
// add names or file lists can never run past it.
class MarkupText {
public:
    static constexpr size_t kPageCapacity = 8192;

    explicit MarkupText(size_t capacity = kPageCapacity) : mCapacity(capacity) {}

    // Appends what fits; false when the text was cut.
    bool Append(std::string_view text);
    void Clear() { mText.clear(); }

    const char* c_str() const { return mText.c_str(); }
    size_t size() const { return mText.size(); }
    size_t capacity() const { return mCapacity; }
    const std::string& str() const { return mText; }

private:
    std::string mText;
    size_t mCapacity;
};
