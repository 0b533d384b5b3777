#pragma once
// A fixed-size open-addressing table keyed by String (motions and bones by name, sound buffers
// by file name). It never grows and allocates nothing after construction.
//
// A key starts at slot (length x sum of its bytes as signed 8-bit numbers) mod slot count and
// probes forward, wrapping past the last slot to slot 0. Lookups do not stop at a free slot,
// so freeing a slot never hides a key behind it: a miss compares every slot. Inserting a key
// twice takes two slots, and Find keeps returning the first.
//
// Where the plain rule would misbehave: the product is taken as an unsigned 32-bit number, so
// a key with bytes of 0x80 and above (or a very long one) still lands in a slot; an insert
// into a full table, or of the empty key, is refused and logged instead of writing outside the
// table; a slot number outside the table is never touched.
//
// The keys of each start slot are also chained in slot order, so a lookup compares only the
// keys that share its start slot and finds the same slot the forward probe would.

#include <cstdint>
#include <vector>

// Log lines for refused inserts.
void ReportHashTableFull(const char* key, int slotCount);
void ReportHashTableEmptyKey();

template <typename K, typename V>
class HashTable {
public:
    // A slot count below 1 is taken as 1.
    HashTable(K emptyKey, V emptyValue, int slotCount)
        : mSlotCount(slotCount < 1 ? 1 : slotCount), mKeys(mSlotCount, emptyKey),
          mValues(mSlotCount, emptyValue), mEmptyKey(emptyKey), mEmptyValue(emptyValue),
          mEmptyKeyHash(Hash(mEmptyKey)), mHashes(mSlotCount, mEmptyKeyHash),
          mFirstOfHash(mSlotCount, kNoSlot), mNextOfHash(mSlotCount, kUnlinked) {}

    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    virtual ~HashTable() = default;

    int Hash(const K& key) const {
        const uint32_t length = key.Length();
        const char* text = key.GetText();
        uint32_t sum = 0;
        for (uint32_t i = 0; i < length; ++i)
            sum += uint32_t(int32_t(int8_t(text[i])));
        return int((length * sum) % uint32_t(mSlotCount));
    }

    // The first slot from start on, wrapping, whose key equals key; -1 when none does or
    // start is not a slot.
    int FindSlot(int start, const K& key) const { return FindFrom(start, key, Hash(key)); }

    // The value stored under key, or the empty value.
    V Find(const K& key) const {
        const int hash = Hash(key);
        const int slot = FindFrom(hash, key, hash);
        return slot < 0 ? mEmptyValue : mValues[slot];
    }

    // Stores the pair in the first free slot from the key's start slot. False, with a log
    // line, when no slot is free or key is the empty key (which would read as a free slot).
    bool Insert(const K& key, const V& value) {
        if (key == mEmptyKey) {
            ReportHashTableEmptyKey();
            return false;
        }
        const int hash = Hash(key);
        const int slot = FindFrom(hash, mEmptyKey, mEmptyKeyHash);
        if (slot < 0) {
            ReportHashTableFull(key.GetText(), mSlotCount);
            return false;
        }
        mKeys[slot] = key;
        mValues[slot] = value;
        mHashes[slot] = hash;
        Link(slot, hash);
        return true;
    }

    // Frees a slot that FindSlot returned. The caller deletes what the value points to first,
    // when it owns it. False for a slot number outside the table (such as FindSlot's -1).
    bool Remove(int slot) {
        if (slot < 0 || slot >= mSlotCount)
            return false;
        Unlink(slot);
        mKeys[slot] = mEmptyKey;
        mValues[slot] = mEmptyValue;
        mHashes[slot] = mEmptyKeyHash;
        return true;
    }

    // For owners that walk every slot. slot must lie in 0 .. GetSlotCount() - 1.
    int GetSlotCount() const { return mSlotCount; }
    bool IsOccupied(int slot) const { return !(mKeys[slot] == mEmptyKey); }
    const K& GetKey(int slot) const { return mKeys[slot]; }
    const V& GetValue(int slot) const { return mValues[slot]; }

private:
    static constexpr int kNoSlot = -1;
    static constexpr int kUnlinked = -2;

    int FindFrom(int start, const K& key, int hash) const {
        if (start < 0 || start >= mSlotCount)
            return -1;
        if (!(key == mEmptyKey)) {
            // The first match at or after start, else the first before it.
            int wrapped = -1;
            for (int slot = mFirstOfHash[hash]; slot >= 0; slot = mNextOfHash[slot]) {
                if (!(mKeys[slot] == key))
                    continue;
                if (slot >= start)
                    return slot;
                if (wrapped < 0)
                    wrapped = slot;
            }
            return wrapped;
        }
        for (int slot = start; slot < mSlotCount; ++slot) {
            if (Holds(slot, key, hash))
                return slot;
        }
        for (int slot = 0; slot < start; ++slot) {
            if (Holds(slot, key, hash))
                return slot;
        }
        return -1;
    }

    // Equal keys have equal hashes, so most slots are passed without comparing texts.
    bool Holds(int slot, const K& key, int hash) const {
        return mHashes[slot] == hash && mKeys[slot] == key;
    }

    // Puts the slot into its start slot's chain, which runs in slot order.
    void Link(int slot, int hash) {
        int* next = &mFirstOfHash[hash];
        while (*next >= 0 && *next < slot)
            next = &mNextOfHash[*next];
        mNextOfHash[slot] = *next;
        *next = slot;
    }

    void Unlink(int slot) {
        if (mNextOfHash[slot] == kUnlinked)
            return;
        int* next = &mFirstOfHash[mHashes[slot]];
        while (*next != slot)
            next = &mNextOfHash[*next];
        *next = mNextOfHash[slot];
        mNextOfHash[slot] = kUnlinked;
    }

    int mSlotCount;
    std::vector<K> mKeys;
    std::vector<V> mValues;
    K mEmptyKey;
    V mEmptyValue;
    int mEmptyKeyHash;
    std::vector<int> mHashes;      // each slot's key's hash
    std::vector<int> mFirstOfHash; // per start slot, the first slot holding one of its keys
    std::vector<int> mNextOfHash;  // per slot, the next of its chain; kUnlinked when free
};
