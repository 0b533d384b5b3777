#pragma once
// Expands a Huffman-coded file (the terrain's ".tgz" form) into the bytes it encodes.
//
// The coded file is a bit stream, each byte taken from its most significant bit; a field of n
// bits is an unsigned number with its first bit most significant.
//   1. 1 bit: 1 = 256 presence bits follow, one per byte symbol 0..255;
//      0 = a 5-bit n follows, then n + 1 byte symbols of 8 bits that are present.
//      The end symbol 256 is always present.
//   2. For each present symbol, 0..256 in order: 1 bit choosing the length field's width
//      (1: 8 bits, 0: 5 bits), the field (code length - 1), then the code's bits, first first.
//   3. The data: codes back to back, ending with the end symbol's code. The rest is ignored.

#include <cstdio>

// Expands the whole of input into output; the caller opens and closes both. An empty input
// gives an empty output. Returns false, with a log line, when the input ends before its end
// symbol, its codes are not a prefix code, its data holds a code that is not in the table, or
// the output cannot be written. What was written before the fault stays in output: a caller
// that gets false discards the output.
bool HuffmanDecoder(std::FILE* input, std::FILE* output);
