/*
 * Tests SinglyLinkedList through its public calls, comparing the contents with plain vectors. Most
 * tests change a list and pass it to CheckedWalk, which follows the links from the head and holds
 * the count, head and tail against what it met. The parameterized suites cover insertion order and
 * removal by position; the rest cover use as a stack, iterator behaviour and ownership.
 * Counted::alive tracks copies of elements, so a leaked or doubly destroyed one changes the total.
 */
#include "foundation/SinglyLinkedList.h"

#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Walk(const SinglyLinkedList<int>& list) {
    std::vector<int> values;
    for (auto it = list.Begin(); !it.IsAtEnd(); ++it)
        values.push_back(*list.GetAt(it));
    return values;
}

// Checks count, head and tail against a walk, then returns the walk.
std::vector<int> CheckedWalk(SinglyLinkedList<int>& list) {
    // The walk relies only on the links, so a stale count or tail pointer shows up as a mismatch
    // with it.
    const std::vector<int> values = Walk(list);
    EXPECT_EQ(list.GetCount(), int(values.size()));
    if (values.empty()) {
        EXPECT_EQ(list.GetHead(), nullptr);
        EXPECT_EQ(list.GetTail(), nullptr);
    } else {
        EXPECT_EQ(*list.GetHead(), values.front());
        EXPECT_EQ(*list.GetTail(), values.back());
    }
    return values;
}

// An iterator on the element at position in list.
SinglyLinkedListIterator<int> At(const SinglyLinkedList<int>& list, int position) {
    // Stepping count times past the last element leaves the iterator at the end, so position may
    // equal the list's size.
    auto it = list.Begin();
    for (int i = 0; i < position; ++i)
        ++it;
    return it;
}

struct Counted {
    static int alive;
    Counted() { ++alive; }
    // The copy constructor counts too; without it, copies would lower alive on destruction without
    // ever having raised it.
    Counted(const Counted&) { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

} // namespace

struct InsertCase {
    const char* ops; // 'p' prepends, 'a' appends the values 1, 2, 3 ... in turn
    std::vector<int> expected;
};

class SinglyLinkedListInsert : public testing::TestWithParam<InsertCase> {};

TEST_P(SinglyLinkedListInsert, BothEndsKeepHeadTailAndCountRight) {
    SinglyLinkedList<int> list;
    int value = 1;
    // The value advances with each letter whichever end it goes to. For "paap", 1 is prepended, 2
    // and 3 are appended and 4 is prepended, giving 4, 1, 2, 3.
    for (const char* op = GetParam().ops; *op; ++op, ++value) {
        if (*op == 'p')
            list.Prepend(value);
        else
            list.Append(value);
    }
    EXPECT_EQ(CheckedWalk(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, SinglyLinkedListInsert,
                         testing::Values(InsertCase{"p", {1}}, InsertCase{"a", {1}},
                                         InsertCase{"ppp", {3, 2, 1}}, InsertCase{"aaa", {1, 2, 3}},
                                         InsertCase{"apa", {2, 1, 3}},
                                         InsertCase{"paap", {4, 1, 2, 3}}));

TEST(SinglyLinkedList, WorksAsAStack) {
    // Captures the log from here on, so the balanced pops can be shown to write nothing and the
    // unbalanced one exactly one record.
    ContainerTestLog log;
    SinglyLinkedList<int> stack;
    stack.Prepend(1).Prepend(2).Prepend(3);
    EXPECT_EQ(*stack.GetHead(), 3);
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.Pop(), 2);
    stack.Prepend(4);
    EXPECT_EQ(stack.Pop(), 4);
    EXPECT_EQ(stack.Pop(), 1);
    EXPECT_EQ(CheckedWalk(stack), std::vector<int>{});
    EXPECT_TRUE(log.GetRecords().empty());

    EXPECT_EQ(stack.Pop(), 0) << "an unbalanced pop yields a default value";
    EXPECT_EQ(log.GetRecords().size(), 1u);
    // Removing from a list that is already empty must leave it empty and usable.
    stack.RemoveHead().RemoveAll();
    EXPECT_EQ(CheckedWalk(stack), std::vector<int>{});
}

struct RemoveAtCase {
    int size;
    int position;
    std::vector<int> expected;
};

class SinglyLinkedListRemoveAt : public testing::TestWithParam<RemoveAtCase> {};

TEST_P(SinglyLinkedListRemoveAt, UnlinksTheNodeAndLeavesTheIteratorAtTheEnd) {
    const RemoveAtCase& c = GetParam();
    SinglyLinkedList<int> list;
    for (int i = 1; i <= c.size; ++i)
        list.Append(i);
    // For size 3, position 3 gives an iterator at the end, and removing there must leave 1, 2, 3
    // as they were.
    auto it = At(list, c.position);
    list.RemoveAt(it);
    EXPECT_TRUE(it.IsAtEnd());
    EXPECT_EQ(CheckedWalk(list), c.expected);
    list.Append(9); // the tail link must be sound after the removal
    auto expected = c.expected;
    expected.push_back(9);
    EXPECT_EQ(CheckedWalk(list), expected);
}

// The cases cover the sole element, the head, a middle element, the tail and the end position. The
// tail case matters most for the Append that follows, since the tail must have moved back to 2.
INSTANTIATE_TEST_SUITE_P(Positions, SinglyLinkedListRemoveAt,
                         testing::Values(RemoveAtCase{1, 0, {}}, RemoveAtCase{3, 0, {2, 3}},
                                         RemoveAtCase{3, 1, {1, 3}}, RemoveAtCase{3, 2, {1, 2}},
                                         RemoveAtCase{3, 3, {1, 2, 3}}));

TEST(SinglyLinkedList, RemovingWhileWalkingTakesTheSuccessorFirst) {
    SinglyLinkedList<int> list;
    for (int i = 1; i <= 6; ++i)
        list.Append(i);
    for (auto it = list.Begin(); !it.IsAtEnd();) {
        // A removed iterator is left at the end, so removing through it directly would stop the
        // walk at the first even value. A copy is used up instead, while it already stands on the
        // successor.
        auto current = it;
        ++it;
        if (*list.GetAt(current) % 2 == 0)
            list.RemoveAt(current);
    }
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{1, 3, 5}));
}

