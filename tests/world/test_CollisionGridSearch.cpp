// Searches of the grid's cells on their own: the square test weighed four copies at a time
// takes what it takes one at a time, and a search finds every body filed in the rectangle
// however it came there, and none let go.
#include "foundation/Random.h"
#include "tests/world/CollisionTestSupport.h"
#include "world/CollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace shape;

constexpr float kInf = std::numeric_limits<float>::infinity();

class CollisionGridSearchTest : public CollisionFixture {
protected:
    // Bodies filed straight into a grid of their own; the grid goes first (its end unfiles
    // them), so its owner is never asked of them.
    Body& NewBody(float x, float y, float radius) {
        auto body = std::make_unique<Body>();
        body->s.mId = int32_t(mBodies.size()) + 1;
        body->s.mCollisionType = S;
        body->s.mCollisionRadius = radius;
        Place(*body, x, y);
        mBodies.push_back(std::move(body));
        return *mBodies.back();
    }
    static void Place(Body& body, float x, float y) {
        body.s.mPosition = Vector3(x, y, 0.0f);
        body.mWorldCollisionCenter = body.s.mPosition;
    }
    void File(CollisionGrid& grid, Body& body) { grid.File(body, &Detector(), body.s.mId, 0, 0); }
    static std::vector<int32_t> Gathered(const CollisionGrid& grid, float x1, float y1, float x2,
                                         float y2) {
        std::vector<GameThing*> found;
        grid.Gather(x1, y1, x2, y2, found);
        std::vector<int32_t> ids;
        for (const GameThing* object : found)
            ids.push_back(object->s.mId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Filed bodies moved, let go and filed again at random, and searched after every step.
    void SearchWorld(uint32_t seed, float extent, float across, int bodies, int bigOneIn, int edges,
                     bool aimAtBodies);

    std::vector<std::unique_ptr<Body>> mBodies;
};

// A crowd in a few cells, copies with radii and places at the edges of the test and not numbers,
// weighed against squares of every kind: the places taken four at a time and one at a time agree.
TEST_F(CollisionGridSearchTest, TheSquareTestTakesTheSameCopiesFourAtATimeAsOneAtATime) {
    const float odd[] = {0.0f, -0.0f, -12.0f, 47.0f, 1e-30f, kInf, -kInf, std::nanf("")};
    Random::Seed(62);
    for (int i = 0; i < 300; ++i) {
        const bool strange = Random::Range(0, 5) == 0;
        const float radius =
            strange ? odd[Random::Range(0, int(std::size(odd)) - 1)] : Random::Range(1.0f, 40.0f);
        // Half on whole units, so that distances land exactly on the reach.
        const float x =
            Random::Range(0, 1) ? float(Random::Range(200, 520)) : Random::Range(200.0f, 520.0f);
        NewBody(x, Random::Range(200.0f, 520.0f), radius);
    }
    auto grid = std::make_unique<CollisionGrid>(65536.0f);
    for (auto& body : mBodies)
        File(*grid, *body);
    const float squareOdd[] = {0.0f, -30.0f, 1e9f, kInf, std::nanf("")};
    int64_t takenInAll = 0;
    for (int q = 0; q < 400; ++q) {
        const bool strange = Random::Range(0, 4) == 0;
        const CollisionGrid::NearSquare square{
            float(Random::Range(150, 570)), Random::Range(150.0f, 570.0f),
            strange ? squareOdd[Random::Range(0, int(std::size(squareOdd)) - 1)]
                    : Random::Range(0.0f, 40.0f),
            float(Random::Range(0, 3)) * 8.0f};
        const float reach = 150.0f;
        std::vector<int32_t> fours(size_t(grid->GetPlaceRoom())), ones(fours.size());
        size_t fourCount = 0, oneCount = 0;
        std::vector<CollisionGrid::Member> walkedFours, walkedOnes;
        const auto oneAtATime = [&](float x, float y, float radius) {
            return square(x, y, radius);
        };
        for (const auto size : {CollisionGrid::kSmall, CollisionGrid::kBig}) {
            grid->GatherOfSize(size, square.x - reach, square.y - reach, square.x + reach,
                               square.y + reach, square, fours.data(), fourCount, walkedFours);
            grid->GatherOfSize(size, square.x - reach, square.y - reach, square.x + reach,
                               square.y + reach, oneAtATime, ones.data(), oneCount, walkedOnes);
        }
        fours.resize(fourCount);
        ones.resize(oneCount);
        ASSERT_EQ(fours, ones) << "square " << q;
        ASSERT_TRUE(walkedFours.empty() && walkedOnes.empty());
        takenInAll += int64_t(fourCount);
    }
    EXPECT_GT(takenInAll, 2000); // the squares met the crowd
    grid.reset();
}

// Runs of every length, the first of them at the front of the block of copies: three cells of a
// row hold from none to five bodies each, and bodies far off make the copies laid out. Squares
// of every width weighed four at a time take the places one at a time takes, in the same order,
// and exactly the bodies the square test takes.
TEST_F(CollisionGridSearchTest, RunsOfEveryLengthAreWeighedWholeFourAtATime) {
    Random::Seed(917);
    constexpr int kMost = 5, kLaidOut = 69; // filing the 69th lays every copy out
    int64_t takenInAll = 0;
    for (int counts = 0; counts < (kMost + 1) * (kMost + 1) * (kMost + 1); ++counts) {
        const int inCell[] = {counts % (kMost + 1), counts / (kMost + 1) % (kMost + 1),
                              counts / ((kMost + 1) * (kMost + 1))};
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < inCell[column]; ++k)
                NewBody(Random::Range(0.0f, 127.0f) + float(column * 128),
                        Random::Range(128.0f, 255.0f), Random::Range(1.0f, 20.0f));
        const size_t near = mBodies.size();
        while (mBodies.size() < size_t(kLaidOut))
            NewBody(Random::Range(0.0f, 1000.0f), 1100.0f, 5.0f);
        auto grid = std::make_unique<CollisionGrid>(1536.0f);
        for (auto& body : mBodies)
            File(*grid, *body);
        for (int q = 0; q < 12; ++q) {
            const CollisionGrid::NearSquare square{Random::Range(0.0f, 384.0f),
                                                   Random::Range(128.0f, 256.0f),
                                                   Random::Range(0.0f, 30.0f), 16.0f};
            const float wider = Random::Range(70.0f, 200.0f);
            std::vector<int32_t> fours(size_t(grid->GetPlaceRoom())), ones(fours.size());
            size_t fourCount = 0, oneCount = 0;
            std::vector<CollisionGrid::Member> walked;
            const auto oneAtATime = [&](float x, float y, float radius) {
                return square(x, y, radius);
            };
            grid->GatherOfSize(CollisionGrid::kSmall, square.x - wider, square.y - wider,
                               square.x + wider, square.y + wider, square, fours.data(), fourCount,
                               walked);
            grid->GatherOfSize(CollisionGrid::kSmall, square.x - wider, square.y - wider,
                               square.x + wider, square.y + wider, oneAtATime, ones.data(),
                               oneCount, walked);
            fours.resize(fourCount);
            ones.resize(oneCount);
            ASSERT_EQ(fours, ones) << "counts " << counts << " square " << q;
            std::vector<int32_t> taken, expected;
            for (const int32_t place : fours)
                taken.push_back(grid->RestAt(place).object->s.mId);
            std::sort(taken.begin(), taken.end());
            for (size_t j = 0; j < near; ++j) {
                const CollisionGrid::Member copy = grid->GetMember(*mBodies[j]);
                if (square(copy.x, copy.y, copy.radius))
                    expected.push_back(copy.id);
            }
            ASSERT_EQ(taken, expected) << "counts " << counts << " square " << q;
            takenInAll += int64_t(fourCount);
        }
        grid.reset();
        mBodies.clear();
    }
    EXPECT_GT(takenInAll, 2000); // the squares met the bodies
}

// Bodies filed, moved between rows near and far (off the map and to no number as well), let go
// and filed again: every filed body whose position lies in a rectangle is gathered, and no body
// let go is.
TEST_F(CollisionGridSearchTest, EveryFiledBodyInARectangleIsGatheredAndNoBodyLetGoIs) {
    Random::Seed(162);
    const auto coordinate = [] {
        switch (Random::Range(0, 9)) {
        case 0:
            return -50.0f;
        case 1:
            return 70000.0f;
        case 2:
            return std::nanf("");
        case 3:
            return Random::Range(20000.0f, 21000.0f); // a lone far row
        default:
            return Random::Range(0.0f, 1200.0f);
        }
    };
    // Small and big bodies: each size has cells of its own.
    for (int i = 0; i < 120; ++i)
        NewBody(coordinate(), coordinate(), Random::Range(0, 2) ? 10.0f : 100.0f);
    auto grid = std::make_unique<CollisionGrid>(65536.0f);
    std::vector<bool> filed(mBodies.size(), true);
    for (auto& body : mBodies)
        File(*grid, *body);
    for (int step = 0; step < 3000; ++step) {
        const size_t i = size_t(Random::Range(0, int(mBodies.size()) - 1));
        Body& body = *mBodies[i];
        const int what = Random::Range(0, 9);
        if (what == 0 && filed[i]) {
            grid->Remove(body);
            filed[i] = false;
        } else if (what == 1 && !filed[i]) {
            File(*grid, body);
            filed[i] = true;
        } else if (what == 2) {
            // A refiling pass that lets one body go.
            grid->BeginRefiling();
            for (size_t j = 0; j < mBodies.size(); ++j)
                if (filed[j] && j != i)
                    File(*grid, *mBodies[j]);
            grid->EndRefiling();
            filed[i] = false;
        } else if (filed[i]) {
            Place(body, coordinate(), coordinate());
            grid->Move(body);
        }
        const float x = Random::Range(-100.0f, 1300.0f), y = Random::Range(-100.0f, 1300.0f);
        const float w = Random::Range(0, 9) ? Random::Range(0.0f, 300.0f) : 30000.0f;
        const std::vector<int32_t> found = Gathered(*grid, x - w, y - w, x + w, y + w);
        for (size_t j = 0; j < mBodies.size(); ++j) {
            const Vector3& p = mBodies[j]->s.mPosition;
            const bool inside = x - w <= p.x && p.x <= x + w && y - w <= p.y && p.y <= y + w;
            const bool gathered = std::binary_search(found.begin(), found.end(), int32_t(j + 1));
            if (filed[j] ? inside : gathered) {
                ASSERT_EQ(gathered, filed[j]) << "step " << step << " body " << j + 1;
            }
        }
    }
    grid.reset();
}

// A pick searches the cells only as far as the copies' positions can lie: bodies with centres
// off their positions, moved near and across cell edges, off the map, silently moved and then
// given new strips, grown from small to big, pushed a little (followed or moved), let go, filed
// again and refiled, sometimes a whole row left empty. After every step each search of each size
// takes exactly the copies the square test takes among all filed bodies, each once, and a
// search for what is not a creature takes the same of those (and none the whole does not). In a
// crowd with big bodies among it, and in a wide world with a few big bodies far apart, where most
// searches of the big cells cover blocks of cells that hold none.
TEST_F(CollisionGridSearchTest, APickTakesEveryCopyTheSquareTakesWhereverItsBodyLies) {
    struct World {
        uint32_t seed;
        float extent, across; // the grid's, and where the bodies and squares mostly lie
        int bodies, bigOneIn, edges;
        bool aimAtBodies; // or squares anywhere
    } worlds[] = {{651, 1536.0f, 1400.0f, 160, 5, 9, false},
                  {652, 8192.0f, 8100.0f, 240, 60, 62, true}};
    for (const World& world : worlds) {
        SCOPED_TRACE(world.seed);
        SearchWorld(world.seed, world.extent, world.across, world.bodies, world.bigOneIn,
                    world.edges, world.aimAtBodies);
        mBodies.clear();
    }
}

// A search of the big cells looks first at whether the blocks of cells it covers hold any of
// their copies. A lone big body, in turn in every cell, among small ones off the map, is taken
// by rectangles of every span of cells, beyond the map's edges as well, exactly when its cell
// is one they cover.
TEST_F(CollisionGridSearchTest, ABigBodyIsTakenByEveryRectangleCoveringItsCellAndNoOther) {
    struct Span {
        int first, last; // cells along an axis, beyond the map as well
    };
    for (const float extent : {2048.0f, 640.0f}) {
        SCOPED_TRACE(extent);
        const int side = int(extent) / 128;
        for (int i = 0; i < 300; ++i) // room for the rectangles' cells before a walk of all
            NewBody(-500.0f, -500.0f, 5.0f);
        Body& big = NewBody(0.0f, 0.0f, 90.0f);
        auto grid = std::make_unique<CollisionGrid>(extent);
        for (auto& body : mBodies)
            File(*grid, *body);
        ASSERT_TRUE(big.mFiling.big);
        std::vector<Span> acrosses;
        for (int first = -2; first < side; ++first)
            for (int last = std::max(first, 0); last < std::min(first + 10, side + 2); ++last)
                acrosses.push_back({first, last});
        const Span downs[] = {{0, 0},
                              {-1, 1},
                              {1, 2},
                              {2, 5},
                              {3, 5},
                              {3, 6},
                              {1, 4},
                              {side - 2, side - 1},
                              {-2, 0},
                              {1, 1},
                              {side - 1, side + 1}};
        const auto covers = [&](const Span& span, int cell) {
            return std::clamp(span.first, 0, side - 1) <= cell &&
                   cell <= std::clamp(span.last, 0, side - 1);
        };
        const CollisionGrid::NearSquare everything{0.0f, 0.0f, kInf, 0.0f};
        std::vector<int32_t> places(size_t(grid->GetPlaceRoom()));
        int64_t taken = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                Place(big, float(column * 128) + 64.0f, float(row * 128) + 64.0f);
                grid->Move(big);
                for (const Span& across : acrosses)
                    for (const Span& down : downs) {
                        size_t count = 0;
                        std::vector<CollisionGrid::Member> walked;
                        grid->GatherOfSize(CollisionGrid::kBig, float(across.first * 128) + 20.0f,
                                           float(down.first * 128) + 20.0f,
                                           float(across.last * 128) + 100.0f,
                                           float(down.last * 128) + 100.0f, everything,
                                           places.data(), count, walked);
                        ASSERT_TRUE(walked.empty());
                        ASSERT_EQ(count, size_t(covers(across, column) && covers(down, row)))
                            << "cell " << column << "," << row << " columns " << across.first
                            << ".." << across.last << " rows " << down.first << ".." << down.last;
                        taken += int64_t(count);
                    }
            }
        EXPECT_GT(taken, 1000);
        grid.reset();
        mBodies.clear();
    }
}

