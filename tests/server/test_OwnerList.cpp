/*
 * Checks OwnerList, which keeps objects newest first together with a matching list of the
 * buildings among them, against a plain std::list that does the same work by walking. A table of
 * short step sequences and a long pseudo-random run apply every step to both lists and compare
 * them after it, so a failure points at the first step that went wrong. A last test covers copying
 * and moving, where removal must keep working on the list's own entries.
 */
#include "server/OwnerList.h"

#include "foundation/Random.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

namespace {

// A step on the list: `+n` puts object n in front, `-n` takes it out.
struct ListCase {
    const char* name;
    // The sign picks the action, so object 0 can't be used in a step: +0 and -0 are the same
    // number.
    std::vector<int> steps;
};

// The walked list's buildings, in its order.
std::list<GameThing*> BuildingsOf(const std::list<GameThing*>& walked) {
    // The type bits are read afresh at each comparison, so changing an object's bits while it is
    // listed would change the expected result.
    std::list<GameThing*> buildings;
    for (GameThing* object : walked)
        if (object->ObjectTypeBits & type_bits::kBuilding)
            buildings.push_back(object);
    return buildings;
}

class OwnerListSteps : public ::testing::TestWithParam<ListCase> {
protected:
    OwnerListSteps() {
        // Objects 1 and 3 are buildings and 2 is not, so the table mixes both kinds.
        for (size_t n : {1u, 3u})
            mThings[n].ObjectTypeBits |= type_bits::kBuilding;
    }
    std::array<GameThing, 4> mThings;
};

// The list against a plain list that walks for each removal.
TEST_P(OwnerListSteps, KeepsTheEntriesAndOrderOfAWalkedList) {
    OwnerList list;
    std::list<GameThing*> walked;
    for (const int step : GetParam().steps) {
        GameThing* object = &mThings[size_t(std::abs(step))];
        if (step > 0) {
            list.PushFront(object);
            walked.push_front(object);
        } else {
            // std::list::remove takes out every equal entry and returns how many went, and Remove
            // must report the same number, 0 for an absent object.
            EXPECT_EQ(list.Remove(object), walked.remove(object)) << step;
        }
        ASSERT_EQ(list.GetItems(), walked) << GetParam().name << " after " << step;
        ASSERT_EQ(list.GetBuildings(), BuildingsOf(walked)) << GetParam().name << " after " << step;
        // All four objects are asked about, including 0, which no step lists.
        for (GameThing& thing : mThings)
            EXPECT_EQ(list.Contains(&thing), std::ranges::count(walked, &thing) > 0) << step;
    }
    EXPECT_EQ(list.size(), walked.size());
    EXPECT_EQ(list.empty(), walked.empty());
}

// In "twice listed goes whole" the first four steps give 3, 1, 2, 1 from the front, with buildings
// 3, 1, 1. The first -1 removes two entries and leaves 3, 2; the second finds nothing and returns
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnerListSteps,
    ::testing::Values(ListCase{"empty", {}}, ListCase{"absent", {-1, +2, -3}},
                      ListCase{"newest first", {+1, +2, +3}},
                      ListCase{"front, middle, back", {+1, +2, +3, -2, -3, -1}},
                      ListCase{"twice listed goes whole", {+1, +2, +1, +3, -1, -1}},
                      ListCase{"back after leaving", {+1, +2, -1, +1, +3, -2, +2}},
                      ListCase{"everything out", {+3, +2, +1, -1, -2, -3, +2}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "front,
        // middle, back" becomes "front__middle__back".
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(OwnerList, RandomStepsKeepTheEntriesAndOrderOfAWalkedList) {
    std::array<GameThing, 9> things;
    for (size_t n = 0; n < things.size(); n += 2)
        things[n].ObjectTypeBits |= type_bits::kBuilding;
    OwnerList list;
    std::list<GameThing*> walked;
    // The fixed seed repeats the same steps on each run, so a failing step number can be
    // reproduced.
    RandomStream random(75);
    for (int step = 0; step < 3000; ++step) {
        GameThing* object = &things[size_t(random.Next()) % things.size()];
        // About two steps in three add, so objects are often listed several times and a removal
        // has more than one entry to take.
        if (random.Next() % 3 != 0) {
            list.PushFront(object);
            walked.push_front(object);
        } else {
            ASSERT_EQ(list.Remove(object), walked.remove(object)) << step;
        }
        ASSERT_EQ(list.GetItems(), walked) << step;
        ASSERT_EQ(list.GetBuildings(), BuildingsOf(walked)) << step;
        ASSERT_EQ(list.Contains(object), std::ranges::count(walked, object) > 0) << step;
    }
}

// A copy keeps places in its own nodes: removals from either leave the other whole. A move
// takes the places with the nodes.
TEST(OwnerList, ACopyRemovesFromItselfOnly) {
    std::array<GameThing, 3> things;
    things[1].ObjectTypeBits |= type_bits::kBuilding;
    OwnerList list;
    for (GameThing& thing : things)
        list.PushFront(&thing);
    OwnerList copy(list);
    EXPECT_EQ(copy.Remove(&things[1]), 1u);
    EXPECT_EQ(list.GetItems(), (std::list<GameThing*>{&things[2], &things[1], &things[0]}));
    EXPECT_EQ(list.GetBuildings(), (std::list<GameThing*>{&things[1]}));
    EXPECT_EQ(copy.GetItems(), (std::list<GameThing*>{&things[2], &things[0]}));
    EXPECT_TRUE(copy.GetBuildings().empty());

    // Assigning replaces entries that list already holds; the removal from copy on the next line
    // must then leave list alone.
    list = copy;
    EXPECT_EQ(copy.Remove(&things[2]), 1u);
    EXPECT_EQ(list.GetItems(), (std::list<GameThing*>{&things[2], &things[0]}));
    OwnerList moved = std::move(list);
    EXPECT_EQ(moved.Remove(&things[0]), 1u);
    EXPECT_EQ(moved.GetItems(), (std::list<GameThing*>{&things[2]}));
    OwnerList assigned;
    // The target holds an object of its own before the move, to show that the old entry and its
    // place are both gone afterwards.
    assigned.PushFront(&things[1]);
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.Contains(&things[1]));
    EXPECT_EQ(assigned.Remove(&things[2]), 1u);
    EXPECT_TRUE(assigned.empty());
}

} // namespace
