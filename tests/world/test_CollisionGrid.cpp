// The detector's grid against a plain walk of everything its strips hold: the same pairs tried
// and reported in the same order, the same answers to the area queries in the same order, on
// random worlds with objects on cell and strip edges, huge and undefined radii, positions off
// the map or not numbers, and moves the strips have not seen yet.
#include "foundation/Random.h"
#include "tests/world/CollisionTestSupport.h"
#include "world/CollisionResponse.h"
#include "world/CollisionShapes.h"
#include "world/SeenByAny.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <set>

namespace {

using namespace shape;
using Heard = std::vector<std::pair<int32_t, int32_t>>;

constexpr float kInf = std::numeric_limits<float>::infinity();

// A body that writes every contact it hears of into one log shared by its world.
class LoggingBody : public Body {
public:
    explicit LoggingBody(Heard* log) : mLog(log) {}
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision) {
            mLog->emplace_back(s.mId, int32_t(arg1));
            if (mChore && arg1)
                (*mChore)(*this, int32_t(arg1));
        }
        return Body::HandleMessage(id, arg1, arg2);
    }
    Heard* mLog;
    // What the body does when it hears of a contact, if anything: with the other party's id.
    const std::function<void(LoggingBody&, int32_t)>* mChore = nullptr;
};
using Chore = std::function<void(LoggingBody&, int32_t)>;

bool Has(const GameThing& object, int32_t bits) {
    return (object.s.mCollisionType & bits) != 0;
}

// The collision pass as a walk of every object of the collider's strips, chain by chain.
class StripWalkDetector : public CollisionDetector {
public:
    explicit StripWalkDetector(ObjectDatabase& objects)
        : CollisionDetector(objects, 65536.0f), mDatabase(objects) {}

    void Update() override {
        if (!IsValid())
            Rebuild();
        const ObjectList& colliders = mDatabase.GetColliders();
        for (GameThing* a = colliders.GetHead(); a; a = colliders.GetNext(a)) {
            const float c = a->mWorldCollisionCenter.y, r = a->GetCollisionRadius();
            const int32_t top = std::min(StripOf(c + r), GetStripCount() - 1);
            const int32_t bottom = std::max(StripOf(c - r), 0);
            if (bottom > top)
                continue;
            std::vector<int32_t> contacted;
            for (int32_t strip = top; strip >= bottom; --strip) {
                if (!a->s.mbActive || !Has(*a, collision_bits::kActiveCollider))
                    break;
                for (GameThing* b : GetStripObjects(strip)) {
                    if (!a->s.mbActive)
                        break;
                    if (b == a ||
                        (b->s.mId <= a->s.mId && Has(*b, collision_bits::kActiveCollider)) ||
                        !b->s.mbActive || !b->IsCollidable() || ShotsPass(*a, *b) ||
                        std::count(contacted.begin(), contacted.end(), b->s.mId))
                        continue;
                    Vector3 normal;
                    float depth = 0.0f;
                    if (!TestContact(b, a, normal, depth))
                        continue;
                    contacted.push_back(b->s.mId);
                    ResponseResult result;
                    if (!ComputeCollisionResponse(*a, *b, normal, depth, result))
                        continue;
                    a->SetVelocity(result.velocityA);
                    a->SetPosition(result.positionA);
                    b->SetVelocity(result.velocityB);
                    b->SetPosition(result.positionB);
                    a->HandleMessage(MsgCollision, b->s.mId, 0);
                    b->HandleMessage(MsgCollision, a->s.mId, 0);
                }
            }
            if (a->s.mbActive && Has(*a, collision_bits::kGroundTest) &&
                a->s.mPosition.z < GetWorldGround().GetHeight(a->s.mPosition.x, a->s.mPosition.y))
                a->HandleMessage(MsgCollision, 0, 0);
        }
    }

private:
    static bool ShotsPass(const GameThing& a, const GameThing& b) {
        const bool aShot = Has(a, collision_bits::kShot), bShot = Has(b, collision_bits::kShot);
        if (aShot && bShot)
            return true;
        if (!aShot && !bShot)
            return false;
        const GameThing& shot = aShot ? a : b;
        const GameThing& other = aShot ? b : a;
        return Has(other, collision_bits::kShotProof) ||
               GetWorldGame().GetProjectileShooter(shot) == other.s.mId;
    }

    ObjectDatabase& mDatabase;
};

// How many strips either side a radius query walks.
int32_t StripReach(float r, int32_t count) {
    if (!(r < float(count) * 256.0f))
        return count;
    return r < 0.0f ? 0 : (int32_t(r) >> CollisionDetector::kStripShift) + 1;
}

// Every object of the strips from first to last, in walk order, each once.
std::vector<GameThing*> WalkStrips(const CollisionDetector& detector, int32_t first, int32_t last) {
    std::vector<GameThing*> met;
    std::set<GameThing*> seen;
    for (int32_t strip = std::max(first, 0); strip <= std::min(last, detector.GetStripCount() - 1);
         ++strip)
        for (GameThing* object : detector.GetStripObjects(strip))
            if (seen.insert(object).second)
                met.push_back(object);
    return met;
}

bool Within(const GameThing& object, const Vector3& point, float r) {
    const float dx = point.x - object.s.mPosition.x, dy = point.y - object.s.mPosition.y;
    return dx * dx + dy * dy <= r * r;
}

// A coordinate: mostly in a crowded corner of the map, often on a cell or strip edge or at a
// rounding edge, now and then off the map or not a number.
float Coordinate() {
    static const float odd[] = {-300.0f, -0.0f,  65535.9f, 65536.0f, 70000.0f,
                                1e9f,    -1e30f, kInf,     -kInf,    std::nanf("")};
    switch (Random::Range(0, 11)) {
    case 0:
        return float(Random::Range(0, 12) * 128);
    case 1:
        return float(Random::Range(0, 6) * 256) - 0.5f;
    case 2:
        return odd[Random::Range(0, int(std::size(odd)) - 1)];
    default:
        return Random::Range(0.0f, 1600.0f);
    }
}

float Radius() {
    static const float odd[] = {0.0f, -10.0f, 140.0f, 300.0f, 5000.0f, 1e9f, kInf, std::nanf("")};
    if (Random::Range(0, 19) == 0)
        return odd[Random::Range(0, int(std::size(odd)) - 1)];
    return Random::Range(2.0f, 40.0f);
}

struct World {
    ObjectDatabase objects;
    std::vector<LoggingBody*> bodies;
    Heard heard;
};

// Every body of the world does the chore when it hears of a contact.
void GiveChore(World& world, const Chore& chore) {
    for (LoggingBody* body : world.bodies)
        body->mChore = &chore;
}

void Populate(World& world, CollisionGame& game, uint32_t seed) {
    Random::Seed(seed);
    const uint32_t kinds[] = {type_bits::kCreature, type_bits::kBuilding, type_bits::kFountain, 0};
    const int32_t shapes[] = {S, C, B};
    for (int32_t id = 1; id <= 400; ++id) {
        auto* body = new LoggingBody(&world.heard);
        body->s.mId = id;
        int32_t type = shapes[Random::Range(0, 2)];
        const int32_t role = Random::Range(0, 19);
        if (role < 13)
            type |= kMover;
        else if (role == 13)
            type |= collision_bits::kActiveCollider | collision_bits::kShot;
        else if (role == 14)
            type |= collision_bits::kShotProof;
        else if (role == 15)
            type &= ~collision_bits::kCollidable;
        if (Random::Range(0, 9) == 0)
            type |= collision_bits::kGroundTest;
        const float height = Random::Range(0.0f, 20.0f);
        body->Shape(type, {Coordinate(), Coordinate(), Random::Range(-5.0f, 5.0f)}, Radius(),
                    height);
        if (Random::Range(0, 9) == 0) // a centre beside the position, sometimes far beside
            body->s.mCollisionCenter =
                Vector3(Random::Range(-30.0f, 30.0f), Random::Range(0, 5) ? 0.0f : 500.0f, height);
        body->UpdateCollisionCenter();
        body->Cube(Random::Range(2.0f, 30.0f));
        body->mVelocity = Vector3(Random::Range(-5.0f, 5.0f), Random::Range(-5.0f, 5.0f), 0.0f);
        body->mMass = Random::Range(0, 9) ? Random::Range(0.5f, 5.0f) : 1e9f;
        body->ObjectTypeBits |= kinds[Random::Range(0, 3)];
        body->s.mPlayerId = Random::Range(0, 2);
        body->vs.mKillClass = Random::Range(0, 6) ? 1 : 0;
        body->SetCloakTime(Random::Range(0, 4) ? -1.0f : 3.0f);
        if (Random::Range(0, 9) == 0)
            body->mFountainState = VObject::kDormantFountain;
        if (Has(*body, collision_bits::kShot))
            game.mShooters[body] = Random::Range(1, 400);
        ASSERT_TRUE(world.objects.AddObject(body));
        world.bodies.push_back(body);
    }
}

