#pragma once
// Splits a text stream into tokens for the texture-list and model-list readers: words separated
// by blanks and tabs, or text between double quotes (blanks kept). "//" to the end of the line
// and "/* ... */" across lines are comments where a token could start; inside a word they are
// part of it. Lines are read in pieces of at most 1023 characters; a line's trailing carriage
// return is dropped, so files with either line end read the same.

#include <cstddef>
#include <iosfwd>

class TokenReader {
public:
    static constexpr size_t kBufferSize = 1024;

    TokenReader() = default;
    explicit TokenReader(std::istream& stream) { Attach(stream); }

    // Starts reading `stream` (not owned) from its current position.
    void Attach(std::istream& stream);

    // Reads the next token; false with an empty token at the end of the input, after a read
    // failure and inside a block comment that never closes.
    bool NextToken();

    const char* GetToken() const { return mToken; }

private:
    bool ReadLine();   // false at the end of the input
    bool EndOfInput(); // sets the end flag; always false
    bool SkipBlockComment();
    void ReadQuoted();
    void ReadPlain();

    std::istream* mStream = nullptr;
    bool mEnd = false;
    char mLine[kBufferSize] = {};
    size_t mCursor = 0;
    char mToken[kBufferSize] = {};
};
