/*
 * Turns bytes into a self-describing Huffman bit stream: byte counts give code lengths, lengths
 * give canonical codes, and the codes go out as a table ahead of the coded data. The stages share
 * no state and pass arrays by value or reference, so a hand-made code table can enter at Encode.
 * BitWriter alone keeps a running position.
 */
#include "foundation/HuffmanEncoder.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace huffman_coding {

// mUsed counts the bits taken in the last byte. It starts at 8, so the first bit appends a byte
// and an unused writer stays empty. Bits fill from the top: with mUsed at 3 the mask is 0x10.
void BitWriter::Bit(bool bit) {
    if (mUsed == 8) {
        mBytes.push_back(0);
        mUsed = 0;
    }
    if (bit)
        mBytes.back() |= std::uint8_t(0x80 >> mUsed);
    ++mUsed;
}

void BitWriter::Bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        Bit((value >> i) & 1);
}

void BitWriter::Write(const Code& code) {
    for (bool bit : code)
        Bit(bit);
}

void WriteTable(BitWriter& out, const CodeTable& codes, Presence presence) {
    std::vector<int> listed;
    for (int symbol = 0; symbol < kEnd; ++symbol) {
        if (!codes[symbol].empty())
            listed.push_back(symbol);
    }
    // The list form stores its count minus one in 5 bits, which covers 1 to 32 symbols. An empty
    // list has no such encoding, so Auto uses presence bits for it.
    if (presence == Presence::Auto)
        presence = !listed.empty() && listed.size() <= 32 ? Presence::List : Presence::AllBits;
    if (presence == Presence::AllBits) {
        out.Bit(true);
        for (int symbol = 0; symbol < kEnd; ++symbol)
            out.Bit(!codes[symbol].empty());
    } else {
        out.Bit(false);
        out.Bits(uint32_t(listed.size() - 1), 5);
        for (int symbol : listed)
            out.Bits(uint32_t(symbol), 8);
    }
    for (const Code& code : codes) {
        if (code.empty())
            continue;
        // Length minus one fits 5 bits up to length 32; 8 bits reach length 256.
        const bool wide = code.size() > 32;
        out.Bit(wide);
        out.Bits(uint32_t(code.size() - 1), wide ? 8 : 5);
        out.Write(code);
    }
}

Bytes Encode(const Bytes& data, const CodeTable& codes, Presence presence) {
    BitWriter out;
    WriteTable(out, codes, presence);
    for (uint8_t byte : data)
        out.Write(codes[byte]);
    out.Write(codes[kEnd]);
    return out.Get();
}

CodeTable CanonicalCodes(const Lengths& lengths) {
    std::vector<int> order;
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        if (lengths[symbol] > 0)
            order.push_back(symbol);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lengths[a] < lengths[b]; });
    CodeTable codes;
    Code code;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) {
            // Adds one with a carry from the last bit, as 011 becomes 100. Lengths 1, 2, 2 give 0,
            // then 10, then 11.
            size_t bit = code.size();
            while (bit > 0 && code[bit - 1]) // add one
                code[--bit] = false;
            if (bit > 0)
                code[bit - 1] = true;
        }
        code.resize(size_t(lengths[order[i]]), false);
        codes[order[i]] = code;
    }
    return codes;
}

Lengths HuffmanLengths(const Bytes& data) {
    std::vector<long> weight(kSymbols, 0);
    for (uint8_t byte : data)
        ++weight[byte];
    weight[kEnd] = 1;
    std::vector<int> parent;
    using Item = std::pair<long, int>;
    // Smallest weight on top; equal weights go by node index, so the same data gives the same
    // tree.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    std::vector<int> leaf(kSymbols, -1);
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        if (weight[symbol] > 0) {
            leaf[symbol] = int(parent.size());
            parent.push_back(-1);
            queue.push({weight[symbol], leaf[symbol]});
        }
    }
    while (queue.size() > 1) {
        const Item a = queue.top();
        queue.pop();
        const Item b = queue.top();
        queue.pop();
        const int joined = int(parent.size());
        parent.push_back(-1);
        parent[size_t(a.second)] = parent[size_t(b.second)] = joined;
        queue.push({a.first + b.first, joined});
    }
    Lengths lengths{};
    // A leaf's depth is its code length. For the bytes aab, b and the end symbol join first, then
    // meet a: a gets 1, the others 2.
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        for (int node = leaf[symbol]; node >= 0 && parent[size_t(node)] >= 0;
             node = parent[size_t(node)])
            ++lengths[symbol];
        if (leaf[symbol] >= 0 && lengths[symbol] == 0)
            lengths[symbol] = 1; // a lone symbol still needs one bit
    }
    return lengths;
}

Bytes EncodeWithHuffmanCodes(const Bytes& data, Presence presence) {
    return Encode(data, CanonicalCodes(HuffmanLengths(data)), presence);
}

} // namespace huffman_coding

std::vector<std::uint8_t> HuffmanEncode(const std::vector<std::uint8_t>& data) {
    return huffman_coding::EncodeWithHuffmanCodes(data);
}