// The same bodies in a world with the grid and in one whose detector walks the strips.
void PopulateBoth(World& grid, World& walk, CollisionGame& game, uint32_t seed) {
    walk.objects.SetCollisionDetector(std::make_unique<StripWalkDetector>(walk.objects));
    Populate(grid, game, seed);
    Populate(walk, game, seed);
}

// Moves that the strips will not see before the next rebuild: steps, jumps, and small steps
// written straight into the position; and changes of what the pair tests weigh: collidability
// (by the flags or a spooky time), the active collider's bit and the id.
void Wander(World& world, uint32_t seed) {
    Random::Seed(seed);
    for (LoggingBody* body : world.bodies) {
        const int32_t move = Random::Range(0, 19);
        const Vector3 p = body->s.mPosition;
        if (move < 10) {
            body->SetPosition(
                p + Vector3(Random::Range(-40.0f, 40.0f), Random::Range(-40.0f, 40.0f), 0));
        } else if (move == 10) {
            body->SetPosition({Coordinate(), Coordinate(), p.z});
        } else if (move == 11) {
            body->s.mPosition.x += Random::Range(-8.0f, 8.0f);
        } else if (move == 12) {
            body->SetFlagsWord(body->GetFlagsWord() ^ uint32_t(collision_bits::kCollidable));
        } else if (move == 13) {
            body->SetFlagsWord(body->GetFlagsWord() ^ uint32_t(collision_bits::kActiveCollider));
        } else if (move == 14) {
            body->SetSpookyTime(Random::Range(0, 1) ? 0.2f : -1.0f);
        } else if (move == 15) {
            const int32_t id = Random::Range(1, 400);
            body->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
        }
    }
}

