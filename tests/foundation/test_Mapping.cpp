/*
 * Exercises Mapping as an insertion-ordered list of key and value pairs that keeps duplicate keys.
 * Each LookupCase is loaded through Add and then queried once with Find, while the later tests
 * cover removal during a walk, ownership of pointed-to objects and copying of stored values.
 * Resource::alive carries the live object count through the ownership test, which shows whether an
 * object was deleted.
 */
#include "foundation/DynamicArray.h"
#include "foundation/Filename.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Resource {
    static int alive;
    Resource() { ++alive; }
    virtual ~Resource() { --alive; }
};
int Resource::alive = 0;

} // namespace

struct LookupCase {
    std::vector<std::pair<const char*, int>> added;
    const char* key;
    bool found;
    int value; // expected value, or the untouched one when not found
};

class MappingLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(MappingLookup, FindReturnsTheFirstPairWithAnEqualKey) {
    const LookupCase& c = GetParam();
    Mapping<String, int> mapping;
    for (const auto& [key, value] : c.added)
        EXPECT_TRUE(mapping.Add(key, value));
    EXPECT_EQ(mapping.GetCount(), int(c.added.size())) << "duplicates are kept";
    // No case adds -1, so a Find that wrote to its output on a miss would be noticed.
    int value = -1;
    EXPECT_EQ(mapping.Find(c.key, value), c.found);
    EXPECT_EQ(value, c.value);
}

// With b=5, a=1, b=6, a=2 added, looking up "b" must give 5, the earlier of its two pairs. The
// other cases pin that a prefix does not match, that case counts, and that an empty key is an
// ordinary key.
INSTANTIATE_TEST_SUITE_P(
    Keys, MappingLookup,
    testing::Values(LookupCase{{}, "a", false, -1}, LookupCase{{{"a", 1}, {"a", 2}}, "a", true, 1},
                    LookupCase{{{"b", 5}, {"a", 1}, {"b", 6}, {"a", 2}}, "b", true, 5},
                    LookupCase{{{"a", 1}, {"ab", 2}}, "ab", true, 2},
                    LookupCase{{{"a", 1}}, "A", false, -1}, LookupCase{{{"a", 1}}, "", false, -1},
                    LookupCase{{{"", 3}}, "", true, 3}));

TEST(Mapping, PairsStayInInsertionOrderAndCanBeDroppedWhileWalking) {
    Mapping<Filename, int> mapping;
    mapping.Add("x.sob", 1);
    mapping.Add("y.sob", 2);
    mapping.Add("x.sob", 3);
    for (auto it = mapping.Begin(); !it.IsAtEnd();) {
        // The walk steps on before the removal, because RemoveAt takes away the pair that current
        // stands on.
        auto current = it;
        ++it;
        if (mapping.GetAt(current)->mKey == "x.sob")
            mapping.RemoveAt(current);
    }
    ASSERT_EQ(mapping.GetCount(), 1);
    EXPECT_EQ(mapping.GetHead()->mValue, 2);
    int value = 0;
    EXPECT_FALSE(mapping.Find("x.sob", value));
}

TEST(Mapping, DestroyingLeavesPointeesAliveAndDeleteAllDeletesThem) {
    Resource* kept[3] = {new Resource, new Resource, new Resource};
    {
        Mapping<String, Resource*> mapping;
        mapping.Add("one", kept[0]);
        mapping.Add("two", kept[1]);
        mapping.Add("three", kept[2]);
    }
    EXPECT_EQ(Resource::alive, 3);

    Mapping<String, Resource*> owner;
    owner.Add("one", kept[0]);
    // A null value sits among the real ones, so DeleteAll has to get past it and still delete all
    // three objects.
    owner.Add("none", nullptr);
    owner.Add("two", kept[1]);
    owner.Add("three", kept[2]);
    // This is the only place where the three objects are deleted; it also has to empty the
    // mapping.
    owner.DeleteAll();
    EXPECT_EQ(Resource::alive, 0);
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(owner.GetHead(), nullptr);
}

TEST(Mapping, AValueHeldByValueIsFoundAsAnIndependentCopy) {
    struct Properties {
        DynamicArray<String> frames;
    };
    Mapping<String, Properties> mapping;
    Properties stored;
    stored.frames[0] = "frame0";
    mapping.Add("water", stored);

    Properties found;
    ASSERT_TRUE(mapping.Find("water", found));
    // The change goes to the caller's copy. The second Find would see "changed" if the array's
    // storage were shared with the stored value.
    found.frames[0] = "changed";
    Properties again;
    ASSERT_TRUE(mapping.Find("water", again));
    EXPECT_TRUE(again.frames[0] == "frame0");
}
