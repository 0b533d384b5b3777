#pragma once
// For each position or attribute of a source model, the lit vertices made from it, in the
// order they were made. All the copies lie in one run, indexed by where each entry's begin:
// a model's map is two blocks however many entries it has, not a list of its own for each.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct Direct3DLitVertex;

class VertexCopyMap {
public:
    using Copies = std::span<Direct3DLitVertex* const>;

    // Collects the copies in any order of entries; each entry keeps the order of its own.
    class Builder {
    public:
        explicit Builder(std::size_t entries = 0) : mEntries(entries) {}
        void Add(std::size_t entry, Direct3DLitVertex* copy);
        void Reserve(std::size_t copies) { mAdded.reserve(copies); }
        VertexCopyMap Finish() const;

    private:
        std::size_t mEntries;
        std::vector<std::pair<std::uint32_t, Direct3DLitVertex*>> mAdded;
    };

    class Iterator {
    public:
        Iterator(const VertexCopyMap* map, std::size_t entry) : mMap(map), mEntry(entry) {}
        Copies operator*() const { return (*mMap)[mEntry]; }
        Iterator& operator++() {
            ++mEntry;
            return *this;
        }
        bool operator==(const Iterator& other) const { return mEntry == other.mEntry; }

    private:
        const VertexCopyMap* mMap;
        std::size_t mEntry;
    };

    VertexCopyMap() = default;

    std::size_t size() const { return mStarts.empty() ? 0 : mStarts.size() - 1; }
    bool empty() const { return size() == 0; }
    Copies operator[](std::size_t entry) const {
        return {mCopies.data() + mStarts[entry], mCopies.data() + mStarts[entry + 1]};
    }
    Copies back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    void clear() {
        mStarts.clear();
        mCopies.clear();
    }

private:
    std::vector<std::uint32_t> mStarts; // one an entry and one past the last
    std::vector<Direct3DLitVertex*> mCopies;
};