bool SameBits(const Vector3& a, const Vector3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Both worlds' tables rebuilt whole: marked stale, as after changes made without word.
void RebuildBoth(World& grid, World& walk) {
    for (World* world : {&grid, &walk}) {
        world->objects.GetCollisionDetector().MarkStale();
        world->objects.GetCollisionDetector().Rebuild();
    }
}

// The collision pass of both worlds: the same contacts heard in the same order, added to
// contacts.
void RunBothPasses(World& grid, World& walk, size_t& contacts) {
    grid.objects.GetCollisionDetector().Update();
    walk.objects.GetCollisionDetector().Update();
    ASSERT_EQ(grid.heard, walk.heard);
    contacts += grid.heard.size();
    grid.heard.clear();
    walk.heard.clear();
}

// The same, and every body of both worlds left where the other's stands.
void RunBothPassesToTheSamePlaces(World& grid, World& walk, size_t& contacts) {
    ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
    for (size_t i = 0; i < grid.bodies.size(); ++i)
        ASSERT_TRUE(SameBits(grid.bodies[i]->s.mPosition, walk.bodies[i]->s.mPosition))
            << "body " << grid.bodies[i]->s.mId;
}

class CollisionGridTest : public CollisionFixture {
protected:
    // The detector of the grid, or the reference that walks the strips.
    void UseDetector(bool walk) {
        mObjects.SetCollisionDetector(
            walk ? std::unique_ptr<CollisionDetector>(new StripWalkDetector(mObjects))
                 : std::make_unique<CollisionDetector>(mObjects, 65536.0f));
    }
    // One pass from a fresh layout of the copies: the contacts the collider heard, in order.
    // The bodies are taken out afterwards, so that the next turn starts on an empty world.
    std::vector<int32_t> HeardInOnePass(const Body& collider,
                                        std::initializer_list<GameThing*> added) {
        return HeardInOnePass(collider, std::vector<GameThing*>(added));
    }
    std::vector<int32_t> HeardInOnePass(const Body& collider,
                                        const std::vector<GameThing*>& added) {
        Detector().Rebuild();
        Detector().Update();
        std::vector<int32_t> heard = collider.mContacts;
        for (GameThing* object : added)
            mObjects.MarkForRemoval(object);
        mObjects.Update(0.0f);
        return heard;
    }

    // A query point: near a body (at exactly a radius from it, now and then), or anywhere.
    Vector3 QueryPoint(const World& world, float r) {
        const LoggingBody* body =
            world.bodies[size_t(Random::Range(0, int32_t(world.bodies.size()) - 1))];
        switch (Random::Range(0, 3)) {
        case 0:
            return body->s.mPosition + Vector3(r, 0, 0);
        case 1:
            return {Coordinate(), Coordinate(), 0};
        default:
            return body->s.mPosition + Vector3(Random::Range(-100.0f, 100.0f), 0, 0);
        }
    }

    void CompareQueries(World& world, uint32_t seed) {
        CollisionDetector& detector = world.objects.GetCollisionDetector();
        const int32_t count = detector.GetStripCount();
        Random::Seed(seed);
        for (int q = 0; q < 120; ++q) {
            const float r = Random::Range(0, 9) ? Random::Range(0.0f, 700.0f) : Radius();
            const Vector3 point = QueryPoint(world, r);
            SCOPED_TRACE(testing::Message()
                         << "query " << q << " at " << point.x << ", " << point.y << " r " << r);
            // Within a radius, newest hit first.
            std::vector<int32_t> expected;
            const int32_t centre = CollisionDetector::StripOf(point.y);
            const bool inWorld = detector.IsValidStrip(centre);
            const int32_t reach = StripReach(r, count);
            std::vector<int32_t> seenOthers, seenCreatures;
            if (inWorld)
                for (GameThing* object : WalkStrips(detector, centre - reach, centre + reach)) {
                    if (!Within(*object, point, r))
                        continue;
                    expected.insert(expected.begin(), object->s.mId);
                    const SeenAs seen = HowSeen(*object, mServer.mLocalPlayer, mGame);
                    if (seen != SeenAs::kNot)
                        (seen == SeenAs::kCreature ? seenCreatures : seenOthers)
                            .push_back(object->s.mId);
                }
            CollisionHits hits;
            EXPECT_EQ(detector.CollectInRadius(hits, point, r), !expected.empty());
            EXPECT_EQ(IdsOf(hits), expected);
            std::vector<int32_t> others, creatures;
            detector.CollectSeenObjects(others, creatures, point, r);
            EXPECT_EQ(others, seenOthers);
            EXPECT_EQ(creatures, seenCreatures);

            // Within a rectangle.
            const float w = Random::Range(0, 9) ? Random::Range(0.0f, 900.0f) : Radius();
            const float h = Random::Range(0, 9) ? Random::Range(0.0f, 900.0f) : Radius();
            const float x1 = point.x - w, y1 = point.y - h, x2 = point.x + w, y2 = point.y + h;
            int32_t last = CollisionDetector::StripOf(y2);
            if (!detector.IsValidStrip(last))
                last = count - 1;
            expected.clear();
            for (GameThing* object : WalkStrips(detector, CollisionDetector::StripOf(y1), last)) {
                const Vector3& p = object->s.mPosition;
                if (x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2)
                    expected.insert(expected.begin(), object->s.mId);
            }
            CollisionHits inRect;
            EXPECT_EQ(detector.CollectInRect(inRect, x1, y1, x2, y2), !expected.empty());
            EXPECT_EQ(IdsOf(inRect), expected);
        }
    }
};

TEST_F(CollisionGridTest, AnswersAndContactsMatchAWalkOfTheStripsOnRandomWorlds) {
    mServer.mLocalPlayer = 1;
    mGame.mAlliances.insert({1, 2, 8});
    for (uint32_t seed : {3u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "world " << seed);
        World grid, walk;
        PopulateBoth(grid, walk, mGame, seed);
        grid.objects.GetCollisionDetector().Rebuild();
        walk.objects.GetCollisionDetector().Rebuild();
        size_t contacts = 0;
        for (uint32_t frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            Wander(grid, seed * 100 + frame);
            Wander(walk, seed * 100 + frame);
            CompareQueries(grid, seed * 1000 + frame);
            ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
            for (size_t i = 0; i < grid.bodies.size(); ++i) {
                EXPECT_TRUE(SameBits(grid.bodies[i]->s.mPosition, walk.bodies[i]->s.mPosition))
                    << "body " << i + 1;
                EXPECT_TRUE(SameBits(grid.bodies[i]->mVelocity, walk.bodies[i]->mVelocity))
                    << "body " << i + 1;
            }
            CompareQueries(grid, seed * 1000 + frame + 500);
            grid.objects.GetCollisionDetector().Rebuild();
            walk.objects.GetCollisionDetector().Rebuild();
        }
        // The worlds are crowded enough to show a difference.
        EXPECT_GT(contacts, 200u);
    }
}

// Every contact pushes the collider, and what its parties do when they hear of it comes between
// its contacts: they jump far (across cells and strips), step onto a cell edge, turn a centre
// that lies beside the position, die (inactive and no longer collidable), or ask who stands
// around the other party. The pairs, the answers heard mid-turn and every position stay those
// of a walk of the strips, and each answer is the one a walk of the strips gives.
TEST_F(CollisionGridTest, ContactsAndWhatThePartiesDoMidTurnLeaveWhatAWalkOfTheStripsLeaves) {
    mServer.mLocalPlayer = 1;
    World grid, walk;
    PopulateBoth(grid, walk, mGame, 31);
    int32_t pass = 0;
    size_t asked = 0;
    const auto choreIn = [&](World& world) {
        return [&world, &pass, &asked](LoggingBody& self, int32_t other) {
            const Vector3 p = self.s.mPosition;
            const LoggingBody& party = *world.bodies[size_t(other - 1)];
            switch ((self.s.mId * 7 + other + pass) % 7) {
            case 0: // far, across cells and strips
                self.SetPosition(p + Vector3(self.s.mId % 2 ? 260.0f : -260.0f, 130.0f, 0.0f));
                break;
            case 1: // onto the nearest cell edge, a hair either side
                self.SetPosition(
                    {std::round(p.x / 128.0f) * 128.0f + (pass % 2 ? 0.5f : -0.5f), p.y, p.z});
                break;
            case 2: // turns a centre beside the position
                self.s.mCollisionCenter = Vector3(14.0f, -6.0f, 3.0f);
                self.vs.mOrientation = Quat(Vector3(0.0f, 0.0f, 1.0f), 0.4f * float(pass + 1));
                self.UpdateCollisionCenter();
                break;
            case 3:
                if (self.s.mId % 5 == 0) { // dies
                    self.s.mbActive = false;
                    self.SetFlagsWord(self.GetFlagsWord() & ~uint32_t(collision_bits::kCollidable));
                }
                break;
            case 4: { // who stands around the other party, as a walk of the strips finds them
                CollisionDetector& detector = world.objects.GetCollisionDetector();
                const Vector3 at = party.s.mPosition;
                const float r = 90.0f;
                CollisionHits hits;
                detector.CollectInRadius(hits, at, r);
                std::vector<int32_t> expected;
                const int32_t centre = CollisionDetector::StripOf(at.y);
                if (detector.IsValidStrip(centre))
                    for (GameThing* object : WalkStrips(detector, centre - 1, centre + 1))
                        if (Within(*object, at, r))
                            expected.insert(expected.begin(), object->s.mId);
                EXPECT_EQ(IdsOf(hits), expected) << self.s.mId << " asks of " << other;
                for (const int32_t id : IdsOf(hits))
                    self.mLog->emplace_back(-self.s.mId, id);
                ++asked;
                break;
            }
            default:
                break;
            }
        };
    };
    const Chore gridChore = choreIn(grid), walkChore = choreIn(walk);
    GiveChore(grid, gridChore);
    GiveChore(walk, walkChore);
    size_t contacts = 0;
    for (; pass < 4; ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        grid.objects.GetCollisionDetector().Rebuild();
        walk.objects.GetCollisionDetector().Rebuild();
        ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
        for (size_t i = 0; i < grid.bodies.size(); ++i) {
            EXPECT_TRUE(SameBits(grid.bodies[i]->s.mPosition, walk.bodies[i]->s.mPosition))
                << "body " << i + 1;
            EXPECT_TRUE(SameBits(grid.bodies[i]->mWorldCollisionCenter,
                                 walk.bodies[i]->mWorldCollisionCenter))
                << "body " << i + 1;
        }
        CompareQueries(grid, 700u + uint32_t(pass));
    }
    // Crowded enough: many colliders meet several bodies a turn, and ask often.
    EXPECT_GT(contacts, 300u);
    EXPECT_GT(asked, 40u);
}

// Bodies step to and fro across cell edges (and off the map and back) many times between
// rebuilds, while others come and go: the queries still find each where it stands, once.
TEST_F(CollisionGridTest, BodiesGoingToAndFroAcrossCellEdgesAreFoundOnceWhereTheyStand) {
    mServer.mLocalPlayer = 1;
    World world;
    Populate(world, mGame, 11);
    CollisionDetector& detector = world.objects.GetCollisionDetector();
    detector.Rebuild();
    int32_t nextId = 1000;
    for (uint32_t round = 0; round < 24; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Random::Seed(round);
        for (size_t i = 0; i < 40; ++i) {
            LoggingBody* body = world.bodies[i * 7];
            const Vector3 p = body->s.mPosition;
            const float edge = 128.0f * float(1 + i % 11);
            const float side = round % 2 ? 3.0f : -3.0f;
            if (i % 10 == 9)
                body->SetPosition({round % 2 ? -300.0f : 700.0f, 700.0f, p.z});
            else if (i % 2)
                body->SetPosition({edge + side, edge - side, p.z});
            else
                body->SetPosition({edge + side, p.y, p.z});
        }
        if (round % 6 == 5) { // one goes and another comes
            LoggingBody* gone = world.bodies.back();
            world.objects.MarkForRemoval(gone);
            world.objects.Update(0.0f);
            world.bodies.pop_back();
            auto* newcomer = new LoggingBody(&world.heard);
            newcomer->s.mId = ++nextId;
            newcomer->Shape(S | kMover, {Coordinate(), Coordinate(), 0}, Radius());
            ASSERT_TRUE(world.objects.AddObject(newcomer));
            world.bodies.push_back(newcomer);
            detector.BringUpToDate(); // as the first query would, before the strips are walked
        }
        CompareQueries(world, round);
        if (round % 8 == 7)
            detector.Rebuild();
    }
}

// The crowd marches far across the world and back, round by round, with stragglers far
// behind: the pairs and answers stay those of a walk of the strips, near the crowd and far from
// it.
TEST_F(CollisionGridTest, ACrowdMarchingFarAndBackIsFollowedWhereverItStands) {
    mServer.mLocalPlayer = 1;
    World grid, walk;
    PopulateBoth(grid, walk, mGame, 77);
    RebuildBoth(grid, walk);
    // Far from the world's first cells first, then on and back.
    const float strides[] = {30000.0f, 900.0f, 4000.0f, -4000.0f, -900.0f, -30000.0f};
    size_t contacts = 0;
    for (uint32_t round = 0; round < std::size(strides); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Vector3 stride(strides[round], strides[round] * 0.5f, 0.0f);
        for (World* world : {&grid, &walk})
            for (size_t i = 0; i < world->bodies.size(); ++i) {
                LoggingBody* body = world->bodies[i];
                // Every fourth straggles, a round behind.
                const Vector3 behind = i % 4 ? Vector3::Zero() : -0.5f * stride;
                body->SetPosition(body->s.mPosition + stride + behind);
            }
        // The strips follow the march once the table is filed again, as every frame ends.
        grid.objects.GetCollisionDetector().Rebuild();
        walk.objects.GetCollisionDetector().Rebuild();
        CompareQueries(grid, round);
        ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
        CompareQueries(grid, round + 100);
    }
    EXPECT_GT(contacts, 200u); // crowded enough to show a difference
}

// What a contact's parties change mid-turn may make a body near the collider one it pairs with
// after all, or one it pairs with no longer: a body near it stops or starts being collidable or
// an active collider, or a party takes an id below or above every other. The pairs stay those
// of a walk of the strips, in the same order.
void FlipBit(LoggingBody* body, int32_t bit) {
    if (body)
        body->SetFlagsWord(body->GetFlagsWord() ^ uint32_t(bit));
}

void Renumber(LoggingBody& body, int32_t id) {
    body.HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
}

TEST_F(CollisionGridTest, WhatAContactMakesPairableMidTurnIsMetAsAWalkMeetsIt) {
    using Change = void (*)(LoggingBody & self, LoggingBody * near, int32_t & nextId);
    static const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"a body near stops or starts being collidable",
         [](LoggingBody&, LoggingBody* near, int32_t&) {
             FlipBit(near, collision_bits::kCollidable);
         }},
        {"a body near stops or starts being an active collider",
         [](LoggingBody&, LoggingBody* near, int32_t&) {
             FlipBit(near, collision_bits::kActiveCollider);
         }},
        {"a party takes an id below every other",
         [](LoggingBody& self, LoggingBody*, int32_t& nextId) { Renumber(self, -(++nextId)); }},
        {"a party takes an id above every other",
         [](LoggingBody& self, LoggingBody*, int32_t& nextId) {
             Renumber(self, 100000 + ++nextId);
         }},
    };
    mServer.mLocalPlayer = 1;
    for (const auto& change : cases) {
        SCOPED_TRACE(change.name);
        World grid, walk;
        int32_t pass = 0;
        Random::Seed(42);
        for (int32_t id = 1; id <= 200; ++id) {
            const Vector3 at(Random::Range(1100.0f, 1400.0f), Random::Range(1100.0f, 1400.0f), 0);
            const float radius = Random::Range(6.0f, 16.0f);
            for (World* world : {&grid, &walk}) {
                auto* body = new LoggingBody(&world->heard);
                body->s.mId = id;
                body->Shape((id % 4 ? S | kMover : C), at, radius, 5.0f);
                body->Cube(radius);
                body->mVelocity = Vector3(1.0f, -0.5f, 0.0f);
                ASSERT_TRUE(world->objects.AddObject(body));
                world->bodies.push_back(body);
            }
        }
        walk.objects.SetCollisionDetector(std::make_unique<StripWalkDetector>(walk.objects));
        size_t changes = 0;
        const auto choreIn = [&](World& world, int32_t& nextId) {
            return [&world, &nextId, &pass, &changes, &change](LoggingBody& self, int32_t other) {
                if ((self.s.mId + other + pass) % 3 != 0)
                    return;
                // Of the bodies around the party but the other, one picked by the pair.
                std::vector<LoggingBody*> around;
                for (LoggingBody* body : world.bodies)
                    if (body != &self && body->s.mId != other &&
                        Within(*body, self.s.mPosition, 50.0f))
                        around.push_back(body);
                LoggingBody* near =
                    around.empty() ? nullptr : around[size_t(other + pass) % around.size()];
                change.change(self, near, nextId);
                ++changes;
            };
        };
        int32_t gridIds = 0, walkIds = 0;
        const Chore gridChore = choreIn(grid, gridIds), walkChore = choreIn(walk, walkIds);
        GiveChore(grid, gridChore);
        GiveChore(walk, walkChore);
        size_t contacts = 0;
        for (; pass < 4; ++pass) {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            RebuildBoth(grid, walk);
            ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
            for (size_t i = 0; i < grid.bodies.size(); ++i)
                ASSERT_TRUE(SameBits(grid.bodies[i]->s.mPosition, walk.bodies[i]->s.mPosition))
                    << "body " << i + 1;
        }
        // Crowded enough: many turns go on after a change.
        EXPECT_GT(contacts, 500u);
        EXPECT_GT(changes, 200u);
    }
}

