/*
 * Checks an open-addressing hash table with a fixed number of slots: which slot a key starts at,
 * how colliding keys move on to the next free slot, and what lookups return after removals,
 * duplicates and refused inserts. Exact slot numbers are compared, so a change to the hash or to
 * the probing order fails here even if lookups still work. The last test runs a long pseudo-random
 * mix of inserts and removals and compares the lookups with a plain scan over the slots.
 */
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Table = HashTable<String, int>;

} // namespace

struct SlotCase {
    const char* key;
    int slots;
    int expected; // (length x sum of signed bytes) mod slots, the product taken unsigned
};

class HashTableStartSlot : public testing::TestWithParam<SlotCase> {};

TEST_P(HashTableStartSlot, AKeyGoesToItsStartSlotInAnEmptyTable) {
    const SlotCase& c = GetParam();
    // The second argument is the value Find returns for a key that is absent, the third the number
    // of slots.
    Table table(String(), 0, c.slots);
    EXPECT_EQ(table.Hash(c.key), c.expected);
    EXPECT_EQ(table.Find(c.key), 0) << "a new table holds nothing";
    ASSERT_TRUE(table.Insert(c.key, 42));
    EXPECT_TRUE(table.IsOccupied(c.expected));
    EXPECT_TRUE(table.GetKey(c.expected) == c.key);
    EXPECT_EQ(table.Find(c.key), 42);
}

// The bytes of "abc" add up to 294; times the length 3 this is 882, and 882 mod 500 is 382. Bytes
// from 0x80 up count as negative: "\xff\xfe" sums to -3, and the product -6 wraps to 4294967290,
// which leaves 290. Signed arithmetic would give a negative slot instead. The last case shows that
// "" is an accepted key, unlike a String without a buffer.
INSTANTIATE_TEST_SUITE_P(
    Keys, HashTableStartSlot,
    testing::Values(SlotCase{"abc", 500, 382}, // 3 x 294 = 882
                    SlotCase{"abc", 255, 117}, SlotCase{"abc", 731, 151}, SlotCase{"abc", 257, 111},
                    SlotCase{"Walk", 500, 96},                // 4 x 399 = 1596
                    SlotCase{"walk", 500, 224},               // 4 x 431 = 1724
                    SlotCase{"Bip01 Spine", 255, 208},        // 11 x 923 = 10153
                    SlotCase{"explosion.wav", 731, 305},      // 13 x 1373 = 17849
                    SlotCase{"sounds\\fire01.wav", 257, 190}, // 17 x 1659 = 28203
                    SlotCase{"ooo", 500, 499},                // 3 x 333 = 999
                    SlotCase{"caf\xe9", 500, 100},            // 4 x (298 - 23) = 1100
                    SlotCase{"\xff\xfe", 500, 290},           // 2 x -3 = -6, as 2^32 - 6
                    SlotCase{"\x80", 731, 60},                // -128, as 2^32 - 128
                    SlotCase{"", 500, 0}));                   // a string with a buffer but no text

struct ProbeCase {
    int slots;
    std::vector<const char*> keys; // inserted in this order
    std::vector<int> slotsTaken;
};

class HashTableProbe : public testing::TestWithParam<ProbeCase> {};

TEST_P(HashTableProbe, CollidingKeysTakeTheNextFreeSlotWrappingToZero) {
    const ProbeCase& c = GetParam();
    Table table(String(), 0, c.slots);
    // The values start at 1 because 0 is what Find returns for a missing key in this table.
    for (size_t i = 0; i < c.keys.size(); ++i)
        ASSERT_TRUE(table.Insert(c.keys[i], int(i) + 1));
    for (size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_EQ(table.FindSlot(table.Hash(c.keys[i]), c.keys[i]), c.slotsTaken[i]) << c.keys[i];
        EXPECT_EQ(table.Find(c.keys[i]), int(i) + 1);
    }
}

// In the table of three slots "a" takes its start slot 1. "d" also starts at 1 and moves on to 2,
// and "b" starts at 2, finds it taken and wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Collisions, HashTableProbe,
    testing::Values(ProbeCase{500, {"abc", "cba", "bca"}, {382, 383, 384}}, // anagrams share a sum
                    ProbeCase{500, {"ooo", "nop", "pon"}, {499, 0, 1}}, // start at the last slot
                    ProbeCase{3, {"a", "d", "b"}, {1, 2, 0}}));         // 97, 100, 98 mod 3

TEST(HashTable, RemovingAKeyNeitherHidesTheKeysBehindItNorWastesItsSlot) {
    Table table(String(), 0, 500);
    table.Insert("abc", 1);
    table.Insert("cba", 2);
    table.Insert("bca", 3);
    // The three anagrams start at 382 and fill 382 to 384, so this frees the slot in the middle of
    // the chain.
    ASSERT_TRUE(table.Remove(table.FindSlot(table.Hash("cba"), "cba")));
    EXPECT_FALSE(table.IsOccupied(383));
    EXPECT_EQ(table.Find("cba"), 0);
    // "bca" sits in slot 384, so the lookup must not stop at the slot freed before it.
    EXPECT_EQ(table.Find("bca"), 3);
    table.Insert("bac", 4);
    EXPECT_EQ(table.FindSlot(382, "bac"), 383);
}

