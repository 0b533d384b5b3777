#pragma once
// The program's association list from a String or Filename key to a value: a list of pairs in
// insertion order. Add keeps duplicates and Find returns the first pair with an equal key
// (byte for byte, case-sensitive; owners that want case-blind names lower-case their keys).
// The mapping never deletes what pointer values point to, except through DeleteAll.

#include "foundation/SinglyLinkedList.h"

#include <type_traits>

template <typename K, typename V>
struct MappingPair {
    K mKey;
    V mValue; // destroyed before the key
};

template <typename K, typename V>
class Mapping : public SinglyLinkedList<MappingPair<K, V>> {
public:
    using Pair = MappingPair<K, V>;

    // Appends without looking for the key; always true.
    bool Add(const K& key, const V& value) {
        this->Append(Pair{key, value});
        return true;
    }

    // On a miss, value is left as it was.
    bool Find(const K& key, V& value) const {
        for (auto it = this->Begin(); !it.IsAtEnd(); ++it) {
            const Pair* pair = this->GetAt(it);
            if (pair->mKey == key) {
                value = pair->mValue;
                return true;
            }
        }
        return false;
    }

    // Deletes every non-null pointee, then every pair: for owners of what they map to.
    void DeleteAll() requires std::is_pointer_v<V> {
        for (auto it = this->Begin(); !it.IsAtEnd(); ++it)
            delete this->GetAt(it)->mValue;
        this->RemoveAll();
    }
};