// A contact pushes the collider toward a body that lay too far to touch it when it looked
// around itself, by about as far as the look reached beyond touching, and less and more; or
// the collider grows toward it; or the table is filed again mid-turn. The collider then touches
// that body, as a walk of the strips finds, whether its look before serves or not.
TEST_F(CollisionGridTest, AColliderPushedOrGrownTowardABodyBeyondItsLookMeetsIt) {
    const struct {
        float push; // how far the contact pushes the collider
        float growth;
        bool refiled;
    } cases[] = {
        {2.0f, 0.0f, false},  {6.5f, 0.0f, false},  {7.0f, 0.0f, false},  {7.5f, 0.0f, false},
        {8.5f, 0.0f, false},  {14.5f, 0.0f, false}, {15.0f, 0.0f, false}, {15.5f, 0.0f, false},
        {17.0f, 0.0f, false}, {1.0f, 6.0f, false},  {1.0f, 7.5f, false},  {1.0f, 14.5f, false},
        {1.0f, 16.0f, false}, {10.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "push " << c.push << " growth " << c.growth
                                        << (c.refiled ? " refiled" : ""));
        World grid, walk;
        walk.objects.SetCollisionDetector(std::make_unique<StripWalkDetector>(walk.objects));
        // A yielding collider, an unyielding body it overlaps (the push along -x is 1.1 times
        // the depth), and one that the collider, pushed and grown, overlaps by half a unit.
        const float depth = c.push / 1.1f;
        const Vector3 at(1000.0f, 1000.0f, 0.0f);
        const Vector3 spots[] = {at, at + Vector3(20.0f - depth, 0, 0),
                                 at - Vector3(c.push + 20.0f + c.growth - 0.5f, 0, 0)};
        Chore chores[2];
        for (int w = 0; w < 2; ++w) {
            World& world = w ? walk : grid;
            for (int32_t id = 1; id <= 3; ++id) {
                auto* body = new LoggingBody(&world.heard);
                body->s.mId = id;
                body->Shape(id == 1 ? S | kMover : S, spots[id - 1], 10.0f);
                ASSERT_TRUE(world.objects.AddObject(body));
                world.bodies.push_back(body);
            }
            chores[w] = [&world, &c](LoggingBody& self, int32_t other) {
                if (self.s.mId != 1 || other != 2)
                    return;
                self.s.mCollisionRadius += c.growth;
                if (c.refiled) {
                    CollisionDetector& detector = world.objects.GetCollisionDetector();
                    detector.MarkStale();
                    CollisionHits hits;
                    detector.CollectInRadius(hits, self.s.mPosition, 50.0f);
                }
            };
            world.bodies[0]->mChore = &chores[w];
        }
        size_t contacts = 0;
        RebuildBoth(grid, walk);
        ASSERT_NO_FATAL_FAILURE(RunBothPasses(grid, walk, contacts));
        EXPECT_EQ(contacts, 4u);
    }
}

// A body that, on each contact, nudges the next of a few others a step: moves within a pass.
class NudgingOnContact : public LoggingBody {
public:
    using LoggingBody::LoggingBody;
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision && !mNudged.empty()) {
            LoggingBody* body = mNudged[mNext++ % mNudged.size()];
            body->SetPosition(body->s.mPosition + Vector3(3.0f, -3.0f, 0));
        }
        return LoggingBody::HandleMessage(id, arg1, arg2);
    }
    std::vector<LoggingBody*> mNudged;
    size_t mNext = 0;
};

