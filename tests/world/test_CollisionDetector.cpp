// The strips, the collision pass and the area queries.
#include "foundation/Random.h"
#include "tests/world/CollisionTestSupport.h"
#include "world/CollisionPool.h"
#include "world/CollisionShapes.h"
#include "world/SeenByAny.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <utility>

namespace {

using namespace shape;

class CollisionDetectorTest : public CollisionFixture {
protected:
    // The strips holding the object, by looking in every strip.
    std::vector<int32_t> StripsOf(const GameThing* object) {
        std::vector<int32_t> strips;
        for (int32_t strip = 0; strip < Detector().GetStripCount(); ++strip) {
            const std::vector<GameThing*> here = Detector().GetStripObjects(strip);
            const auto count = std::count(here.begin(), here.end(), object);
            EXPECT_LE(count, 1) << "strip " << strip;
            if (count)
                strips.push_back(strip);
        }
        return strips;
    }
    std::vector<int32_t> InRadius(const Vector3& point, float r) {
        CollisionHits hits;
        Detector().CollectInRadius(hits, point, r);
        std::vector<int32_t> ids = IdsOf(hits);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int32_t> InRect(float x1, float y1, float x2, float y2) {
        CollisionHits hits;
        Detector().CollectInRect(hits, x1, y1, x2, y2);
        std::vector<int32_t> ids = IdsOf(hits);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(CollisionDetectorTest, LogsItsStripCountWhenMade) {
    WorldLogCapture log;
    CollisionDetector detector(mObjects, 65536.0f);
    EXPECT_EQ(detector.GetStripCount(), 256);
    EXPECT_TRUE(log.Contains("Initialized collision detector. Hash table size : 256\n"));
}

// A strip is the coordinate rounded to the nearest integer (halves to even), over 256; beyond
// a billion either way, or not a number, it is the farthest strip or none.
TEST(CollisionStrips, ACoordinateFallsInTheStripOfItsNearestInteger) {
    const float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float coordinate;
        int32_t strip;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0x1p-149f, 0},
        {255.49998f, 0},
        {255.5f, 1},
        {254.5f, 0},
        {256.5f, 1},
        {511.5f, 2},
        {-0.5f, 0},
        {-0.50001f, -1},
        {-1.5f, -1},
        {-256.5f, -1},
        {-257.5f, -2},
        {65535.5f, 256},
        {1e9f, 3906250},
        {-999999936.0f, -3906250},
        {1.0000001e9f, 3906250},
        {kInf, 3906250},
        {-1e9f, -1},
        {-kInf, -1},
        {std::nanf(""), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollisionDetector::StripOf(c.coordinate), c.strip) << c.coordinate;
}

TEST_F(CollisionDetectorTest, FilesEachObjectInEveryStripItsSphereSpans) {
    struct Case {
        float y, radius;
        std::vector<int32_t> strips;
    } cases[] = {
        {300, 20, {1}},
        {250, 10, {0, 1}},
        {600, 300, {1, 2, 3}}, // taller than a strip: the middle one too
        {1000, 1000, {0, 1, 2, 3, 4, 5, 6, 7}},
        {10, 20, {0}},      // reaches below the world
        {-10, 5, {}},       // wholly below it
        {65530, 10, {255}}, // reaches beyond the last strip
        {70000, 10, {}},    // wholly beyond it
    };
    std::vector<Body*> bodies;
    for (const Case& c : cases)
        bodies.push_back(AddBody(int32_t(bodies.size()) + 1, S, {50, c.y, 0}, c.radius));
    Detector().Rebuild();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ(StripsOf(bodies[i]), cases[i].strips) << "y " << cases[i].y;
}

TEST_F(CollisionDetectorTest, LeavesOutWhatCannotCollide) {
    Body* ghost = AddBody(1, collision_bits::kSphere, {0, 100, 0}, 5);
    Body* viewpoint = AddBody(2, S, {0, 100, 0}, 5);
    viewpoint->ObjectTypeBits |= type_bits::kSpectre;
    Body* spooky = AddBody(3, S, {0, 100, 0}, 5);
    spooky->SetSpookyTime(2.0f);
    Body* solid = AddBody(4, S, {0, 100, 0}, 5);
    Detector().Rebuild();
    EXPECT_EQ(Detector().GetStripObjects(0), std::vector<GameThing*>{solid});
    (void)ghost;
}

TEST_F(CollisionDetectorTest, TwoTouchingMoversMeetOncePerFrameAndBothHearOfIt) {
    // Both span strips 0 and 1, so each meets the other in two strips.
    Body* a = AddBody(7, S | kMover, {100, 250, 0}, 10);
    Body* b = AddBody(3, S | kMover, {105, 256, 0}, 10);
    Detector().Update();
    EXPECT_EQ(a->mContacts, std::vector<int32_t>{3});
    EXPECT_EQ(b->mContacts, std::vector<int32_t>{7});
    // Pushed apart along the line between them: each 0.55 of the depth.
    EXPECT_LT(a->s.mPosition.x, 100.0f);
    EXPECT_GT(b->s.mPosition.x, 105.0f);
    a->SetPosition({100, 250, 0});
    b->SetPosition({105, 256, 0});
    Detector().Update();
    EXPECT_EQ(a->mContacts.size(), 2u);
    EXPECT_EQ(b->mContacts.size(), 2u);
}

TEST_F(CollisionDetectorTest, AColliderMeetsStillObjectsButNotFarOnes) {
    // The contact is judged between the collision centres, which stand at the rock's top.
    Body* mover = AddBody(1, S | kMover, {100, 100, 0}, 10, 30);
    Body* rock = AddBody(2, C, {110, 100, 0}, 10, 30);
    Body* farRock = AddBody(3, C, {400, 100, 0}, 10, 30);
    Body* sleeper = AddBody(4, S, {100, 110, 0}, 10);
    sleeper->s.mbActive = 0;
    Detector().Update();
    EXPECT_EQ(mover->mContacts, std::vector<int32_t>{2});
    EXPECT_EQ(rock->mContacts, std::vector<int32_t>{1});
    EXPECT_TRUE(farRock->mContacts.empty());
    EXPECT_TRUE(sleeper->mContacts.empty());
    // The rock does not yield: the mover alone moves out, 1.1 times the depth.
    EXPECT_FLOAT_EQ(rock->s.mPosition.x, 110.0f);
    EXPECT_NEAR(mover->s.mPosition.x, 100.0f - 1.1f * 10.0f, 1e-3f);
}

// A collider the table does not file (a spectre) still meets what it touches, whichever place
// in the cells that body holds: its own filing names no place of its own.
TEST_F(CollisionDetectorTest, AColliderTheTableDoesNotFileMeetsWhatItTouches) {
    Body* spectre = AddBody(1, S | kMover, {100, 100, 0}, 10);
    spectre->ObjectTypeBits |= type_bits::kSpectre;
    Body* rock = AddBody(2, S, {110, 100, 0}, 10); // the newest, filed first
    Detector().Rebuild();
    ASSERT_EQ(Detector().GetStripObjects(0), std::vector<GameThing*>{rock});
    Detector().Update();
    EXPECT_EQ(spectre->mContacts, std::vector<int32_t>{2});
    EXPECT_EQ(rock->mContacts, std::vector<int32_t>{1});
}

TEST_F(CollisionDetectorTest, ShotsPassTheirLauncherOtherShotsAndShotProofObjects) {
    constexpr int32_t kShot = S | collision_bits::kActiveCollider | collision_bits::kShot;
    Body* launcher = AddBody(1, S, {100, 100, 0}, 10);
    Body* shot = AddBody(2, kShot, {101, 100, 0}, 2);
    shot->ObjectTypeBits |= type_bits::kProjectile;
    mGame.mShooters[shot] = 1;
    Body* otherShot = AddBody(3, S | collision_bits::kShot, {100, 101, 0}, 2);
    Body* proof = AddBody(4, S | collision_bits::kShotProof, {99, 100, 0}, 2);
    Body* target = AddBody(5, S, {102, 100, 0}, 2);
    target->mVelocity = Vector3(1, 2, 3);
    Detector().Update();
    EXPECT_EQ(shot->mContacts, std::vector<int32_t>{5});
    EXPECT_EQ(target->mContacts, std::vector<int32_t>{2});
    for (const Body* untouched : {launcher, otherShot, proof})
        EXPECT_TRUE(untouched->mContacts.empty()) << untouched->s.mId;
    // A shot moves nothing.
    EXPECT_EQ(target->s.mPosition, Vector3(102, 100, 0));
    EXPECT_EQ(target->mVelocity, Vector3(1, 2, 3));
}

TEST_F(CollisionDetectorTest, AColliderBelowTheGroundHearsOfItOncePerFrame) {
    mGround.mHeight = 5.0f;
    constexpr int32_t kGrounded = S | kMover | collision_bits::kGroundTest;
    Body* under = AddBody(1, kGrounded, {100, 100, 4}, 2);
    Body* above = AddBody(2, kGrounded, {500, 100, 6}, 2);
    Body* untested = AddBody(3, S | kMover, {900, 100, 0}, 2);
    Detector().Update();
    Detector().Update();
    EXPECT_EQ(under->mContacts, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(above->mContacts.empty());
    EXPECT_TRUE(untested->mContacts.empty());
}

TEST_F(CollisionDetectorTest, MeetsObjectsInEveryStripItSpansEvenAtTheWorldsEdges) {
    struct Case {
        float y, radius; // of the collider; the other object stands 5 to the side
    } cases[] = {{65530, 10}, {5, 10}, {640, 300}};
    int32_t id = 0;
    for (const Case& c : cases) {
        id += 2;
        const float x = 1000.0f * float(id);
        Body* a = AddBody(id - 1, S | kMover, {x, c.y, 0}, c.radius);
        Body* b = AddBody(id, S, {x + 5.0f, c.y, 0}, 2);
        Detector().Update();
        EXPECT_EQ(a->mContacts, std::vector<int32_t>{b->s.mId}) << c.y;
        EXPECT_EQ(b->mContacts, std::vector<int32_t>{a->s.mId}) << c.y;
    }
}

TEST_F(CollisionDetectorTest, ThePoolGrowsInsteadOfLeavingObjectsOut) {
    CollisionPool& pool = CollisionPool::Get();
    const uint32_t before = pool.GetInUse();
    constexpr int32_t kCount = 12000; // more than the pool starts with
    for (int32_t i = 1; i <= kCount; ++i)
        AddBody(i, S, {float(i % 100) * 50.0f, 100.0f + float(i % 7), 0}, 1);
    Detector().Rebuild();
    EXPECT_EQ(Detector().GetStripObjects(0).size(), size_t(kCount));
    // A query's hits take an entry each.
    EXPECT_EQ(InRadius({2500, 100, 0}, 1e6f).size(), size_t(kCount));
    EXPECT_GE(pool.GetHighWaterMark(), before + kCount);
    EXPECT_EQ(pool.GetInUse(), before);
}

TEST_F(CollisionDetectorTest, RadiusQueriesIncludeTheEdgeAndSeeEachObjectOnce) {
    AddBody(1, S, {100, 300, 0}, 10);                      // exactly 50 away
    AddBody(2, S, {100, 250, 0}, 100);                     // in strips 0 and 1
    AddBody(3, S, {100, 351, 0}, 1);                       // just beyond
    AddBody(4, S, {100, 1000, 0}, 1);                      // far strips
    AddBody(5, collision_bits::kSphere, {100, 260, 0}, 1); // not collidable: not filed
    EXPECT_EQ(InRadius({100, 250, 0}, 50), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(InRadius({100, 250, 999}, 1000), (std::vector<int32_t>{1, 2, 3, 4}));
    CollisionHits hits;
    EXPECT_FALSE(Detector().CollectInRadius(hits, {100, -10, 0}, 600));
    EXPECT_FALSE(Detector().CollectInRadius(hits, {100, 70000, 0}, 600));
    EXPECT_TRUE(hits.IsEmpty());
}

// A radius query lists what a walk of its strips meets, in the walk's order: each strip's
// objects highest rank first, an object met in the lowest strip it spans of those walked. The
// hits are that list turned round. The worlds churn (bodies come, go, move and grow between
// queries) so that ranks, strips and cells fall out of step with where the bodies were filed;
// some bodies drift without word before the queries, up to the grid's slack off their cells,
// and some queries reach exactly to a body. A free sphere is one no counted body of the walk
// within the free sphere's reach overlaps; some bodies' centres lie well off their positions,
// and some spheres just touch or just overlap a body's.
TEST_F(CollisionDetectorTest, ARadiusListIsTheStripWalksOrderAndItsHitsTheReverse) {
    struct Case {
        uint32_t seed;
        int32_t bodies;
        float spread, biggest, farthest; // of the positions, radii and query radii
    } cases[] = {
        {1, 300, 1500.0f, 40.0f, 600.0f}, {2, 900, 3000.0f, 130.0f, 900.0f},
        {3, 200, 600.0f, 300.0f, 300.0f}, {4, 1200, 6000.0f, 60.0f, 2000.0f},
        {5, 500, 1000.0f, 20.0f, 256.0f},
    };
    // How far a position written without word may lie off its cell.
    constexpr float kDrift = 16.0f;
    const auto walkOfStrips = [&](const Vector3& point, float r) {
        std::vector<GameThing*> met;
        const int32_t centre = CollisionDetector::StripOf(point.y);
        if (!Detector().IsValidStrip(centre))
            return met;
        const int32_t reach = (int32_t(r) >> CollisionDetector::kStripShift) + 1;
        const int32_t last = std::min(centre + reach, Detector().GetStripCount() - 1);
        for (int32_t strip = std::max(centre - reach, 0); strip <= last; ++strip)
            for (GameThing* object : Detector().GetStripObjects(strip)) {
                const float dx = point.x - object->s.mPosition.x;
                const float dy = point.y - object->s.mPosition.y;
                if (dx * dx + dy * dy <= r * r &&
                    std::find(met.begin(), met.end(), object) == met.end())
                    met.push_back(object);
            }
        return met;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random::Seed(c.seed);
        std::vector<Body*> bodies;
        int32_t nextId = 1;
        const auto place = [&] {
            return Vector3(Random::Range(0.0f, c.spread), Random::Range(0.0f, c.spread), 0.0f);
        };
        // Bodies of several classes: each visit tells its object's.
        const uint32_t kinds[] = {0, type_bits::kCreature, type_bits::kBuilding,
                                  type_bits::kFountain, type_bits::kAnimaCrystal};
        const auto add = [&] {
            const uint32_t kind = kinds[size_t(nextId) % std::size(kinds)];
            Body* body = AddBody(nextId++, S, place(), Random::Range(0.0f, c.biggest),
                                 Random::Range(-c.biggest, c.biggest), kind);
            // Some centres lie off the position across the ground too.
            if (Random::Range(0, 1)) {
                body->s.mCollisionCenter.x = Random::Range(-c.biggest, c.biggest);
                body->s.mCollisionCenter.y = Random::Range(-c.biggest, c.biggest);
                body->UpdateCollisionCenter();
            }
            bodies.push_back(body);
        };
        for (int32_t i = 0; i < c.bodies; ++i)
            add();
        Detector().Rebuild();
        for (int round = 0; round < 6; ++round) {
            for (int step = 0; step < c.bodies / 5; ++step) {
                Body* body = bodies[size_t(Random::Range(0, int(bodies.size()) - 1))];
                switch (Random::Range(0, 3)) {
                case 0: // a short step, often across a cell or strip edge
                    body->SetPosition(body->s.mPosition + Vector3(Random::Range(-70.0f, 70.0f),
                                                                  Random::Range(-70.0f, 70.0f),
                                                                  0.0f));
                    break;
                case 1:
                    body->SetPosition(place());
                    break;
                case 2:
                    body->Shape(S, body->s.mPosition, Random::Range(0.0f, 2.0f * c.biggest));
                    break;
                default:
                    add();
                    break;
                }
            }
            for (int gone = 0; gone < c.bodies / 20; ++gone) {
                const size_t at = size_t(Random::Range(0, int(bodies.size()) - 1));
                mObjects.MarkForRemoval(bodies[at]);
                bodies.erase(bodies.begin() + std::ptrdiff_t(at));
            }
            mObjects.Update(0.0f);
            if (round % 3 == 2)
                Detector().Rebuild();
            Detector().BringUpToDate();
            std::vector<std::pair<Body*, Vector3>> drifted;
            for (int step = 0; step < c.bodies / 10; ++step) {
                Body* body = bodies[size_t(Random::Range(0, int(bodies.size()) - 1))];
                if (std::any_of(drifted.begin(), drifted.end(),
                                [&](const auto& was) { return was.first == body; }))
                    continue;
                drifted.emplace_back(body, body->s.mPosition);
                const float corner = Random::Range(0, 1) ? kDrift : -kDrift;
                body->s.mPosition += Random::Range(0, 1)
                                         ? Vector3(corner, Random::Range(-kDrift, kDrift), 0.0f)
                                         : Vector3(Random::Range(-kDrift, kDrift), corner, 0.0f);
            }
            for (int q = 0; q < 25; ++q) {
                Vector3 point = place();
                float r = q == 0 ? 0.0f : Random::Range(0.0f, c.farthest);
                if (q % 3 == 2) { // from one body exactly to another
                    const Vector3& from =
                        bodies[size_t(Random::Range(0, int(bodies.size()) - 1))]->s.mPosition;
                    const Vector3& to =
                        bodies[size_t(Random::Range(0, int(bodies.size()) - 1))]->s.mPosition;
                    point = {from.x + 0.5f, std::max(from.y, 1.0f) - 0.25f, 0.0f}; // in a strip
                    r = std::sqrt((to.x - point.x) * (to.x - point.x) +
                                  (to.y - point.y) * (to.y - point.y));
                } else if (q % 3 == 1 && !drifted.empty()) {
                    // Reaching back exactly to a body drifted off its cell, the cell just beyond.
                    const auto& [body, was] = drifted[size_t(q) % drifted.size()];
                    const Vector3 drift = body->s.mPosition - was;
                    const bool alongX = std::fabs(drift.x) > kDrift - 0.01f;
                    const float away = (alongX ? drift.x : drift.y) > 0.0f ? 1.0f : -1.0f;
                    r = Random::Range(1.0f, c.farthest);
                    point = body->s.mPosition + (alongX ? Vector3(away * r, 0.0f, 0.0f)
                                                        : Vector3(0.0f, away * r, 0.0f));
                }
                const bool inWorld = Detector().IsValidStrip(CollisionDetector::StripOf(point.y));
                std::span<const CollisionDetector::Visit> visits;
                ASSERT_EQ(Detector().ListInRadius(point, r, visits), inWorld);
                std::vector<GameThing*> listed;
                for (const CollisionDetector::Visit& visit : visits) {
                    listed.push_back(visit.object);
                    ASSERT_EQ(visit.classBits, visit.object->ObjectTypeBits);
                }
                const std::vector<GameThing*> walked = walkOfStrips(point, r);
                ASSERT_EQ(listed, walked) << "round " << round << " query " << q;
                // Asked for no order, the same visits come: their keys put them in the walk's.
                std::vector<CollisionDetector::Visit> unordered;
                ASSERT_EQ(Detector().ListInRadius(point, r, visits, false), inWorld);
                unordered.assign(visits.begin(), visits.end());
                std::sort(unordered.begin(), unordered.end(),
                          [](const auto& a, const auto& b) { return a.walk < b.walk; });
                listed.clear();
                for (const CollisionDetector::Visit& visit : unordered)
                    listed.push_back(visit.object);
                ASSERT_EQ(listed, walked) << "round " << round << " query " << q << ", no order";
                CollisionHits hits;
                EXPECT_EQ(Detector().CollectInRadius(hits, point, r), !walked.empty());
                std::vector<GameThing*> chained;
                hits.ForEach([&](GameThing* object) { chained.push_back(object); });
                ASSERT_EQ(chained, std::vector<GameThing*>(walked.rbegin(), walked.rend()));
                const auto counted = [](const GameThing& object) { return object.s.mId % 3 != 0; };
                const auto expectSphereAnswers = [&](const Vector3& at, float sphere) {
                    bool free = true, freeOfCounted = true;
                    // Of all but creatures, and of all but buildings and fountains.
                    const uint32_t passes[] = {type_bits::kCreature,
                                               type_bits::kBuilding | type_bits::kFountain};
                    bool freeOfAllBut[std::size(passes)] = {true, true};
                    for (const GameThing* object :
                         walkOfStrips(at, CollisionDetector::kFreeSphereReach))
                        if (SpheresOverlap(object->mWorldCollisionCenter,
                                           object->GetCollisionRadius(), at, sphere)) {
                            free = false;
                            freeOfCounted &= !counted(*object);
                            for (size_t p = 0; p < std::size(passes); ++p)
                                freeOfAllBut[p] &=
                                    (object->ObjectTypeBits & passes[p]) || !object->IsCollidable();
                        }
                    EXPECT_EQ(Detector().IsSphereFree(at, sphere), free);
                    EXPECT_EQ(Detector().IsSphereFreeOf(at, sphere, counted), freeOfCounted);
                    for (size_t p = 0; p < std::size(passes); ++p)
                        EXPECT_EQ(Detector().IsSphereFreeOfAllBut(at, sphere, passes[p]),
                                  freeOfAllBut[p])
                            << "passing " << passes[p];
                };
                expectSphereAnswers(point, Random::Range(0.0f, c.biggest));
                // A sphere just touching, or just overlapping, a body's sphere off its position.
                const GameThing& near = *bodies[size_t(Random::Range(0, int(bodies.size()) - 1))];
                const float touch = Random::Range(0.0f, c.biggest);
                const float gap = near.GetCollisionRadius() + touch + Random::Range(-0.5f, 0.5f);
                const float turn = Random::Range(0.0f, 6.2831853f);
                expectSphereAnswers(near.mWorldCollisionCenter +
                                        Vector3(gap * std::cos(turn), gap * std::sin(turn), 0.0f),
                                    touch);
            }
            for (const auto& [body, was] : drifted)
                body->s.mPosition = was;
        }
        for (Body* body : bodies)
            mObjects.MarkForRemoval(body);
        mObjects.Update(0.0f);
    }
}

TEST_F(CollisionDetectorTest, RadiusQueriesStayRightPastTheStampsWrap) {
    AddBody(1, S, {100, 300, 0}, 10);
    AddBody(2, S, {100, 260, 0}, 30);
    for (int i = 0; i < 70000; ++i)
        ASSERT_EQ(InRadius({100, 280, 0}, 50).size(), 2u) << "query " << i;
}

TEST_F(CollisionDetectorTest, RectangleQueriesIncludeTheirEdges) {
    AddBody(1, S, {10, 10, 0}, 1);
    AddBody(2, S, {20, 600, 0}, 1);
    AddBody(3, S, {21, 600, 0}, 1);
    AddBody(4, S, {15, 65500, 0}, 1);
    EXPECT_EQ(InRect(10, 10, 20, 600), (std::vector<int32_t>{1, 2}));
    // A far edge beyond the world counts as the last strip.
    EXPECT_EQ(InRect(0, 500, 30, 1e9f), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(InRect(0, -100, 30, 5), std::vector<int32_t>{});
}

TEST_F(CollisionDetectorTest, FilteredQueriesKeepCreaturesOrBuildings) {
    Body* creature = AddBody(1, S, {100, 100, 0}, 5);
    creature->ObjectTypeBits |= type_bits::kCreature;
    Body* cloaked = AddBody(2, S, {110, 100, 0}, 5);
    cloaked->ObjectTypeBits |= type_bits::kCreature;
    cloaked->SetCloakTime(3.0f);
    Body* building = AddBody(3, C, {120, 100, 0}, 5);
    building->ObjectTypeBits |= type_bits::kBuilding;
    AddBody(4, S, {105, 100, 0}, 5); // neither
    std::vector<GameThing*> out;
    EXPECT_TRUE(Detector().FindObjectsInRadius(out, {100, 100, 0}, 50, false));
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->s.mId < b->s.mId; });
    EXPECT_EQ(IdsOf(out), (std::vector<int32_t>{1, 2}));
    out.clear();
    Detector().FindObjectsInRadius(out, {100, 100, 0}, 50, true);
    EXPECT_EQ(IdsOf(out), std::vector<int32_t>{1});
    out.clear();
    Detector().FindObjectsInRect(out, 105, 0, 200, 200, true);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Detector().FindBuildingsInRadius(out, {100, 100, 0}, 50));
    EXPECT_EQ(IdsOf(out), std::vector<int32_t>{3});
    // Appends: what the list held before counts.
    EXPECT_TRUE(Detector().FindBuildingsInRadius(out, {5000, 100, 0}, 50));
}

TEST_F(CollisionDetectorTest, AFreeSphereOverlapsNoObjectsSphere) {
    AddBody(1, S, {100, 100, 0}, 10);
    EXPECT_FALSE(Detector().IsSphereFree({115, 100, 0}, 6));
    EXPECT_TRUE(Detector().IsSphereFree({115, 100, 0}, 5)); // touching is free
    EXPECT_TRUE(Detector().IsSphereFree({100, 100, 30}, 5));
    EXPECT_TRUE(Detector().IsSphereFree({900, 100, 0}, 50));
}

// Of all but the classes passed: each class counts at the edge of its sphere (touching is free),
// however big or wide it is, and after it moved from cells away; passed ones never do, however
// far they reach into the sphere.
TEST_F(CollisionDetectorTest, AFreeSphereOfAllButSomeClassesCountsEveryOtherClass) {
    const struct {
        const char* what;
        uint32_t kind;
        float radius; // of the body, whose sphere's edge lies 20 east of the sphere's centre
        float off;    // the sphere's centre moved west by this: below 0 the spheres overlap
        bool freeOfAllButCreatures;
    } cases[] = {
        {"scenery overlapping", type_bits::kScenery, 10, -0.01f, false},
        {"scenery touching", type_bits::kScenery, 10, 0.0f, true},
        {"a building overlapping", type_bits::kBuilding, 10, -0.01f, false},
        {"a plain object overlapping", 0, 10, -0.01f, false},
        {"a big rock overlapping", type_bits::kScenery, 120, -0.01f, false},
        {"a big rock touching", type_bits::kScenery, 120, 0.0f, true},
        {"a wide building overlapping", type_bits::kBuilding, 200, -0.01f, false},
        {"a wide building touching", type_bits::kBuilding, 200, 0.0f, true},
        // As every free sphere's search: its position beyond the reach, none is looked at.
        {"a wider building standing beyond the reach", type_bits::kBuilding, 250, -0.01f, true},
        {"a creature deep in it", type_bits::kCreature, 10, -15.0f, true},
        {"a wide creature deep in it", type_bits::kCreature, 200, -15.0f, true},
    };
    constexpr float kSphere = 20.0f;
    for (size_t at = 0; at < 2 * std::size(cases); ++at) {
        const size_t row = at / 2;
        const auto& c = cases[row];
        // The body filed where it stands, or filed cells away in its strip and then moved there.
        const bool movedIn = at % 2 != 0;
        SCOPED_TRACE(c.what + std::string(movedIn ? ", moved in" : ""));
        // Each case a world of its own, one big body among a crowd of creatures all round.
        const float x = 1000.0f + 1500.0f * float(at);
        const Vector3 sphere(x, 3000.0f, 0.0f);
        const Vector3 body = sphere + Vector3(kSphere + c.radius + c.off, 0.0f, 0.0f);
        const Vector3 from = movedIn ? body + Vector3(600.0f, 0.0f, 0.0f) : body;
        Body* added = AddBody(1000 + int32_t(at), S, from, c.radius, 0.0f, c.kind);
        std::vector<Body*> crowd;
        for (int32_t i = 0; i < 24; ++i) {
            const float turn = 0.2618f * float(i);
            crowd.push_back(AddBody(2000 + 100 * int32_t(at) + i, S,
                                    sphere + Vector3(std::cos(turn), std::sin(turn), 0.0f) * 12.0f,
                                    6.0f, 0.0f, type_bits::kCreature));
        }
        if (movedIn) {
            Detector().BringUpToDate();
            added->SetPosition(body);
        }
        EXPECT_EQ(Detector().IsSphereFreeOfAllBut(sphere, kSphere, type_bits::kCreature),
                  c.freeOfAllButCreatures);
        // Passing its class too, nothing in the way is left.
        if (c.kind != 0) {
            EXPECT_TRUE(
                Detector().IsSphereFreeOfAllBut(sphere, kSphere, type_bits::kCreature | c.kind));
        }
        mObjects.MarkForRemoval(added);
        for (Body* creature : crowd)
            mObjects.MarkForRemoval(creature);
        mObjects.Update(0.0f);
    }
    // Outside the world nothing is in the way, whatever stands at its edge.
    AddBody(1, S, {100, 5, 0}, 50, 0.0f, type_bits::kScenery);
    EXPECT_FALSE(Detector().IsSphereFreeOfAllBut({100, 1, 0}, 20, type_bits::kCreature));
    EXPECT_TRUE(Detector().IsSphereFreeOfAllBut({100, -1, 0}, 20, type_bits::kCreature));
    EXPECT_TRUE(Detector().IsSphereFreeOfAllBut({100, 70000, 0}, 20, type_bits::kCreature));
}

TEST_F(CollisionDetectorTest, SeenObjectsAreSortedAndHiddenOnesLeftOut) {
    mServer.mLocalPlayer = 1;
    const auto add = [&](int32_t id, uint32_t bits, int32_t owner, float cloak) {
        Body* body = AddBody(id, S, {100.0f + float(id), 100, 0}, 2);
        body->ObjectTypeBits |= bits;
        body->s.mPlayerId = owner;
        body->vs.mKillClass = 1;
        body->SetCloakTime(cloak);
        return body;
    };
    add(1, type_bits::kCreature, 2, -1);
    add(2, type_bits::kCreature, 2, 0.0f); // a cloaked enemy
    add(3, type_bits::kCreature, 1, 5.0f); // cloaked, but our own
    add(4, type_bits::kCreature, 3, 5.0f); // cloaked ally
    mGame.mAlliances.insert({1, 3, 8});
    add(5, type_bits::kBuilding, 2, -1);
    add(6, type_bits::kFountain, 0, -1)->mFountainState = VObject::kDormantFountain;
    add(7, type_bits::kFountain, 0, -1);
    add(8, 0, 2, -1)->vs.mKillClass = 0; // does not count
    std::vector<int32_t> others, creatures;
    Detector().CollectSeenObjects(others, creatures, {100, 100, 0}, 50);
    std::sort(others.begin(), others.end());
    std::sort(creatures.begin(), creatures.end());
    EXPECT_EQ(creatures, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(others, (std::vector<int32_t>{5, 7}));
}

// Many lookers at once see what each would see alone, each object once: objects of every kind
// (hidden, dormant, off the maps) among lookers near and far apart, of odd radii too.
TEST_F(CollisionDetectorTest, SeenByAnyIsTheUnionOfEachLookersQuery) {
    mServer.mLocalPlayer = 1;
    Random::Seed(38);
    const uint32_t kinds[] = {type_bits::kCreature, type_bits::kBuilding, type_bits::kFountain, 0};
    for (int32_t id = 1; id <= 400; ++id) {
        Body* body = AddBody(id, S, {Random::Range(0.0f, 3000.0f), Random::Range(0.0f, 3000.0f), 0},
                             Random::Range(1.0f, 30.0f));
        body->ObjectTypeBits |= kinds[id % 4];
        body->s.mPlayerId = id % 3;
        body->vs.mKillClass = id % 7 == 0 ? 0 : 1;
        body->SetCloakTime(id % 5 == 0 ? 3.0f : -1.0f);
        if (id % 11 == 0)
            body->mFountainState = VObject::kDormantFountain;
    }
    std::vector<SightCircle> lookers;
    for (int i = 0; i < 40; ++i)
        lookers.push_back({{Random::Range(-100.0f, 3100.0f), Random::Range(-100.0f, 3100.0f), 0},
                           Random::Range(0.0f, 600.0f)});
    lookers.push_back({{1500, 1500, 0}, -20.0f});
    lookers.push_back({{1500, 1500, 0}, std::nanf("")});
    std::vector<int32_t> others, creatures, eachOthers, eachCreatures;
    for (const auto& looker : lookers)
        Detector().CollectSeenObjects(eachOthers, eachCreatures, looker.point, looker.radius);
    CollectSeenByAny(Detector(), others, creatures, lookers);
    const auto sorted = [](std::vector<int32_t> ids, bool unique) {
        std::sort(ids.begin(), ids.end());
        if (unique)
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(others, false), sorted(eachOthers, true));
    EXPECT_EQ(sorted(creatures, false), sorted(eachCreatures, true));
    EXPECT_GT(others.size(), 20u);
    EXPECT_GT(creatures.size(), 20u);
    // Everything, from one look over the whole world.
    others.clear(), creatures.clear(), eachOthers.clear(), eachCreatures.clear();
    CollectSeenByAny(Detector(), others, creatures, {{{0, 0, 0}, 1e6f}});
    Detector().CollectSeenObjects(eachOthers, eachCreatures, {0, 0, 0}, 1e6f);
    EXPECT_EQ(sorted(others, false), sorted(eachOthers, false));
    EXPECT_EQ(sorted(creatures, false), sorted(eachCreatures, false));
}

TEST_F(CollisionDetectorTest, ObjectsThatComeOrGoAreFiledBeforeTheNextQuery) {
    Body* early = AddBody(1, S, {100, 100, 0}, 5);
    EXPECT_EQ(InRadius({100, 100, 0}, 10), std::vector<int32_t>{1});
    mObjects.MarkForRemoval(early);
    mObjects.Update(0.0f); // deleted here
    AddBody(2, S, {100, 100, 0}, 5);
    EXPECT_EQ(InRadius({100, 100, 0}, 10), std::vector<int32_t>{2});
    EXPECT_EQ(InRect(0, 0, 200, 200), std::vector<int32_t>{2});
}

// Objects and queries with values no world should hold: the detector files, tests and answers
// them without a fault (the sanitizers watch this one).
TEST_F(CollisionDetectorTest, OddValuesAreFiledAndAnsweredWithoutAFault) {
    const float odd[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -300.0f,
                         65536.0f,
                         1e9f,
                         -1e30f,
                         3e38f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::nanf("")};
    Random::Seed(99);
    const auto pick = [&] { return odd[Random::Range(0, int(std::size(odd)) - 1)]; };
    for (int32_t id = 1; id <= 300; ++id) {
        const int32_t type = Random::Range(0, 0x1FF) | collision_bits::kCollidable;
        Body* body = AddBody(id, type, {pick(), pick(), pick()}, pick(), pick());
        body->Cube(pick());
        body->mVelocity = Vector3(pick(), pick(), pick());
        body->mMass = pick();
    }
    for (int frame = 0; frame < 3; ++frame) {
        Detector().Update();
        Detector().Rebuild();
        for (int q = 0; q < 20; ++q) {
            const Vector3 point(pick(), pick(), pick());
            std::vector<GameThing*> found;
            std::vector<int32_t> others, creatures;
            Detector().FindObjectsInRadius(found, point, pick(), false);
            Detector().FindObjectsInRect(found, pick(), pick(), pick(), pick(), false);
            Detector().IsSphereFree(point, pick());
            Detector().CollectSeenObjects(others, creatures, point, pick());
            Vector3 hit;
            mObjects.RayCast(point, Vector3(pick(), pick(), pick()), 0, hit, pick());
            mObjects.PickObject(point, Vector3(pick(), pick(), pick()), nullptr);
        }
    }
}

} // namespace
