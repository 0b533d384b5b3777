#pragma once
// The number-level pieces of the math types' stream forms. Binary forms are little-endian
// 32-bit floats written one by one, so stored files do not depend on the host's layout.

#include <cstddef>
#include <istream>
#include <ostream>

// Reads one number, skipping one character at a time whatever cannot start a number (brackets,
// commas, blanks). A stream that is not good, or ends before a number, leaves value unchanged.
std::istream& ReadFloatText(std::istream& stream, float& value);

// Reads count numbers with ReadFloatText; those the stream does not supply keep their values.
std::istream& ReadFloatsText(std::istream& stream, float* values, std::size_t count);

// Skips white space and consumes expected when it comes next; anything else is left unread.
std::istream& ExpectChar(std::istream& stream, char expected);

// Writes "<v0{separator}v1...>" with the stream's ordinary float insertion.
std::ostream& WriteFloatTuple(std::ostream& stream, const float* values, std::size_t count,
                              const char* separator);

std::ostream& WriteFloatsBinary(std::ostream& stream, const float* values, std::size_t count);

// All or nothing: on a short read the values keep what they had and the stream reports failure.
std::istream& ReadFloatsBinary(std::istream& stream, float* values, std::size_t count);