// A tight crowd shuffles on the spot frame after frame while some walk steadily through it, as
// creatures do, across cell edges; now and then one jumps, grows into a big body or back, or is
// moved without word; bodies go and come between frames, and contacts move others within a
// pass; the table is filed again on most frames, not all. Over many frames the pairs stay
// those of a walk of the strips, in the same order, as do the answers.
TEST_F(CollisionGridTest, ACrowdDriftingForManyFramesMeetsWhatAWalkMeets) {
    mServer.mLocalPlayer = 1;
    constexpr int32_t kBodies = 240;
    World grid, walk;
    walk.objects.SetCollisionDetector(std::make_unique<StripWalkDetector>(walk.objects));
    int32_t nextId = 0;
    // The same body in both worlds; every fifth a nudger.
    const auto add = [&](const Vector3& at, float radius, int32_t type) {
        ++nextId;
        for (World* world : {&grid, &walk}) {
            LoggingBody* body =
                nextId % 5 ? new LoggingBody(&world->heard) : new NudgingOnContact(&world->heard);
            body->s.mId = nextId;
            body->Shape(type, at, radius, 5.0f);
            body->Cube(radius);
            body->mVelocity = Vector3(1.0f, -0.5f, 0.0f);
            ASSERT_TRUE(world->objects.AddObject(body));
            world->bodies.push_back(body);
        }
    };
    Random::Seed(66);
    const auto spot = [] {
        // Around the corner of four cells, so that drifts cross cell edges.
        return Vector3(Random::Range(1100.0f, 1460.0f), Random::Range(1100.0f, 1460.0f), 0.0f);
    };
    for (int32_t i = 0; i < kBodies; ++i)
        add(spot(), Random::Range(6.0f, 16.0f), (i % 3 ? S : C) | (i % 4 ? kMover : 0));
    const auto nudgers = [](World& world) {
        for (LoggingBody* body : world.bodies)
            if (auto* nudger = dynamic_cast<NudgingOnContact*>(body)) {
                nudger->mNudged.clear();
                for (size_t k = 1; k <= 3; ++k)
                    nudger->mNudged.push_back(
                        world.bodies[(size_t(nudger->s.mId) * 7 + k) % world.bodies.size()]);
            }
    };
    nudgers(grid);
    nudgers(walk);
    grid.objects.GetCollisionDetector().Rebuild();
    walk.objects.GetCollisionDetector().Rebuild();
    size_t contacts = 0;
    bool withoutWord = false; // since the last rebuild
    for (uint32_t frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Random::Seed(6600 + frame);
        const size_t count = grid.bodies.size();
        for (size_t i = 0; i < count; ++i) {
            const int32_t what = Random::Range(0, 199);
            // Every twentieth walks on steadily; the rest shuffle on the spot.
            const int32_t id = grid.bodies[i]->s.mId;
            Vector3 step(Random::Range(-0.8f, 0.8f), Random::Range(-0.8f, 0.8f), 0.0f);
            if (id % 20 == 0)
                step = Vector3(float(id % 7) - 3.0f, float(id % 5) - 2.0f, 0.0f);
            else if (what == 0)
                step = Vector3(Random::Range(-30.0f, 30.0f), Random::Range(-30.0f, 30.0f), 0.0f);
            const float grown = Random::Range(0, 1) ? 60.0f : 10.0f;
            for (World* world : {&grid, &walk}) {
                LoggingBody* body = world->bodies[i];
                if (what == 1) {
                    body->s.mPosition += 5.0f * step; // without word
                    withoutWord = true;
                } else if (what == 2) {
                    body->s.mCollisionRadius = grown; // into a big body, or back
                    body->SetPosition(body->s.mPosition + step);
                } else {
                    body->SetPosition(body->s.mPosition + step);
                }
            }
        }
        if (frame % 4 == 3) { // one goes, another comes
            const size_t gone = size_t(Random::Range(0, int32_t(count) - 1));
            for (World* world : {&grid, &walk}) {
                world->objects.MarkForRemoval(world->bodies[gone]);
                world->objects.Update(0.0f);
                world->bodies.erase(world->bodies.begin() + std::ptrdiff_t(gone));
            }
            add(spot(), Random::Range(6.0f, 16.0f), S | kMover);
            nudgers(grid);
            nudgers(walk);
        }
        if (frame % 5 != 4) {
            for (World* world : {&grid, &walk}) {
                // A move made without word is filed by a whole rebuild.
                if (withoutWord)
                    world->objects.GetCollisionDetector().MarkStale();
                world->objects.GetCollisionDetector().Rebuild();
            }
            withoutWord = false;
        }
        ASSERT_NO_FATAL_FAILURE(RunBothPassesToTheSamePlaces(grid, walk, contacts));
        if (frame % 10 == 9)
            CompareQueries(grid, frame);
    }
    EXPECT_GT(contacts, 2000u); // crowded enough to show a difference
}

// Every strip's objects in chain order, as ids.
std::vector<std::vector<int32_t>> StripContents(const CollisionDetector& detector) {
    std::vector<std::vector<int32_t>> strips;
    for (int32_t strip = 0; strip < detector.GetStripCount(); ++strip) {
        std::vector<int32_t> ids;
        for (const GameThing* object : detector.GetStripObjects(strip))
            ids.push_back(object->s.mId);
        strips.push_back(std::move(ids));
    }
    return strips;
}

// Objects come and go, move, and stop or start being collidable (by their flags, their spooky
// time running out, or a new one) between the queries: a table brought up to date after a coming
// holds what a whole rebuild files, in the same strips and order.
TEST_F(CollisionGridTest, ATableBroughtUpToDateFilesWhatAWholeRebuildWould) {
    for (uint32_t seed : {5u, 77u}) {
        SCOPED_TRACE(testing::Message() << "world " << seed);
        World world;
        Populate(world, mGame, seed);
        CollisionDetector& detector = world.objects.GetCollisionDetector();
        detector.Rebuild();
        int32_t nextId = 1000;
        for (uint32_t round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            Wander(world, seed * 100 + round);
            Random::Seed(seed * 1000 + round);
            for (int change = 0; change < 40; ++change) {
                LoggingBody* body =
                    world.bodies[size_t(Random::Range(0, int32_t(world.bodies.size()) - 1))];
                switch (Random::Range(0, 5)) {
                case 0: // flips its collidability by its flags
                    body->SetFlagsWord(body->GetFlagsWord() ^
                                       uint32_t(collision_bits::kCollidable));
                    break;
                case 1:
                    body->SetSpookyTime(Random::Range(0, 1) ? 0.2f : -1.0f);
                    break;
                case 2: { // a spooky time may run out
                    float seconds = 0.3f;
                    body->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&seconds), 0);
                    break;
                }
                case 3: { // a newcomer, collidable or not, somewhere
                    auto* newcomer = new LoggingBody(&world.heard);
                    newcomer->s.mId = ++nextId;
                    newcomer->Shape(Random::Range(0, 3) ? S | kMover : C,
                                    {Coordinate(), Coordinate(), 0}, Radius());
                    ASSERT_TRUE(world.objects.AddObject(newcomer));
                    world.bodies.push_back(newcomer);
                    break;
                }
                case 4: // goes
                    if (world.bodies.size() > 50) {
                        world.objects.MarkForRemoval(body);
                        world.objects.Update(0.0f);
                        std::erase(world.bodies, body);
                    }
                    break;
                default:
                    body->SetPosition({Coordinate(), Coordinate(), 0});
                    break;
                }
                if (Random::Range(0, 3) == 0) { // a query brings the table up to date
                    CollisionHits hits;
                    detector.CollectInRadius(hits, {800, 800, 0}, 100);
                }
            }
            // Only a coming or going has the next query bring the table up to date.
            auto* newcomer = new LoggingBody(&world.heard);
            newcomer->s.mId = ++nextId;
            newcomer->Shape(S, {Coordinate(), Coordinate(), 0}, Radius());
            ASSERT_TRUE(world.objects.AddObject(newcomer));
            world.bodies.push_back(newcomer);
            CollisionHits hits;
            detector.CollectInRadius(hits, {800, 800, 0}, 100);
            const std::vector<std::vector<int32_t>> broughtUpToDate = StripContents(detector);
            detector.MarkStale();
            detector.Rebuild();
            ASSERT_EQ(broughtUpToDate, StripContents(detector));
        }
    }
}

// What a whole rebuild files, worked out from the objects as they stand: in every strip its
// sphere spans each collidable object, oldest first.
std::vector<std::vector<int32_t>> ExpectedStrips(World& world) {
    const CollisionDetector& detector = world.objects.GetCollisionDetector();
    std::vector<GameThing*> oldestFirst;
    world.objects.ForEachObject([&](GameThing* object) { oldestFirst.push_back(object); });
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    std::vector<std::vector<int32_t>> strips(size_t(detector.GetStripCount()));
    for (const GameThing* object : oldestFirst) {
        const float centre = object->mWorldCollisionCenter.y, r = object->GetCollisionRadius();
        const int32_t top =
            std::min(CollisionDetector::StripOf(centre + r), int32_t(strips.size()) - 1);
        const int32_t bottom = std::max(CollisionDetector::StripOf(centre - r), 0);
        if (object->IsCollidable())
            for (int32_t strip = bottom; strip <= top; ++strip)
                strips[size_t(strip)].push_back(object->s.mId);
    }
    return strips;
}

