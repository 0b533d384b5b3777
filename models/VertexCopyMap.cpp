#include "models/VertexCopyMap.h"

void VertexCopyMap::Builder::Add(std::size_t entry, Direct3DLitVertex* copy) {
    if (entry < mEntries) // past the source's records there is nothing to copy from
        mAdded.emplace_back(std::uint32_t(entry), copy);
}

VertexCopyMap VertexCopyMap::Builder::Finish() const {
    VertexCopyMap map;
    map.mStarts.assign(mEntries + 1, 0);
    for (const auto& [entry, copy] : mAdded)
        ++map.mStarts[entry + 1];
    for (std::size_t e = 0; e < mEntries; ++e)
        map.mStarts[e + 1] += map.mStarts[e];
    map.mCopies.resize(mAdded.size());
    // Where each entry's next copy goes: a list kept from one map to the next.
    thread_local std::vector<std::uint32_t> next;
    next.assign(map.mStarts.begin(), map.mStarts.end() - 1);
    for (const auto& [entry, copy] : mAdded)
        map.mCopies[next[entry]++] = copy;
    return map;
}
