#include "foundation/HuffmanExpander.h"

#include "foundation/Debugger.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace {

constexpr int kEndSymbol = 256;
constexpr int kSymbolCount = 257;
constexpr int kMaxCodeLength = 256;
constexpr uint32_t kInnerNode = 257;

// Reads the coded stream bit by bit. Past the end of the input it yields 0 bits and marks
// itself truncated, so no loop can spin on a missing byte.
struct HuffmanBitReader {
    std::FILE* input;
    int current = 0;  // the byte being taken apart
    int bitsLeft = 0; // its bits not yet used
    bool truncated = false;
};

int HuffmanReadBit(HuffmanBitReader& reader) {
    if (reader.bitsLeft == 0) {
        const int next = std::getc(reader.input);
        if (next == EOF) {
            reader.truncated = true;
            return 0;
        }
        reader.current = next;
        reader.bitsLeft = 8;
    }
    --reader.bitsLeft;
    return (reader.current >> reader.bitsLeft) & 1;
}

uint32_t HuffmanReadBits(int count, HuffmanBitReader& reader) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 1 | uint32_t(HuffmanReadBit(reader));
    return value;
}

struct HuffmanCode {
    std::bitset<kMaxCodeLength> bits; // bit 0 is read first
    uint32_t length = 0;
    bool present = false;
};

using HuffmanCodeTable = std::array<HuffmanCode, kSymbolCount>;

// False when the input ends inside the table.
bool HuffmanReadCodeTable(HuffmanBitReader& reader, HuffmanCodeTable& table) {
    if (HuffmanReadBit(reader)) {
        for (int symbol = 0; symbol < kEndSymbol; ++symbol)
            table[symbol].present = HuffmanReadBit(reader) != 0;
    } else {
        const uint32_t listed = HuffmanReadBits(5, reader) + 1;
        for (uint32_t i = 0; i < listed; ++i)
            table[HuffmanReadBits(8, reader)].present = true;
    }
    table[kEndSymbol].present = true;
    for (HuffmanCode& code : table) {
        if (!code.present)
            continue;
        const int width = HuffmanReadBit(reader) ? 8 : 5;
        code.length = HuffmanReadBits(width, reader) + 1;
        for (uint32_t i = 0; i < code.length; ++i)
            code.bits[i] = HuffmanReadBit(reader) != 0;
        if (reader.truncated)
            return false;
    }
    return !reader.truncated;
}

struct HuffmanNode {
    uint32_t value = kInnerNode; // a symbol at a leaf
    int32_t child[2] = {-1, -1}; // indices of the zero-child and the one-child
};

// The tree lives in one array, root first. Returns the first symbol whose code runs through
// or onto another code, or -1 when the codes form a prefix code.
int HuffmanBuildTree(const HuffmanCodeTable& table, std::vector<HuffmanNode>& tree) {
    tree.assign(1, HuffmanNode{});
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
        const HuffmanCode& code = table[symbol];
        if (!code.present)
            continue;
        int32_t node = 0;
        for (uint32_t i = 0; i < code.length; ++i) {
            if (tree[node].value != kInnerNode)
                return symbol;
            const int bit = code.bits[i] ? 1 : 0;
            if (tree[node].child[bit] < 0) {
                tree[node].child[bit] = int32_t(tree.size());
                tree.emplace_back();
            }
            node = tree[node].child[bit];
        }
        const HuffmanNode& end = tree[node];
        if (end.value != kInnerNode || end.child[0] >= 0 || end.child[1] >= 0)
            return symbol;
        tree[node].value = uint32_t(symbol);
    }
    return -1;
}

bool Refuse(const char* reason) {
    gDebugger << "HuffmanDecoder: " << reason << '\n' << std::flush;
    gDebugger.Flush();
    return false;
}

// Walks the tree from the root for each symbol until the end symbol.
bool HuffmanDecodeData(HuffmanBitReader& reader, const std::vector<HuffmanNode>& tree,
                       std::FILE* output) {
    for (;;) {
        int32_t node = 0;
        while (tree[node].value == kInnerNode) {
            const int bit = HuffmanReadBit(reader);
            if (reader.truncated)
                return Refuse("the coded input ends before its end symbol");
            node = tree[node].child[bit];
            if (node < 0)
                return Refuse("the coded data holds a code that is not in its table");
        }
        if (tree[node].value == kEndSymbol)
            return true;
        if (std::putc(int(tree[node].value), output) == EOF)
            return Refuse("could not write the expanded output");
    }
}

} // namespace

bool HuffmanDecoder(std::FILE* input, std::FILE* output) {
    if (!input || !output)
        return Refuse("no coded input or no output to expand into");
    HuffmanBitReader reader{input};
    const int first = std::getc(input);
    if (first == EOF)
        return std::ferror(input) ? Refuse("could not read the coded input") : true;
    reader.current = first; // the byte read ahead is the first byte of the bit stream
    reader.bitsLeft = 8;

    HuffmanCodeTable table;
    if (!HuffmanReadCodeTable(reader, table))
        return Refuse("the coded input ends inside its code table");
    std::vector<HuffmanNode> tree;
    const int clash = HuffmanBuildTree(table, tree);
    if (clash >= 0) {
        gDebugger << "HuffmanDecoder: the code of symbol " << clash << " clashes with another code"
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    if (!HuffmanDecodeData(reader, tree, output))
        return false;
    if (std::fflush(output) != 0 || std::ferror(output))
        return Refuse("could not write the expanded output");
    return true;
}