TEST(HashTable, ADuplicateTakesASecondSlotAndTheFirstIsFoundUntilRemoved) {
    Table table(String(), 0, 500);
    table.Insert("walk", 1);
    // An insert does not look for an equal key, so the first value is not replaced; the second
    // goes into the next free slot.
    table.Insert("walk", 2);
    EXPECT_TRUE(table.IsOccupied(224));
    EXPECT_TRUE(table.IsOccupied(225));
    EXPECT_EQ(table.Find("walk"), 1);
    table.Remove(224);
    EXPECT_EQ(table.Find("walk"), 2);
}

TEST(HashTable, LookupsAreCaseSensitive) {
    Table table(String(), 0, 500);
    table.Insert("Walk", 1);
    table.Insert("walk", 2);
    EXPECT_EQ(table.Find("Walk"), 1);
    EXPECT_EQ(table.Find("walk"), 2);
    EXPECT_EQ(table.Find("WALK"), 0);
}

TEST(HashTable, AFullTableRefusesAnInsertAndKeepsWhatItHolds) {
    ContainerTestLog log;
    Table table(String(), -1, 3);
    ASSERT_TRUE(table.Insert("a", 1));
    ASSERT_TRUE(table.Insert("d", 2));
    ASSERT_TRUE(table.Insert("b", 3));
    // "e" starts at 101 mod 3 = 2 and finds all three slots taken, so the probe has to end after
    // one full turn.
    EXPECT_FALSE(table.Insert("e", 4));
    ASSERT_EQ(log.GetRecords().size(), 1u);
    EXPECT_NE(log.GetText().find("no free slot for [e]"), std::string::npos);

    int occupied = 0;
    for (int slot = 0; slot < table.GetSlotCount(); ++slot)
        occupied += table.IsOccupied(slot);
    EXPECT_EQ(occupied, 3);
    EXPECT_EQ(table.Find("a"), 1);
    EXPECT_EQ(table.Find("d"), 2);
    EXPECT_EQ(table.Find("b"), 3);
    EXPECT_EQ(table.Find("e"), -1);
}

TEST(HashTable, SlotNumbersOutsideTheTableAndTheEmptyKeyAreRefused) {
    ContainerTestLog log;
    Table table(String(), 0, 5);
    table.Insert("a", 1);
    EXPECT_FALSE(table.Remove(-1));
    EXPECT_FALSE(table.Remove(5));
    EXPECT_EQ(table.FindSlot(-1, "a"), -1);
    EXPECT_EQ(table.FindSlot(5, "a"), -1);
    EXPECT_EQ(table.Find("a"), 1);

    // This refusal is logged. The single record also shows that the slot numbers refused above
    // were turned down without a message.
    EXPECT_FALSE(table.Insert(String(), 9));
    EXPECT_EQ(log.GetRecords().size(), 1u);
    EXPECT_EQ(table.Find(String()), 0);
}

// Lookups answer as a forward probe over every slot would: the first slot from the start slot
// on, wrapping, that holds the key; on a small table crowded with colliding keys, duplicates
// and removals.
TEST(HashTable, LookupsFindWhatAProbeOfEverySlotWouldFind) {
    constexpr int kSlots = 37;
    Table table(String(), -1, kSlots);
    // Short keys over few letters: many share a start slot, some are the same key twice.
    const auto key = [](unsigned n) {
        // The first letter is skipped for odd n, so 3 and 5 both give "ba". n and n + 36 also give
        // the same key, which leaves 30 different keys for the 72 numbers.
        char text[4] = {char('a' + n % 3), char('a' + n / 3 % 3), char('a' + n / 9 % 4), 0};
        return String(text + n % 2);
    };
    const auto probe = [&](int start, const String& wanted) {
        for (int i = 0; i < kSlots; ++i) {
            const int slot = (start + i) % kSlots;
            if (table.IsOccupied(slot) && table.GetKey(slot) == wanted)
                return slot;
        }
        return -1;
    };
    unsigned seed = 7;
    // The seed is fixed, so a failing step can be repeated. The upper 16 bits are used because the
    // low bits of such a generator repeat after short periods.
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 2000; ++step) {
        const String k = key(next() % 72);
        // Inserts are about twice as frequent as removals, so the table stays crowded. If the key
        // is absent, FindSlot gives -1 and Remove refuses it.
        if (next() % 3 == 0) {
            table.Remove(table.FindSlot(table.Hash(k), k));
        } else {
            table.Insert(k, step);
        }
        const String asked = key(next() % 72);
        // The start is unrelated to the key's own hash, so lookups that begin in the middle of a
        // chain or outside it are compared too.
        const int start = int(next() % kSlots);
        ASSERT_EQ(table.FindSlot(start, asked), probe(start, asked)) << "step " << step;
        const int first = probe(table.Hash(asked), asked);
        ASSERT_EQ(table.Find(asked), first < 0 ? -1 : table.GetValue(first)) << "step " << step;
    }
}