void CollisionGridSearchTest::SearchWorld(uint32_t seed, float extent, float across, int bodies,
                                          int bigOneIn, int edges, bool aimAtBodies) {
    Random::Seed(seed);
    const auto coordinate = [&] {
        switch (Random::Range(0, 7)) {
        case 0:
            return -30.0f; // off the map
        case 1:
            return float(Random::Range(1, edges) * 128) + Random::Range(-1.5f, 1.5f); // at an edge
        default:
            return Random::Range(0.0f, across);
        }
    };
    const auto offset = [](float most) {
        return Vector3(Random::Range(-most, most), Random::Range(-most, most), 0.0f);
    };
    const auto shift = [&](Body& body, float most) {
        body.s.mPosition = Vector3(coordinate(), coordinate(), 0.0f);
        body.mWorldCollisionCenter = body.s.mPosition + offset(most);
    };
    // Small bodies reach at most 48 from their positions, big ones less than 192.
    const auto mostOffset = [](const Body& body) {
        return body.s.mCollisionRadius > 40.0f ? 40.0f : 14.0f;
    };
    for (int i = 0; i < bodies; ++i) {
        Body& body =
            NewBody(0.0f, 0.0f, Random::Range(0, bigOneIn) ? Random::Range(1.0f, 20.0f) : 90.0f);
        shift(body, mostOffset(body));
        if (i % 3 != 0) // the rest stand for scenery
            body.ObjectTypeBits |= type_bits::kCreature;
    }
    auto grid = std::make_unique<CollisionGrid>(extent);
    std::vector<bool> filed(mBodies.size(), true);
    for (auto& body : mBodies)
        File(*grid, *body);
    std::vector<int32_t> places(size_t(grid->GetPlaceRoom()) * 2);
    int64_t settledTaken = 0, creaturesLeft = 0; // by the search for what is not a creature
    for (int step = 0; step < 2500; ++step) {
        const size_t i = size_t(Random::Range(0, int(mBodies.size()) - 1));
        Body& body = *mBodies[i];
        switch (Random::Range(0, 9)) {
        case 0:
            if (filed[i])
                grid->Remove(body);
            else
                File(*grid, body);
            filed[i] = !filed[i];
            break;
        case 1:
            if (filed[i]) { // moved without word, then new strips
                shift(body, mostOffset(body));
                grid->Restrip(body, 0, 1);
            }
            break;
        case 2:
            grid->BeginRefiling();
            for (size_t j = 0; j < mBodies.size(); ++j)
                if (filed[j])
                    File(*grid, *mBodies[j]);
            grid->EndRefiling();
            break;
        case 3: // a small body grows big
            body.s.mCollisionRadius = 90.0f;
            [[fallthrough]];
        default:
            if (!filed[i])
                break;
            if (Random::Range(0, 1)) { // a push: mostly within the cell, the reach may grow
                const Vector3 push = offset(3.0f);
                body.s.mPosition += push;
                body.mWorldCollisionCenter += push + offset(0.5f);
            } else {
                shift(body, mostOffset(body));
            }
            // Followed where it is told, worked out whole elsewhere: the same filing.
            if (Random::Range(0, 1))
                grid->Follow(body);
            else
                grid->Move(body);
        }
        places.resize(std::max(places.size(), size_t(grid->GetPlaceRoom())));
        CollisionGrid::NearSquare square{coordinate(), coordinate(), Random::Range(0.0f, 60.0f),
                                         16.0f};
        if (aimAtBodies) { // beside a body: big ones are far apart
            const Body& aim = *mBodies[size_t(Random::Range(0, int(mBodies.size()) - 1))];
            const Vector3 beside = aim.mWorldCollisionCenter + offset(150.0f);
            square.x = beside.x;
            square.y = beside.y;
        }
        for (const auto size : {CollisionGrid::kSmall, CollisionGrid::kBig}) {
            const float wider = square.radius + grid->GetReach(size) + square.margin;
            size_t count = 0;
            std::vector<CollisionGrid::Member> walked;
            grid->GatherOfSize(size, square.x - wider, square.y - wider, square.x + wider,
                               square.y + wider, square, places.data(), count, walked);
            ASSERT_TRUE(walked.empty());
            std::vector<int32_t> taken, expected;
            for (size_t k = 0; k < count; ++k)
                taken.push_back(grid->RestAt(places[k]).object->s.mId);
            std::sort(taken.begin(), taken.end());
            for (size_t j = 0; j < mBodies.size(); ++j) {
                if (!filed[j] || mBodies[j]->mFiling.big != (size == CollisionGrid::kBig))
                    continue;
                const CollisionGrid::Member copy = grid->GetMember(*mBodies[j]);
                // A follow writes the copy by the cell its filing holds.
                ASSERT_EQ(copy.cell, mBodies[j]->mFiling.cell) << "step " << step;
                if (square(copy.x, copy.y, copy.radius))
                    expected.push_back(copy.id);
            }
            ASSERT_EQ(taken, expected) << "step " << step << " size " << size;
            // A search for what is not a creature takes the same of those, and no other copy
            // the whole search does not.
            count = 0;
            grid->GatherSettledOfSize(size, square.x - wider, square.y - wider, square.x + wider,
                                      square.y + wider, square, places.data(), count, walked);
            ASSERT_TRUE(walked.empty());
            std::vector<int32_t> settled;
            for (size_t k = 0; k < count; ++k)
                settled.push_back(grid->RestAt(places[k]).object->s.mId);
            std::sort(settled.begin(), settled.end());
            ASSERT_TRUE(std::includes(taken.begin(), taken.end(), settled.begin(), settled.end()))
                << "step " << step << " size " << size;
            const auto isCreature = [&](int32_t id) {
                return (mBodies[size_t(id - 1)]->ObjectTypeBits & type_bits::kCreature) != 0;
            };
            std::erase_if(settled, isCreature);
            std::erase_if(expected, isCreature);
            ASSERT_EQ(settled, expected) << "step " << step << " size " << size;
            settledTaken += int64_t(settled.size());
            creaturesLeft += int64_t(taken.size()) - int64_t(count);
        }
    }
    EXPECT_GT(settledTaken, 200);
    EXPECT_GT(creaturesLeft, 200); // cells holding creatures only were passed over
    grid.reset();
}

