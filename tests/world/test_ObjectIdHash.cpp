#include "world/ObjectIdHash.h"

#include "WorldTestSupport.h"
#include "foundation/Random.h"

#include <climits>
#include <vector>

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

// The bucket is worked out without a division: every id near a multiple of the bucket count
// (where a quotient off by one shows), near both ends of the range, and a spread over all of it
// must land where the remainder of the magnitude says.
TEST(ObjectIdHash, EveryIdFallsIntoTheRemainderOfItsMagnitude) {
    std::vector<int64_t> ids;
    const int64_t count = ObjectIdHash::kBucketCount;
    for (int64_t multiple : {int64_t(0), count, 2 * count, (int64_t(INT_MAX) / count) * count,
                             (int64_t(INT_MAX) / count - 1) * count})
        for (int64_t near = -3; near <= 3; ++near)
            for (int64_t sign : {1, -1})
                ids.push_back(sign * (multiple + near));
    for (int64_t end = 0; end < 3 * count; ++end) {
        ids.push_back(int64_t(INT_MAX) - end);
        ids.push_back(int64_t(INT_MIN) + end);
    }
    for (int64_t id = INT_MIN; id <= INT_MAX; id += 65521)
        ids.push_back(id);
    for (int64_t id : ids) {
        if (id < INT_MIN || id > INT_MAX)
            continue;
        const uint64_t magnitude = uint64_t(id < 0 ? -id : id);
        ASSERT_EQ(ObjectIdHash::GetBucket(int32_t(id)), int32_t(magnitude % uint64_t(count)))
            << "id " << id;
    }
}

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

namespace {

// What a look-up should answer, by the plain rule: of the objects filed under the id's bucket
// (where each was filed, whatever its id is now), the newest whose id is the id now.
class FiledObjects {
public:
    void File(GameThing* object) {
        mFiled.push_back({object, ObjectIdHash::GetBucket(object->s.mId)});
    }
    void Unfile(GameThing* object) {
        std::erase_if(mFiled, [&](const Filing& f) { return f.object == object; });
    }
    GameThing* Find(int32_t id) const {
        if (id == 0)
            return nullptr;
        for (auto newer = mFiled.rbegin(); newer != mFiled.rend(); ++newer)
            if (newer->bucket == ObjectIdHash::GetBucket(id) && newer->object->s.mId == id)
                return newer->object;
        return nullptr;
    }

private:
    struct Filing {
        GameThing* object;
        int32_t bucket;
    };
    std::vector<Filing> mFiled; // oldest first
};

} // namespace

// More objects than buckets, crowded into a few buckets: objects come and go, ids change under
// the hash (as a state read does), and ids come back on new objects; every look-up answers as
// the plain walk of the filed objects does, the newest of an id first.
TEST(ObjectIdHash, CrowdedBucketsAnswerAsAPlainWalkWhileObjectsComeGoAndChangeIds) {
    constexpr int kObjects = 600;
    constexpr int32_t kBuckets = ObjectIdHash::kBucketCount;
    std::vector<ProbeThing> things(kObjects);
    std::vector<bool> filed(kObjects, false);
    ObjectIdHash hash;
    FiledObjects reference;
    RandomStream random(50);
    const auto roll = [&](int sides) { return random.Next() % sides; };
    // A few buckets, each reached by several ids, some of them negative.
    const auto anyId = [&] {
        const int32_t base = roll(5) + 1, lap = roll(4);
        return (roll(8) == 0 ? -1 : 1) * (base + lap * kBuckets);
    };
    for (int round = 0; round < 4000; ++round) {
        const auto pick = std::size_t(roll(kObjects));
        GameThing& thing = things[pick];
        switch (roll(4)) {
        case 0:
        case 1:
            if (!filed[pick]) {
                thing.s.mId = anyId();
                ASSERT_TRUE(hash.Insert(&thing));
                reference.File(&thing);
                filed[pick] = true;
            } else {
                ASSERT_TRUE(hash.Remove(&thing));
                reference.Unfile(&thing);
                filed[pick] = false;
            }
            break;
        case 2:
            thing.s.mId = anyId(); // filed or not, the hash is not told
            break;
        default:
            break;
        }
        for (int32_t base = 1; base <= 5; ++base)
            for (int32_t lap = 0; lap < 4; ++lap)
                for (int32_t sign : {1, -1}) {
                    const int32_t id = sign * (base + lap * kBuckets);
                    ASSERT_EQ(hash.Find(id), reference.Find(id))
                        << "id " << id << " round " << round;
                }
    }
    hash.Clear();
    EXPECT_EQ(hash.GetCount(), 0);
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_EQ(hash.Find(id), nullptr);
}
