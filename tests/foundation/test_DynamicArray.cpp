/*
 * Pins down how an array that grows on access sizes its storage, what its elements hold after
 * growing or shrinking, and how it copies. Indexing past the count raises the count to index + 1,
 * and the capacity follows in whole growth steps, which the parameterised tests check with tables
 * of numbers. The other tests cover what survives a resize, copies that share nothing with their
 * source, references into storage that is being replaced, and indexes too large to hold. Strings
 * are used where the lifetime of an element matters, ints where the numbers do.
 */
#include "foundation/DynamicArray.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

struct GrowthCase {
    int step;
    int index;
    int capacity;
    int count;
};

class DynamicArrayGrowth : public testing::TestWithParam<GrowthCase> {};

// Capacity grows to capacity + ((index - capacity) / step + 1) * step, on a read like a write.
TEST_P(DynamicArrayGrowth, ReadingAnIndexGrowsInWholeSteps) {
    const GrowthCase& c = GetParam();
    DynamicArray<int> array(c.step);
    // This read alone does the growing. With step 30 and index 75, three steps are needed, so the
    // capacity becomes 90 and the count 76.
    const int value = array[c.index];
    EXPECT_EQ(value, 0) << "new plain storage is zeroed";
    EXPECT_EQ(array.GetCapacity(), c.capacity);
    EXPECT_EQ(array.GetCount(), c.count);

    const int before = array.GetCapacity();
    (void)array[c.index / 2]; // below the count: changes nothing
    EXPECT_EQ(array.GetCapacity(), before);
    EXPECT_EQ(array.GetCount(), c.count);
}

INSTANTIATE_TEST_SUITE_P(Steps, DynamicArrayGrowth,
                         testing::Values(GrowthCase{1, 0, 1, 1}, GrowthCase{1, 4, 5, 5},
                                         GrowthCase{10, 9, 10, 10}, GrowthCase{10, 10, 20, 11},
                                         GrowthCase{30, 30, 60, 31}, GrowthCase{30, 75, 90, 76},
                                         GrowthCase{5, 0, 5, 1}, GrowthCase{100, 250, 300, 251}));