// Changes written straight into the state, without a word to the detector: the radius (grown
// big or wide, shrunk, odd), the centre, the position, the id, the collidable and active
// collider bits, a spooky time. A whole rebuild files each body as it now stands: the strips
// hold what the objects say, and the pass meets what a walk of the strips meets.
TEST_F(CollisionGridTest, AWholeRebuildFilesWhatChangedWithoutWord) {
    mServer.mLocalPlayer = 1;
    World grid, walk;
    PopulateBoth(grid, walk, mGame, 91);
    RebuildBoth(grid, walk);
    size_t contacts = 0;
    for (uint32_t frame = 0; frame < 16; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (World* world : {&grid, &walk}) {
            Random::Seed(9100 + frame);
            for (LoggingBody* body : world->bodies) {
                switch (Random::Range(0, 11)) {
                case 0:
                    body->s.mCollisionRadius = Radius();
                    break;
                case 1: // big, wide, or small again
                    body->s.mCollisionRadius =
                        std::array{60.0f, 250.0f, 10.0f}[size_t(Random::Range(0, 2))];
                    break;
                case 2:
                    body->mWorldCollisionCenter.x += Random::Range(-60.0f, 60.0f);
                    body->mWorldCollisionCenter.y += Random::Range(-300.0f, 300.0f);
                    break;
                case 3:
                    body->s.mPosition.x += Random::Range(-200.0f, 200.0f);
                    break;
                case 4:
                    body->s.mId = Random::Range(1, 400);
                    break;
                case 5:
                    body->s.mCollisionType ^= collision_bits::kCollidable;
                    break;
                case 6:
                    body->s.mCollisionType ^= collision_bits::kActiveCollider;
                    break;
                case 7:
                    body->mSpookyTime = Random::Range(0, 1) ? 0.5f : -1.0f;
                    break;
                default:
                    break;
                }
            }
        }
        RebuildBoth(grid, walk);
        ASSERT_EQ(StripContents(grid.objects.GetCollisionDetector()), ExpectedStrips(grid));
        ASSERT_NO_FATAL_FAILURE(RunBothPassesToTheSamePlaces(grid, walk, contacts));
        if (frame % 4 == 3)
            CompareQueries(grid, frame);
    }
    EXPECT_GT(contacts, 500u);
}

bool OnMap(const Vector3& at) {
    return at.x >= 0.0f && at.x < 65536.0f && at.y >= 0.0f && at.y < 65536.0f;
}

// Changes each told to the detector, at bodies picked by `pick` (an index into the bodies): steps
// and jumps (onto the map or off it), a radius shrunk, the id, the active collider's bit,
// collidability lost by the flags or a spooky time, bodies gone and newcomers. Only on frames with
// `regain` does a body regain its collidability or come back onto the map, which only a whole walk
// can rank.
void ChangeByWord(World& world, const std::function<size_t()>& pick, int32_t& nextId, bool regain) {
    for (int change = 0; change < 120; ++change) {
        LoggingBody* body = world.bodies[pick()];
        const Vector3 p = body->s.mPosition;
        switch (Random::Range(0, 11)) {
        case 0: { // onto the map only with `regain`, as below
            const Vector3 to(Coordinate(), Coordinate(), p.z);
            if (regain || OnMap(p) || !OnMap(to))
                body->SetPosition(to);
            break;
        }
        case 1: // shrunk
            body->s.mCollisionRadius *= Random::Range(0.25f, 1.0f);
            body->SetPosition(p);
            break;
        case 2: {
            const int32_t id = Random::Range(1, 1200);
            body->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
            break;
        }
        case 3:
            body->SetFlagsWord(body->GetFlagsWord() ^ uint32_t(collision_bits::kActiveCollider));
            break;
        case 4:
            if (regain || body->IsCollidable())
                body->SetFlagsWord(body->GetFlagsWord() ^ uint32_t(collision_bits::kCollidable));
            break;
        case 5:
            if (regain || body->IsCollidable())
                body->SetSpookyTime(Random::Range(0, 1) ? 0.2f : -1.0f);
            break;
        case 6: {
            auto* newcomer = new LoggingBody(&world.heard);
            newcomer->s.mId = ++nextId;
            newcomer->Shape(Random::Range(0, 3) ? S | kMover : C,
                            {Random::Range(0.0f, 1600.0f), Random::Range(0.0f, 1600.0f), 0},
                            Random::Range(2.0f, 40.0f));
            ASSERT_TRUE(world.objects.AddObject(newcomer));
            world.bodies.push_back(newcomer);
            break;
        }
        case 7:
            if (world.bodies.size() > 100) {
                world.objects.MarkForRemoval(body);
                world.objects.Update(0.0f);
                std::erase(world.bodies, body);
            }
            break;
        default: { // a step, unless it would bring a body from off the map onto it
            const Vector3 to =
                p + Vector3(Random::Range(-40.0f, 40.0f), Random::Range(-40.0f, 40.0f), 0);
            if (regain || OnMap(p) || !OnMap(to))
                body->SetPosition(to);
            break;
        }
        }
    }
}

// Frame after frame, everything told to the detector: a table rebuilt from what the bodies told
// of files what one rebuilt whole files, in the same strips and order, and the pass and the
// queries meet the same, as newcomers are ranked below the rest without a walk.
TEST_F(CollisionGridTest, ATableRebuiltFromWhatTheBodiesToldFilesWhatAWholeRebuildFiles) {
    mServer.mLocalPlayer = 1;
    World told, whole;
    Populate(told, mGame, 57);
    Populate(whole, mGame, 57);
    CollisionDetector& fromWord = told.objects.GetCollisionDetector();
    CollisionDetector& walked = whole.objects.GetCollisionDetector();
    fromWord.Rebuild();
    walked.Rebuild();
    int32_t nextIds[2] = {1000, 1000};
    size_t contacts = 0;
    int framesFromWord = 0;
    for (uint32_t frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        World* worlds[] = {&told, &whole};
        for (size_t w = 0; w < 2; ++w) {
            Random::Seed(5700 + frame);
            World& world = *worlds[w];
            const auto pick = [&] {
                return size_t(Random::Range(0, int32_t(world.bodies.size()) - 1));
            };
            ASSERT_NO_FATAL_FAILURE(ChangeByWord(world, pick, nextIds[w], frame % 4 == 3));
        }
        fromWord.Rebuild();
        walked.MarkStale();
        walked.Rebuild();
        ASSERT_EQ(StripContents(fromWord), StripContents(walked));
        // A whole walk ranks everything from 0 up; newcomers filed from the word rank below.
        framesFromWord += std::any_of(told.bodies.begin(), told.bodies.end(), [](auto* body) {
            return body->mFiling.owner && body->mFiling.order < 0;
        });
        ASSERT_NO_FATAL_FAILURE(RunBothPassesToTheSamePlaces(told, whole, contacts));
        if (frame % 5 == 4)
            CompareQueries(told, frame);
    }
    EXPECT_GT(framesFromWord, 15);
    EXPECT_GT(contacts, 500u);
}

// A body that, on its first contact, puts other bodies down at their points.
class MovingOnContact : public Body {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision) {
            for (const auto& [body, to] : mMoves)
                body->SetPosition(to);
            mMoves.clear();
        }
        return Body::HandleMessage(id, arg1, arg2);
    }
    std::vector<std::pair<Body*, Vector3>> mMoves;
};

// A contact's message moves a third body to the collider's side, from far along the strip or
// from a little beyond touching it in the same cell, or from farther in the same cell while the
// collider is moved on enough to look for its partners anew: the collider's turn goes on to meet
// it where it now stands, as a walk of the strip does.
TEST_F(CollisionGridTest, ABodyMovedNearByAContactIsMetInTheSameTurn) {
    const Vector3 collider(1000, 1000, 0);
    struct Case {
        Vector3 from, to, colliderTo;
    };
    for (const Case& c : {Case{{3000, 1000, 0}, {1000, 1012, 0}, collider},
                          Case{{1000, 950, 0}, {1000, 1012, 0}, collider},
                          Case{{900, 1000, 0}, {966, 1000, 0}, {984.5f, 1000, 0}}}) {
        bool metTheMovedOne = false;
        for (const bool movedFirst : {false, true}) {
            std::vector<int32_t> heard[2];
            for (const bool walk : {false, true}) {
                UseDetector(walk);
                Body* moved = movedFirst ? AddBody(3, S, c.from, 10) : nullptr;
                Body* a = AddBody(1, S | kMover, collider, 10);
                auto* pusher = new MovingOnContact;
                pusher->s.mId = 2;
                pusher->Shape(S, {1015, 1000, 0}, 10);
                ASSERT_TRUE(mObjects.AddObject(pusher));
                if (!moved)
                    moved = AddBody(3, S, c.from, 10);
                pusher->mMoves = {{moved, c.to}};
                if (c.colliderTo != collider)
                    pusher->mMoves.emplace_back(a, c.colliderTo);
                heard[walk] = HeardInOnePass(*a, {a, pusher, moved});
            }
            EXPECT_EQ(heard[0], heard[1]) << "moved body filed first: " << movedFirst << ", from "
                                          << c.from.x << ", " << c.from.y;
            metTheMovedOne |= std::count(heard[0].begin(), heard[0].end(), 3) > 0;
        }
        EXPECT_TRUE(metTheMovedOne) << "from " << c.from.x << ", " << c.from.y;
    }
}

