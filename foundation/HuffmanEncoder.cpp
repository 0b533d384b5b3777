#include "foundation/HuffmanEncoder.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

namespace {

constexpr int kEnd = 256;
constexpr int kSymbols = 257;

using Code = std::vector<bool>; // first bit first; empty when the symbol is absent

class BitWriter {
public:
    void Bit(bool bit) {
        if (mUsed == 8) {
            mBytes.push_back(0);
            mUsed = 0;
        }
        if (bit)
            mBytes.back() |= std::uint8_t(0x80 >> mUsed);
        ++mUsed;
    }
    void Bits(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            Bit((value >> i) & 1);
    }
    void Write(const Code& code) {
        for (bool bit : code)
            Bit(bit);
    }
    std::vector<std::uint8_t>& Get() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
    int mUsed = 8;
};

// Code lengths of a Huffman tree over the byte counts, the end symbol counted once.
std::array<int, kSymbols> CodeLengths(const std::vector<std::uint8_t>& data) {
    std::vector<long> weight(kSymbols, 0);
    for (std::uint8_t byte : data)
        ++weight[byte];
    weight[kEnd] = 1;
    std::vector<int> parent;
    std::vector<int> leaf(kSymbols, -1);
    using Item = std::pair<long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        if (weight[size_t(symbol)] > 0) {
            leaf[size_t(symbol)] = int(parent.size());
            parent.push_back(-1);
            queue.push({weight[size_t(symbol)], leaf[size_t(symbol)]});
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
    std::array<int, kSymbols> lengths{};
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        for (int node = leaf[size_t(symbol)]; node >= 0 && parent[size_t(node)] >= 0;
             node = parent[size_t(node)])
            ++lengths[size_t(symbol)];
        if (leaf[size_t(symbol)] >= 0 && lengths[size_t(symbol)] == 0)
            lengths[size_t(symbol)] = 1; // a lone symbol still needs one bit
    }
    return lengths;
}

// Canonical codes: by length, then symbol; each code is the previous one plus one, widened.
std::array<Code, kSymbols> CanonicalCodes(const std::array<int, kSymbols>& lengths) {
    std::vector<int> order;
    for (int symbol = 0; symbol < kSymbols; ++symbol) {
        if (lengths[size_t(symbol)] > 0)
            order.push_back(symbol);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return lengths[size_t(a)] < lengths[size_t(b)]; });
    std::array<Code, kSymbols> codes;
    Code code;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) {
            size_t bit = code.size();
            while (bit > 0 && code[bit - 1])
                code[--bit] = false;
            if (bit > 0)
                code[bit - 1] = true;
        }
        code.resize(size_t(lengths[size_t(order[i])]), false);
        codes[size_t(order[i])] = code;
    }
    return codes;
}

} // namespace

std::vector<std::uint8_t> HuffmanEncode(const std::vector<std::uint8_t>& data) {
    const std::array<Code, kSymbols> codes = CanonicalCodes(CodeLengths(data));
    BitWriter out;
    out.Bit(true); // one presence bit per byte symbol
    for (int symbol = 0; symbol < kEnd; ++symbol)
        out.Bit(!codes[size_t(symbol)].empty());
    for (const Code& code : codes) {
        if (code.empty())
            continue;
        const bool wide = code.size() > 32;
        out.Bit(wide);
        out.Bits(std::uint32_t(code.size() - 1), wide ? 8 : 5);
        out.Write(code);
    }
    for (std::uint8_t byte : data)
        out.Write(codes[byte]);
    out.Write(codes[kEnd]);
    return std::move(out.Get());
}
