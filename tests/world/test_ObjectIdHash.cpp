#include "world/ObjectIdHash.h"

#include "WorldTestSupport.h"

#include <climits>

namespace {

struct BucketCase {
    int32_t id;
    int32_t bucket;
};

class IdHashBuckets : public ::testing::TestWithParam<BucketCase> {};

TEST_P(IdHashBuckets, IdsFallIntoTheBucketOfTheirMagnitude) {
    EXPECT_EQ(ObjectIdHash::GetBucket(GetParam().id), GetParam().bucket);
}

INSTANTIATE_TEST_SUITE_P(Table, IdHashBuckets,
                         ::testing::Values(BucketCase{0, 0}, BucketCase{5, 5}, BucketCase{-5, 5},
                                           BucketCase{8190, 8190}, BucketCase{8191, 0},
                                           BucketCase{-8191, 0}, BucketCase{-8192, 1},
                                           BucketCase{INT_MAX, int32_t(2147483647u % 8191u)},
                                           BucketCase{INT_MIN, int32_t(2147483648u % 8191u)}));

TEST(ObjectIdHash, FindOfIdZeroIsNullEvenWhenAnObjectHasIt) {
    ProbeThing zero;
    ObjectIdHash hash;
    ASSERT_TRUE(hash.Insert(&zero));
    EXPECT_EQ(hash.Find(0), nullptr);
    EXPECT_EQ(hash.GetCount(), 1);
}

TEST(ObjectIdHash, SharedBucketsKeepTheirObjectsApart) {
    ProbeThing plus, minus, lowest, wrapped;
    ObjectIdHash hash;
    plus.s.mId = 5;
    minus.s.mId = -5;
    lowest.s.mId = INT_MIN;
    wrapped.s.mId = 5 + 8191;
    for (GameThing* object :
         {(GameThing*)&plus, (GameThing*)&minus, (GameThing*)&lowest, (GameThing*)&wrapped})
        ASSERT_TRUE(hash.Insert(object));
    EXPECT_EQ(hash.Find(5), &plus);
    EXPECT_EQ(hash.Find(-5), &minus);
    EXPECT_EQ(hash.Find(INT_MIN), &lowest);
    EXPECT_EQ(hash.Find(5 + 8191), &wrapped);
    EXPECT_EQ(hash.Find(-8196), nullptr);

    EXPECT_TRUE(hash.Remove(&minus));
    EXPECT_FALSE(hash.Remove(&minus));
    EXPECT_EQ(hash.Find(-5), nullptr);
    EXPECT_EQ(hash.Find(5), &plus);
    EXPECT_TRUE(hash.Remove(&lowest));
    EXPECT_EQ(hash.Find(INT_MIN), nullptr);
    hash.Clear();
    EXPECT_EQ(hash.GetCount(), 0);
}

TEST(ObjectIdHash, ListOfAllObjectsIsNewestFirstAndRefusesRepeats) {
    ProbeThing a, b, c;
    ObjectIdHash hash;
    a.s.mId = 1;
    b.s.mId = 2;
    c.s.mId = 3;
    hash.Insert(&a);
    hash.Insert(&b);
    hash.Insert(&c);
    EXPECT_FALSE(hash.Insert(&b));
    std::vector<GameThing*> order(hash.GetAll().begin(), hash.GetAll().end());
    EXPECT_EQ(order, (std::vector<GameThing*>{&c, &b, &a}));
    // Removing from the middle keeps the order of the rest.
    hash.Remove(&b);
    order.assign(hash.GetAll().begin(), hash.GetAll().end());
    EXPECT_EQ(order, (std::vector<GameThing*>{&c, &a}));
}

TEST(ObjectIdHash, AnObjectWhoseIdChangedLeavesItsBucketExactly) {
    ProbeThing moved, neighbour;
    ObjectIdHash hash;
    moved.s.mId = 7;
    neighbour.s.mId = 7 + 8191;
    hash.Insert(&neighbour);
    hash.Insert(&moved);
    moved.s.mId = 99; // a state read may rewrite the id
    EXPECT_TRUE(hash.Remove(&moved));
    EXPECT_EQ(hash.Find(7 + 8191), &neighbour);
    EXPECT_EQ(hash.Find(7), nullptr);
}

} // namespace