// A collider in one strip or across two meets a pusher whose contact brings a third body to its
// side (ranked above the pusher or below it) and moves a still neighbour away, among neighbours
// ranked above and below both: after each contact the turn goes on with the bodies ranked below
// the last partner in the strip and with every body in the next, as a walk of the strips does.
TEST_F(CollisionGridTest, AfterAContactTheTurnGoesOnBelowThePartnerAsAWalkOfTheStripsDoes) {
    struct Case {
        const char* what;
        float colliderY; // 1000 lies within a strip; 1020 spans the strips either side of 1024
        bool thirdRanksAbove, neighbourLeaves;
    };
    const Case cases[] = {
        {"one strip, third below", 1000.0f, false, false},
        {"one strip, third above", 1000.0f, true, false},
        {"one strip, third below, neighbour leaves", 1000.0f, false, true},
        {"two strips, third below", 1020.0f, false, false},
        {"two strips, third above", 1020.0f, true, false},
        {"two strips, third above, neighbour leaves", 1020.0f, true, true},
    };
    size_t thirdsMet = 0;
    for (const Case& c : cases) {
        std::vector<int32_t> heard[2];
        for (const bool walk : {false, true}) {
            UseDetector(walk);
            const Vector3 at(1000.0f, c.colliderY, 0.0f);
            std::vector<GameThing*> added;
            // The older a body, the higher it ranks.
            added.push_back(AddBody(7, S, at + Vector3(-14, 8, 0), 10)); // above all
            Body* third = c.thirdRanksAbove ? AddBody(3, S, {3000, 1000, 0}, 10) : nullptr;
            auto* pusher = new MovingOnContact;
            pusher->s.mId = 2;
            pusher->Shape(S, at + Vector3(15, 0, 0), 10);
            ASSERT_TRUE(mObjects.AddObject(pusher));
            added.push_back(pusher);
            if (!third)
                third = AddBody(3, S, {3000, 1000, 0}, 10);
            added.push_back(third);
            Body* neighbour = AddBody(8, S, at + Vector3(0, -15, 0), 10);
            added.push_back(neighbour);
            added.push_back(AddBody(9, S, at + Vector3(-12, -10, 0), 10)); // below all
            Body* a = AddBody(1, S | kMover, at, 10);
            added.push_back(a);
            pusher->mMoves = {{third, at + Vector3(-4, 13, 0)}};
            if (c.neighbourLeaves)
                pusher->mMoves.emplace_back(neighbour, Vector3(2000, 1000, 0));
            heard[walk] = HeardInOnePass(*a, added);
        }
        EXPECT_EQ(heard[0], heard[1]) << c.what;
        EXPECT_GE(heard[0].size(), 2u) << c.what;
        thirdsMet += size_t(std::count(heard[0].begin(), heard[0].end(), 3));
    }
    EXPECT_GT(thirdsMet, 0u); // the moved body is met in some turns
}

// A collider meets a body too wide for the cells' searches (tried as a wide one), whose contact
// brings far bodies of its strip (in its lowest cell, ranked below all) to the collider's
// side: each is met where it now stands, as a walk of the strip meets it, whichever number the
// wide body and the moved ones are kept under.
TEST_F(CollisionGridTest, BodiesBroughtByAWideBodysContactAreMetInTheSameTurn) {
    constexpr int32_t kBrought = 6;
    const Vector3 at(1000.0f, 1000.0f, 0.0f);
    for (const float wideRadius : {200.0f, 400.0f}) {
        std::vector<int32_t> heard[2];
        for (const bool walk : {false, true}) {
            UseDetector(walk);
            std::vector<GameThing*> added;
            Body* a = AddBody(1, S | kMover, at, 10);
            added.push_back(a);
            auto* wide = new MovingOnContact;
            wide->s.mId = 2;
            wide->Shape(S, at + Vector3(wideRadius + 5.0f, 0, 0), wideRadius);
            ASSERT_TRUE(mObjects.AddObject(wide));
            added.push_back(wide);
            for (int32_t i = 0; i < kBrought; ++i) {
                Body* far = AddBody(10 + i, S, {20.0f + 15.0f * float(i), 800.0f, 0}, 5);
                added.push_back(far);
                const float turn = 0.9f * float(i);
                wide->mMoves.emplace_back(
                    far, at + Vector3(-12.0f * std::cos(turn), 12.0f * std::sin(turn), 0));
            }
            heard[walk] = HeardInOnePass(*a, added);
        }
        EXPECT_EQ(heard[0], heard[1]) << "radius " << wideRadius;
        EXPECT_EQ(heard[1].size(), size_t(1 + kBrought)) << "radius " << wideRadius;
    }
}

// A contact's message makes a far body grow past the cells' search margin: it is wide from then.
class GrowingOnContact : public Body {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision && mGrows) {
            mGrows->Shape(mGrows->s.mCollisionType, mGrows->s.mPosition, mGrowsTo);
            mGrows = nullptr;
        }
        return Body::HandleMessage(id, arg1, arg2);
    }
    Body* mGrows = nullptr;
    float mGrowsTo = 0.0f;
};

// A first contact brings a far body to the collider's side, and a second, with a partner ranked
// above or below the brought one, makes a far body wide (or not): the collider's partners are
// then ranked again with every wide body, and the brought one must stay among them.
TEST_F(CollisionGridTest, ABodyBroughtNearMidTurnStaysAPartnerWhenAnotherGrowsWide) {
    struct Case {
        const char* what;
        bool broughtRanksBelowGrower, grows;
    };
    const Case cases[] = {
        {"brought below the grower, one grows wide", true, true},
        {"brought below the grower, none grows", true, false},
        {"brought above the grower, one grows wide", false, true},
    };
    const Vector3 at(1000.0f, 1000.0f, 0.0f);
    for (const Case& c : cases) {
        std::vector<int32_t> heard[2];
        for (const bool walk : {false, true}) {
            UseDetector(walk);
            std::vector<GameThing*> added;
            // The older a body, the higher it ranks.
            auto* bringer = new MovingOnContact;
            bringer->s.mId = 2;
            bringer->Shape(S, at + Vector3(15, 0, 0), 10);
            ASSERT_TRUE(mObjects.AddObject(bringer));
            added.push_back(bringer);
            Body* brought =
                c.broughtRanksBelowGrower ? nullptr : AddBody(3, S, {3000, 1000, 0}, 10);
            auto* grower = new GrowingOnContact;
            grower->s.mId = 4;
            grower->Shape(S, at + Vector3(0, -15, 0), 10);
            ASSERT_TRUE(mObjects.AddObject(grower));
            added.push_back(grower);
            if (!brought)
                brought = AddBody(3, S, {3000, 1000, 0}, 10);
            added.push_back(brought);
            Body* far = AddBody(5, S, {5000, 1000, 0}, 10);
            added.push_back(far);
            Body* a = AddBody(1, S | kMover, at, 10);
            added.push_back(a);
            bringer->mMoves = {{brought, at + Vector3(-8, 10, 0)}};
            if (c.grows) {
                grower->mGrows = far;
                grower->mGrowsTo = 400.0f;
            }
            heard[walk] = HeardInOnePass(*a, added);
        }
        EXPECT_EQ(heard[0], heard[1]) << c.what;
        EXPECT_EQ(std::count(heard[0].begin(), heard[0].end(), 3), 1) << c.what;
        EXPECT_EQ(heard[0].size(), 3u) << c.what;
    }
}

