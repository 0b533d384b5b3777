/*
 * Drives a doubly linked list of ints through appends, prepends and removals and compares the
 * contents with what is expected. The contents are read by CheckedWalk, which follows the links
 * from both ends, so a change that repairs one direction of links and not the other fails even
 * when the forward order looks right. Removal is tried by value, by node and at the head, on empty
 * lists too. The last test uses a list of pointers to show that the list does not own what they
 * point to.
 */
#include "foundation/DoublyLinkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using List = DoublyLinkedList<int>;

// The values from the head; checks the back links, the ends and the count on the way.
std::vector<int> CheckedWalk(const List& list) {
    std::vector<int> forward, backward;
    for (auto node = list.GetHead(); node; node = node->mNext)
        forward.push_back(node->mValue);
    for (auto node = list.GetTail(); node; node = node->mPrev)
        backward.push_back(node->mValue);
    // The walk from the tail yields 3, 2, 1 for the list 1, 2, 3, so it is turned round before the
    // two are compared.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.GetCount(), int(forward.size()));
    // A null head has to come with a null tail, or a later append would link to a node that is
    // gone.
    if (list.GetHead()) {
        EXPECT_EQ(list.GetHead()->mPrev, nullptr);
        EXPECT_EQ(list.GetTail()->mNext, nullptr);
    } else {
        EXPECT_EQ(list.GetTail(), nullptr);
    }
    return forward;
}

void Fill(List& list, const std::vector<int>& values) {
    for (int value : values)
        list.Append(value);
}

} // namespace

TEST(DoublyLinkedList, AppendAndPrependKeepBothDirectionsLinked) {
    List list;
    list.Append(2).Prepend(1).Append(3).Prepend(0);
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{0, 1, 2, 3}));
}

struct RemoveCase {
    std::vector<int> before;
    int value;
    std::vector<int> after;
};

class DoublyLinkedListRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(DoublyLinkedListRemove, RemovesOnlyTheFirstNodeHoldingTheValue) {
    List list;
    Fill(list, GetParam().before);
    list.Remove(GetParam().value);
    EXPECT_EQ(CheckedWalk(list), GetParam().after);
    list.Append(9).Prepend(8); // the ends must still be sound
    // For {1, 2, 3} without 2 this gives 8, 1, 3, 9. For a list emptied by the removal it gives 8,
    // 9, where the append starts again from null ends.
    std::vector<int> expected = {8};
    expected.insert(expected.end(), GetParam().after.begin(), GetParam().after.end());
    expected.push_back(9);
    EXPECT_EQ(CheckedWalk(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, DoublyLinkedListRemove,
                         testing::Values(RemoveCase{{1}, 1, {}}, RemoveCase{{1, 2, 3}, 1, {2, 3}},
                                         RemoveCase{{1, 2, 3}, 2, {1, 3}},
                                         RemoveCase{{1, 2, 3}, 3, {1, 2}},
                                         RemoveCase{{1, 2, 1}, 1, {2, 1}},
                                         RemoveCase{{1, 2, 3}, 4, {1, 2, 3}},
                                         RemoveCase{{}, 1, {}}));

TEST(DoublyLinkedList, RemovingWhileWalkingTakesTheNextNodeFirst) {
    List list;
    Fill(list, {1, 2, 3, 4, 5, 6});
    for (List::Iterator node = list.GetHead(), next; node; node = next) {
        // The successor is read before the removal because RemoveAt sets node to null.
        next = node->mNext;
        if (node->mValue % 2 == 0)
            list.RemoveAt(node);
        EXPECT_TRUE(node == nullptr || node->mValue % 2 == 1);
    }
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{1, 3, 5}));
}

TEST(DoublyLinkedList, RemoveAtIgnoresANodeOfAnotherListButClearsTheIterator) {
    List list, other;
    Fill(list, {1, 2});
    Fill(other, {3});
    List::Iterator foreign = other.GetHead();
    // The foreign node stays in its own list; just the caller's iterator is cleared.
    list.RemoveAt(foreign);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(CheckedWalk(other), std::vector<int>{3});
    List::Iterator none = nullptr;
    list.RemoveAt(none);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(DoublyLinkedList, FindRemoveHeadAndRemoveAll) {
    List list;
    Fill(list, {4, 5, 4});
    EXPECT_EQ(list.Find(4), list.GetHead());
    EXPECT_EQ(list.Find(7), nullptr);
    list.RemoveHead();
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{5, 4}));
    list.RemoveAll();
    EXPECT_EQ(CheckedWalk(list), std::vector<int>{});
    // On an empty list this does nothing, so the count stays 0 and does not go negative.
    list.RemoveHead();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DoublyLinkedList, NeverDeletesTheObjectsItPointsTo) {
    int objects[2] = {10, 20};
    {
        DoublyLinkedList<int*> list;
        list.Append(&objects[0]).Append(&objects[1]);
        // The match is by address, and the second pointer is still held when the list is destroyed
        // at the end of the block.
        list.Remove(&objects[0]);
    } // deleting a stack object here would be caught by the sanitizer
    EXPECT_EQ(objects[0] + objects[1], 30);
}
