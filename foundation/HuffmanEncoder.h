#pragma once
// Writes the Huffman-coded form that HuffmanDecoder expands (the terrain's ".tgz" files): the
// table of present symbols and their canonical codes, then the data and the end symbol.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> HuffmanEncode(const std::vector<std::uint8_t>& data);