TEST(SinglyLinkedList, RemoveAtWithAnotherListsIteratorChangesNothing) {
    SinglyLinkedList<int> list, other;
    list.Append(1).Append(2);
    other.Append(3);
    // The iterator stands on a node of other, which list must not unlink. Unlike a successful
    // removal, the refused one leaves the iterator where it was.
    auto foreign = other.Begin();
    list.RemoveAt(foreign);
    EXPECT_EQ(CheckedWalk(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(CheckedWalk(other), std::vector<int>{3});
    ASSERT_FALSE(foreign.IsAtEnd());
    EXPECT_EQ(*other.GetAt(foreign), 3);
}

TEST(SinglyLinkedList, AnIteratorAtTheEndStaysThere) {
    SinglyLinkedList<int> list;
    auto it = list.Begin();
    EXPECT_TRUE(it.IsAtEnd());
    EXPECT_EQ(list.GetAt(it), nullptr);
    // Advancing at the end must be harmless, with no step through a null node.
    ++it;
    EXPECT_TRUE(it.IsAtEnd());
    // Appending to the list does not move the iterator by itself; the assignment below is what
    // puts it on the new head.
    list.Append(5);
    it = list; // repositions at the head
    EXPECT_EQ(*list.GetAt(it), 5);
}

TEST(SinglyLinkedList, OwnsItsElementCopiesButNotWhatPointersPointTo) {
    Counted pointee;
    {
        SinglyLinkedList<Counted*> pointers;
        // The same address is stored twice, which would end in a double deletion if the list
        // deleted its pointees.
        pointers.Append(&pointee).Prepend(&pointee);
        SinglyLinkedList<Counted> values;
        values.Append(pointee).Append(pointee);
        // One pointee plus two element copies makes three. The pointer list adds none, and any
        // temporary made by Append must already be gone.
        EXPECT_EQ(Counted::alive, 3);
    }
    EXPECT_EQ(Counted::alive, 1);
}