TEST(DynamicArray, GrowthKeepsTheElementsInOrder) {
    DynamicArray<String> array;
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        array[i] = names[i];
    EXPECT_EQ(array.GetCapacity(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(array[i] == names[i]);
}

TEST(DynamicArray, ALaterGrowthStepAppliesFromTheCurrentCapacity) {
    DynamicArray<int> array;
    array.SetGrowthStep(5);
    // The array has capacity 1 before this write, so index 1 gives 1 + ((1 - 1) / 5 + 1) * 5 = 6,
    // not a multiple of 5.
    array[1] = 1;
    EXPECT_EQ(array.GetCapacity(), 6);
}

struct SetSizeCase {
    int step;
    int filled; // elements written 0..filled-1 before the call
    int size;
    int capacity;
    int count;
};

class DynamicArraySetSize : public testing::TestWithParam<SetSizeCase> {};

TEST_P(DynamicArraySetSize, SizesStorageToWholeStepsAndKeepsTheFirstElements) {
    const SetSizeCase& c = GetParam();
    DynamicArray<int> array(c.step);
    for (int i = 0; i < c.filled; ++i)
        array[i] = 100 + i;
    // The capacity is the size rounded up to whole steps, with at least one step: size 25 with
    // step 10 gives 30, and size 0 gives 10. A negative size counts as 0.
    array.SetSize(c.size);
    EXPECT_EQ(array.GetCapacity(), c.capacity);
    EXPECT_EQ(array.GetCount(), c.count);
    // For size -5 this is negative and the loop below compares nothing.
    const int kept = c.size < c.filled ? c.size : c.filled;
    for (int i = 0; i < kept; ++i)
        EXPECT_EQ(array.GetData()[i], 100 + i);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DynamicArraySetSize,
                         testing::Values(SetSizeCase{1, 3, -5, 1, 0}, SetSizeCase{10, 40, 0, 10, 0},
                                         SetSizeCase{10, 12, 25, 30, 25},
                                         SetSizeCase{10, 40, 25, 30, 25},
                                         SetSizeCase{10, 0, 10, 10, 10},
                                         SetSizeCase{10, 0, 11, 20, 11}));

TEST(DynamicArray, SetSizeWithinTheCapacityKeepsElementsPastTheCount) {
    DynamicArray<int> array(10);
    for (int i = 0; i < 10; ++i)
        array[i] = i + 1;
    // Size 3 still needs one step of 10, so the capacity does not change. Elements 3 to 9 stay in
    // the storage behind the count, and the next SetSize shows 3 to 7 again with their old values.
    array.SetSize(3);
    EXPECT_EQ(array.GetCount(), 3);
    array.SetSize(8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(array[i], i + 1);
}

// Storage held beyond the capacity (appends grow it by half) never shows: whatever lay past the
// count, or past a smaller capacity, reads as new once the capacity reaches it again.
TEST(DynamicArray, GrowthAndResizingShowOnlyNewElementsPastWhatWasKept) {
    DynamicArray<int> array(1);
    for (int i = 0; i < 100; ++i)
        array.Append(i + 1);
    EXPECT_EQ(array.GetCapacity(), 100);
    array.SetSize(40); // capacity 40: elements 40..99 go
    EXPECT_EQ(array.GetCapacity(), 40);
    array.SetSize(30); // capacity 30, count 30
    // Index 59 is 29 past the capacity of 30, so with step 1 the capacity becomes 30 + (29 / 1 +
    // 1) * 1 = 60. Elements 30 to 58 held 31 to 59 before the shrinking and must read as 0 now.
    array[59] = -1;    // grows to 60 keeping the first 30
    EXPECT_EQ(array.GetCapacity(), 60);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(array[i], i + 1) << i;
    for (int i = 30; i < 59; ++i)
        ASSERT_EQ(array[i], 0) << i;
    DynamicArray<int> stepped(10);
    for (int i = 0; i < 10; ++i)
        stepped[i] = i + 1;
    stepped.SetSize(3);
    // Index 10 is the first one past the capacity of 10. The count is 3 at that moment, so the old
    // values 4 to 10 are dropped, whereas SetSize within the capacity would have kept them.
    stepped[10] = 11; // a growth keeps only the count's elements
    for (int i = 3; i < 10; ++i)
        ASSERT_EQ(stepped[i], 0) << i;
}

TEST(DynamicArray, AssignmentMakesAnIndependentCopyWithTheSourcesShape) {
    DynamicArray<String> source(5);
    source[0] = "zero";
    source[6] = "six";
    DynamicArray<String> target(1);
    // The target takes over the step as well: index 6 with step 5 gave the source capacity 10 and
    // count 7.
    target = source;
    EXPECT_EQ(target.GetGrowthStep(), 5);
    EXPECT_EQ(target.GetCapacity(), 10);
    EXPECT_EQ(target.GetCount(), 7);
    target[0] = "changed";
    EXPECT_TRUE(source[0] == "zero");
    EXPECT_TRUE(target[6] == "six");

    DynamicArray<String> copy(source);
    copy[6] += "!";
    EXPECT_TRUE(source[6] == "six");
    EXPECT_TRUE(copy[6] == "six!");

    // Assigning an array to itself must not release the storage it is about to copy from.
    target = target;
    EXPECT_TRUE(target[0] == "changed");
}

TEST(DynamicArray, AppendReturnsTheIndexAndClearsBusy) {
    DynamicArray<int> array;
    EXPECT_EQ(array.Append(7), 0);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.Append(8), 1);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_FALSE(array.IsBusy());
    EXPECT_EQ(array.Find(8), 1);
    EXPECT_EQ(array.Find(9), -1);
}

// Both forms read an element and then grow the array before the copy is made: the element
// must still be alive then (the sanitizer reports a use after free otherwise).
TEST(DynamicArray, AnElementOfTheArrayItselfSurvivesTheGrowthItCauses) {
    DynamicArray<String> array;
    array[0] = "a long enough text to live on the heap";
    array.Append(array[0]);
    // Since C++17 the right side of an assignment is evaluated first, so array[1] refers into the
    // old storage when array[5] grows the array.
    array[5] = array[1];
    ASSERT_EQ(array.GetCount(), 6);
    EXPECT_TRUE(array[1] == "a long enough text to live on the heap");
    EXPECT_TRUE(array[5] == "a long enough text to live on the heap");
}

TEST(DynamicArray, AnIndexOutsideWhatAnArrayCanHoldThrowsInsteadOfCorrupting) {
    DynamicArray<int> array;
    EXPECT_THROW(array[-1], std::out_of_range);
    // The count would have to be INT_MAX + 1, which an int cannot hold.
    EXPECT_THROW(array[INT_MAX], std::length_error);
    DynamicArray<int> stepped(1000);
    // The size itself fits an int, but rounded up to whole steps of 1000 it would be 2147484000,
    // above INT_MAX.
    EXPECT_THROW(stepped.SetSize(INT_MAX), std::length_error);
    // The refused accesses leave the array in the state in which it was constructed.
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 1);
}