// A collider among a few to a dozen bodies, some overlapping it and some just beyond, ranked in
// no order of where they stand, with a wide body ranked among them or not; the collider within a
// strip, across two, or so large that everything filed is walked: its contacts come in the order
// a walk of the strips meets them, however many bodies four at a time leaves over.
TEST_F(CollisionGridTest, ACollidersNeighboursAreMetInRankOrderHoweverManyThereAre) {
    struct Case {
        const char* what;
        float colliderY, colliderRadius;
    };
    const Case cases[] = {
        {"within a strip", 1000.0f, 10.0f},
        {"across two strips", 1020.0f, 10.0f},
        {"everything walked", 1000.0f, 5000.0f},
    };
    RandomStream random(69);
    size_t metMany = 0;
    for (const Case& c : cases)
        for (int32_t count = 1; count <= 12; ++count)
            for (const bool wide : {false, true}) {
                const Vector3 at(1000.0f, c.colliderY, 0.0f);
                std::vector<Vector3> spots;
                for (int32_t i = 0; i < count; ++i) {
                    const float angle = random.Range(0.0f, 6.2832f);
                    const float away =
                        random.Next() % 2 ? random.Range(4.0f, 19.0f) : random.Range(21.0f, 40.0f);
                    spots.push_back(at +
                                    Vector3(away * std::cos(angle), away * std::sin(angle), 0));
                }
                const int32_t wideRank = random.Next() % (count + 1);
                std::vector<int32_t> heard[2];
                for (const bool walk : {false, true}) {
                    UseDetector(walk);
                    std::vector<GameThing*> added;
                    // The older a body, the higher it ranks; ids say nothing of the rank.
                    for (int32_t i = 0; i <= count; ++i) {
                        if (wide && i == wideRank)
                            added.push_back(AddBody(50, S, at + Vector3(250, 0, 0), 300));
                        if (i < count)
                            added.push_back(AddBody(10 + (i * 7) % 13, S, spots[size_t(i)], 10));
                    }
                    Body* a = AddBody(1, S | kMover, at, c.colliderRadius);
                    added.push_back(a);
                    heard[walk] = HeardInOnePass(*a, added);
                }
                EXPECT_EQ(heard[0], heard[1])
                    << c.what << ", " << count << " bodies, wide " << wide;
                metMany += heard[0].size() >= 4;
            }
    EXPECT_GT(metMany, 5u); // turns of several contacts
}

// A contact's message sends a crowd of far bodies each to another cell, enough that the grid
// lays its copies out again within the collider's turn, and may bring a third body to the
// collider's side: the turn still meets the bodies around it that did not move, and the moved
// one, as a walk of the strip does.
TEST_F(CollisionGridTest, ACollidersTurnGoesOnRightAcrossALayoutOfTheCopies) {
    constexpr int32_t kCrowd = 90;
    struct Case {
        const char* what;
        bool crowdMoves, thirdMoves;
    };
    for (const Case& c :
         {Case{"nothing else moves", false, false}, Case{"the crowd moves", true, false},
          Case{"the crowd and a third body move", true, true}}) {
        std::vector<int32_t> heard[2];
        for (const bool walk : {false, true}) {
            UseDetector(walk);
            std::vector<GameThing*> added;
            auto* pusher = new MovingOnContact;
            pusher->s.mId = 2;
            pusher->Shape(S, {1015, 1000, 0}, 10);
            ASSERT_TRUE(mObjects.AddObject(pusher));
            added.push_back(pusher);
            for (int32_t i = 0; i < kCrowd; ++i) {
                // In cells laid out before the collider's, so that its neighbours' copies move.
                Body* far = AddBody(
                    100 + i, S,
                    {3000.0f + 130.0f * float(i % 30), 100.0f + 130.0f * float(i / 30), 0}, 5);
                added.push_back(far);
                if (c.crowdMoves)
                    pusher->mMoves.emplace_back(far, far->s.mPosition + Vector3(0, 140, 0));
            }
            // Tried after the pusher and before the still neighbours on the collider's other
            // sides.
            Body* third = AddBody(3, S, {2000, 1000, 0}, 10);
            added.push_back(third);
            if (c.thirdMoves)
                pusher->mMoves.emplace_back(third, Vector3(997, 1004, 0));
            added.push_back(AddBody(4, S, {985, 1000, 0}, 10));
            added.push_back(AddBody(5, S, {1000, 986, 0}, 10));
            added.push_back(AddBody(6, S, {1007, 1010, 0}, 10));
            Body* a = AddBody(1, S | kMover, {1000, 1000, 0}, 10);
            added.push_back(a);
            heard[walk] = HeardInOnePass(*a, added);
        }
        EXPECT_EQ(heard[0], heard[1]) << c.what;
        EXPECT_GE(heard[0].size(), 4u) << c.what;
        if (c.thirdMoves) {
            EXPECT_EQ(std::count(heard[0].begin(), heard[0].end(), 3), 1) << c.what;
        }
    }
}

// A body that, on its first contact, changes a third body.
class ChangingOnContact : public Body {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision && mChange) {
            mChange();
            mChange = nullptr;
        }
        return Body::HandleMessage(id, arg1, arg2);
    }
    std::function<void()> mChange;
};

// A contact's message changes what the pair tests weigh of a third body beside the collider:
// the collider's turn goes on to treat it as it now is, as a walk of the strip does.
TEST_F(CollisionGridTest, AThirdBodyChangedByAContactIsTriedAsItNowIs) {
    const auto flip = [](GameThing& body, int32_t bits) {
        body.SetFlagsWord(body.GetFlagsWord() ^ uint32_t(bits));
    };
    struct Case {
        const char* what;
        int32_t id, type;
        std::function<void(Body&)> change;
        int32_t heardAs; // the id the collider meets it by in its turn; 0: not met
        Vector3 at = {1000, 1012, 0};
    };
    const Case cases[] = {
        {"stays as it was", 9, S, [](Body&) {}, 9}, // within reach
        {"stops being collidable", 9, S, [&](Body& b) { flip(b, collision_bits::kCollidable); }, 0},
        {"turns spooky", 9, S, [](Body& b) { b.SetSpookyTime(5.0f); }, 0},
        {"stops being an active collider", 3, S | kMover,
         [&](Body& b) { flip(b, collision_bits::kActiveCollider); }, 3},
        {"gets an id above the collider's", 3, S | kMover,
         [](Body& b) {
             const int32_t id = 9;
             b.HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
         },
         9},
        // From far along the strip, out of the collider's reach until it grows past the
        // search margin.
        {"grows to reach the collider",
         9,
         S,
         [](Body& b) {
             b.s.mCollisionRadius = 400.0f;
             b.SetPosition(b.s.mPosition);
         },
         9,
         {1400, 1000, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> heard[2];
        for (const bool walk : {false, true}) {
            UseDetector(walk);
            auto* pusher = new ChangingOnContact;
            pusher->s.mId = 6;
            pusher->Shape(S, {1015, 1000, 0}, 10);
            pusher->mMass = 1e9f;
            ASSERT_TRUE(mObjects.AddObject(pusher));
            // Newer than the pusher, so tried after it; older than the collider, so its own
            // turn comes after the collider's.
            Body* third = AddBody(c.id, c.type, c.at, 10);
            Body* a = AddBody(5, S | kMover, {1000, 1000, 0}, 10);
            pusher->mChange = [&] { c.change(*third); };
            heard[walk] = HeardInOnePass(*a, {a, pusher, third});
        }
        EXPECT_EQ(heard[0], heard[1]) << c.what;
        const std::vector<int32_t> expected =
            c.heardAs ? std::vector<int32_t>{6, c.heardAs} : std::vector<int32_t>{6};
        EXPECT_EQ(heard[0], expected) << c.what;
    }
}

// Objects that go while filed leave the grid with them; a detector that goes first lets go of
// its objects.
TEST_F(CollisionGridTest, ObjectsAndDetectorsMayGoInEitherOrder) {
    Body* kept = AddBody(1, S | kMover, {100, 100, 0}, 10);
    Body* gone = AddBody(2, S, {105, 100, 0}, 10);
    AddBody(3, S, {110, 100, 0}, 10);
    Detector().Rebuild();
    mObjects.MarkForRemoval(gone);
    mObjects.Update(0.0f);
    kept->SetPosition({120, 100, 0}); // walks the cell the gone one was filed in
    CollisionHits hits;
    Detector().CollectInRadius(hits, {100, 100, 0}, 50);
    std::vector<int32_t> ids = IdsOf(hits);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
    mObjects.SetCollisionDetector(nullptr); // a new detector; the old one is gone
    kept->SetPosition({130, 100, 0});
    EXPECT_EQ(kept->mFiling.owner, nullptr);
}

} // namespace