// Bodies of every pairing (not collidable, active colliders with ids on either side of the
// collider's, others), reshaped, moved, let go and ranked again since they were filed, and the
// copies laid out again: a pick of partners takes the places the square takes, in the same order,
// less exactly those whose bodies can never be paired with the collider as they now stand, and
// each place's rank is its body's.
TEST_F(CollisionGridSearchTest, APickOfPartnersTakesWhatTheSquareTakesLessWhatNeverPairs) {
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    const int32_t colliders[] = {kLeast, kLeast + 1, -7, 0, 1, 40, 41, 99, kMost - 1, kMost};
    const int32_t types[] = {S, S | kMover, S & ~collision_bits::kCollidable,
                             (S | kMover) & ~collision_bits::kCollidable};
    Random::Seed(83);
    const auto reshape = [&](Body& body) {
        body.s.mId =
            Random::Range(0, 2) == 0 ? colliders[Random::Range(0, 9)] : Random::Range(-20, 120);
        body.s.mCollisionType = types[Random::Range(0, 3)];
    };
    const auto scatter = [](Body& body) {
        // Mostly small, some big; in nine cells and off the map.
        Place(body, Random::Range(0, 30) == 0 ? -40.0f : Random::Range(0.0f, 383.0f),
              Random::Range(0.0f, 383.0f));
    };
    for (int i = 0; i < 300; ++i) {
        Body& body =
            NewBody(0.0f, 0.0f, Random::Range(0, 6) == 0 ? 60.0f : Random::Range(1.0f, 40.0f));
        scatter(body);
        reshape(body);
    }
    auto grid = std::make_unique<CollisionGrid>(4096.0f);
    std::vector<int32_t> orders(mBodies.size());
    std::vector<bool> filed(mBodies.size(), true);
    for (size_t i = 0; i < mBodies.size(); ++i) {
        orders[i] = int32_t(i) * 3;
        grid->File(*mBodies[i], &Detector(), orders[i], 0, 0);
    }
    const auto indexOf = [&](const GameThing* object) {
        for (size_t i = 0; i < mBodies.size(); ++i)
            if (mBodies[i].get() == object)
                return i;
        ADD_FAILURE() << "a place of no body";
        return size_t(0);
    };
    int64_t takenInAll = 0, leftOutInAll = 0;
    for (int round = 0; round < 5; ++round) {
        if (round == 1) { // reshaped: id, collidability and collider told
            for (size_t i = 0; i < mBodies.size(); i += 3) {
                reshape(*mBodies[i]);
                grid->Move(*mBodies[i], true);
            }
        } else if (round == 2) { // a few moved (arrivals) and let go (empty places)
            for (size_t i = 1; i < mBodies.size(); i += 9) {
                scatter(*mBodies[i]);
                grid->Move(*mBodies[i]);
            }
            for (size_t i = 2; i < mBodies.size(); i += 25) {
                grid->Remove(*mBodies[i]);
                filed[i] = false;
            }
        } else if (round == 3) { // ranked again, reshaped as it is filed again
            grid->BeginRefiling();
            for (size_t i = 0; i < mBodies.size(); ++i)
                if (filed[i]) {
                    orders[i] = 1000 - int32_t(i);
                    if (i % 4 == 0)
                        reshape(*mBodies[i]);
                    grid->File(*mBodies[i], &Detector(), orders[i], 0, 0);
                }
            grid->EndRefiling();
        } else if (round == 4) { // enough moved that the copies are laid out again
            for (size_t i = 0; i < mBodies.size(); i += 2)
                if (filed[i]) {
                    scatter(*mBodies[i]);
                    grid->Move(*mBodies[i]);
                }
        }
        for (const int32_t collider : colliders)
            for (int q = 0; q < 20; ++q) {
                const CollisionGrid::NearSquare square{Random::Range(0.0f, 383.0f),
                                                       Random::Range(0.0f, 383.0f),
                                                       Random::Range(0.0f, 40.0f), 8.0f};
                const float wider = square.radius + 150.0f;
                std::vector<int32_t> all(size_t(grid->GetPlaceRoom())), partners(all.size());
                size_t allCount = 0, partnerCount = 0;
                std::vector<CollisionGrid::Member> walked;
                for (const auto size : {CollisionGrid::kSmall, CollisionGrid::kBig}) {
                    grid->GatherOfSize(size, square.x - wider, square.y - wider, square.x + wider,
                                       square.y + wider, square, all.data(), allCount, walked);
                    grid->GatherPartnersOfSize(size, square.x - wider, square.y - wider,
                                               square.x + wider, square.y + wider, square, collider,
                                               partners.data(), partnerCount, walked);
                }
                ASSERT_TRUE(walked.empty());
                all.resize(allCount);
                partners.resize(partnerCount);
                std::vector<int32_t> expected;
                for (const int32_t place : all) {
                    const Body& body = *mBodies[indexOf(grid->RestAt(place).object)];
                    const bool active = body.s.mCollisionType & collision_bits::kActiveCollider;
                    // The largest id pairs with copies of its own id as well.
                    if (body.IsCollidable() &&
                        !(active && body.s.mId <= std::min(collider, kMost - 1)))
                        expected.push_back(place);
                }
                ASSERT_EQ(partners, expected) << "round " << round << " collider " << collider;
                for (const int32_t place : partners)
                    ASSERT_EQ(grid->PairingAt(place).order,
                              orders[indexOf(grid->RestAt(place).object)])
                        << "round " << round;
                takenInAll += int64_t(partners.size());
                leftOutInAll += int64_t(all.size() - partners.size());
            }
    }
    // The squares met bodies of both kinds.
    EXPECT_GT(takenInAll, 5000);
    EXPECT_GT(leftOutInAll, 5000);
    grid.reset();
}

} // namespace
