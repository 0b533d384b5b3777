/*
 * Splits menu markup into codes and words, and guards the text that goes into it. NextMarkupToken
 * is called in a loop with the same cursor and returns one token at a time. MarkupNumber reads the
 * words that serve as numbers. On the writing side, MakeMarkupSafe strips names of anything that
 * could act as a code, and MarkupText keeps the sum of the appends within its capacity.
 */
#include "app/frontend/MenuMarkup.h"

#include <cstdlib>
#include <limits>

namespace {

bool IsMarkupSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsCodeCharacter(char c) {
    switch (c) {
    case '2':
    case 'B':
    case 'C':
    case 'E':
    case 'F':
    case 'N':
    case 'T':
    case 'V':
    case 'X':
    case 'Y':
        return true;
    default:
        return false;
    }
}

} // namespace

// "$F 2 Hello$E" yields 'F', the word "2", the word "Hello" and 'E'. The character that ends a
// word is not consumed, so the "$" before E is still there for the next call.
int NextMarkupToken(const char*& cursor, char* word, size_t wordSize) {
    size_t length = 0;
    if (wordSize > 0)
        word[0] = '\0';
    for (;;) {
        const char c = *cursor;
        if (c == '\0')
            return kMarkupEnd;
        if (IsMarkupSpace(c)) {
            if (length > 0) {
                word[length] = '\0';
                return kMarkupWord;
            }
            ++cursor;
            continue;
        }
        if (c == '$') {
            if (length > 0) {
                word[length] = '\0';
                return kMarkupWord;
            }
            ++cursor;
            const char code = *cursor;
            // A "$" at the very end has no code; the cursor stays on the terminator.
            if (code == '\0')
                return kMarkupUnknownCode;
            ++cursor;
            return IsCodeCharacter(code) ? code : kMarkupUnknownCode;
        }
        // Characters beyond the buffer are skipped but still consumed, so the rest of a long word
        // does not come back as a second word.
        if (wordSize > 0 && length < wordSize - 1)
            word[length++] = c;
        ++cursor;
    }
}

int32_t MarkupNumber(const char* text) {
    if (!text)
        return 0;
    // strtoll itself stops at the 64-bit limits, so even longer digit strings reach the clamps
    // below.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::string MakeMarkupSafe(std::string_view text, size_t maxLength) {
    std::string safe;
    for (const char c : text) {
        // The length of the result is tested, so dropped characters do not count: "a$b" with a
        // limit of 2 gives "ab".
        if (safe.size() >= maxLength)
            break;
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '$' || u < 0x20 || u == 0x7F)
            continue;
        safe.push_back(c);
    }
    return safe;
}

bool MarkupText::Append(std::string_view text) {
    // One character of the capacity is kept for the terminator: a capacity of 8 holds 7
    // characters. The comparison comes first because the unsigned subtraction would wrap on a full
    // or zero-sized buffer.
    const size_t room = mCapacity > mText.size() + 1 ? mCapacity - mText.size() - 1 : 0;
    if (text.size() <= room) {
        mText.append(text);
        return true;
    }
    mText.append(text.substr(0, room));
    return false;
}
