#pragma once
// Writes the Huffman-coded form that HuffmanDecoder expands (the terrain's ".tgz" files):
// presence, then for each present symbol a width bit, the length field and the code, then the
// data codes and the end symbol's code. The pieces are exposed for tests that build coded
// files by hand.

#include <array>
#include <cstdint>
#include <vector>

namespace huffman_coding {

constexpr int kEnd = 256;
constexpr int kSymbols = 257;

using Bytes = std::vector<std::uint8_t>;
using Code = std::vector<bool>; // first bit first; empty when the symbol is absent
using CodeTable = std::array<Code, kSymbols>;
using Lengths = std::array<int, kSymbols>;

class BitWriter {
public:
    void Bit(bool bit);
    void Bits(std::uint32_t value, int count);
    void Write(const Code& code);
    const Bytes& Get() const { return mBytes; } // the last byte padded with zero bits

private:
    Bytes mBytes;
    int mUsed = 8;
};

// How the present symbols are named: Auto lists up to 32 of them, else one bit per symbol.
enum class Presence { Auto, AllBits, List };

void WriteTable(BitWriter& out, const CodeTable& codes, Presence presence);
Bytes Encode(const Bytes& data, const CodeTable& codes, Presence presence = Presence::Auto);
// Canonical codes: by length, then symbol; each code is the previous one plus one, widened.
CodeTable CanonicalCodes(const Lengths& lengths);
// Huffman code lengths from the data's byte counts, the end symbol counted once.
Lengths HuffmanLengths(const Bytes& data);
Bytes EncodeWithHuffmanCodes(const Bytes& data, Presence presence = Presence::Auto);

} // namespace huffman_coding

std::vector<std::uint8_t> HuffmanEncode(const std::vector<std::uint8_t>& data);
