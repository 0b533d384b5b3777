/*
 * Cuts tokens out of a line buffer that is refilled from the stream whenever the cursor reaches
 * its NUL. NextToken passes over blanks and comments, then leaves the rest of the token to
 * ReadQuoted or ReadPlain. Once the input has ended, the end flag holds until the next Attach.
 */
#include "foundation/TokenReader.h"

#include <istream>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

void TokenReader::Attach(std::istream& stream) {
    mStream = &stream;
    mEnd = false;
    mLine[0] = '\0';
    mCursor = 0;
    mToken[0] = '\0';
}

bool TokenReader::EndOfInput() {
    mEnd = true;
    mToken[0] = '\0';
    return false;
}

bool TokenReader::ReadLine() {
    if (!mStream || mStream->peek() == std::char_traits<char>::eof())
        return false;
    size_t length = 0;
    // One byte is kept for the NUL; the rest of a longer line is left for the next ReadLine.
    while (length < kBufferSize - 1) {
        const int c = mStream->get();
        if (c == std::char_traits<char>::eof() || c == '\n')
            break;
        mLine[length++] = static_cast<char>(c);
    }
    if (length > 0 && mLine[length - 1] == '\r')
        --length;
    mLine[length] = '\0';
    mCursor = 0;
    return true;
}

bool TokenReader::SkipBlockComment() {
    for (;;) {
        const char c = mLine[mCursor];
        if (c == '\0') {
            if (!ReadLine())
                return false;
            continue;
        }
        ++mCursor;
        if (c == '*' && mLine[mCursor] == '/') {
            ++mCursor;
            return true;
        }
    }
}

void TokenReader::ReadQuoted() {
    size_t length = 0;
    // The length needs no test: a token comes from a single line, and mToken is as large as mLine.
    // Without a closing quote the token ends with the line.
    while (mLine[mCursor] != '\0' && mLine[mCursor] != '"')
        mToken[length++] = mLine[mCursor++];
    if (mLine[mCursor] == '"')
        ++mCursor;
    mToken[length] = '\0';
}

void TokenReader::ReadPlain() {
    size_t length = 0;
    // NextToken has already stepped past the first character.
    mToken[length++] = mLine[mCursor - 1];
    while (mLine[mCursor] != '\0' && !IsBlank(mLine[mCursor]))
        mToken[length++] = mLine[mCursor++];
    if (IsBlank(mLine[mCursor]))
        ++mCursor;
    mToken[length] = '\0';
}

bool TokenReader::NextToken() {
    if (mEnd) {
        mToken[0] = '\0';
        return false;
    }
    for (;;) {
        const char c = mLine[mCursor];
        if (c == '\0') {
            if (!ReadLine())
                return EndOfInput();
            continue;
        }
        ++mCursor;
        if (c == '/' && mLine[mCursor] == '/') {
            while (mLine[mCursor] != '\0') // the rest of the line is a comment
                ++mCursor;
        } else if (c == '/' && mLine[mCursor] == '*') {
            ++mCursor;
            if (!SkipBlockComment())
                return EndOfInput();
        } else if (c == '"') {
            // An empty pair of quotes gives an empty token with true, so only the result tells the
            // end of the input.
            ReadQuoted();
            return true;
        } else if (!IsBlank(c)) {
            ReadPlain();
            return true;
        }
    }
}
