#pragma once
// A dynamic_cast that searches the class tree once per kind of object. The answer of a cast
// hangs only on the object's most derived type and on which of its base parts the pointer
// names (its offset in the whole object): the kinds met are kept with where the cast leads in
// the whole object, and a kind met before costs a few comparisons instead of the search.

#include <array>
#include <cstddef>
#include <typeinfo>

template <typename To, typename From, std::size_t kKinds = 8>
class KindCast {
public:
    To* operator()(From& object) {
        const std::type_info* type = &typeid(object);
        char* whole = static_cast<char*>(dynamic_cast<void*>(&object));
        const std::ptrdiff_t part = reinterpret_cast<char*>(&object) - whole;
        for (std::size_t i = 0; i < mCount; ++i) {
            const Kind& kind = mKinds[i];
            if (kind.type == type && kind.part == part)
                return kind.leads ? reinterpret_cast<To*>(whole + kind.at) : nullptr;
        }
        To* cast = dynamic_cast<To*>(&object);
        Kind& kept = mKinds[mCount < kKinds ? mCount++ : mNextReplaced++ % kKinds];
        kept = {type, part, cast != nullptr, cast ? reinterpret_cast<char*>(cast) - whole : 0};
        return cast;
    }

private:
    struct Kind {
        const std::type_info* type;
        std::ptrdiff_t part; // where the cast object's base part starts in the whole object
        bool leads;          // false: the cast gives null
        std::ptrdiff_t at;   // where the result starts in the whole object
    };
    std::array<Kind, kKinds> mKinds{};
    std::size_t mCount = 0;
    std::size_t mNextReplaced = 0;
};
