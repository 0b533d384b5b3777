/*
 * Exercises the object database with probes that record the messages they receive. Objects enter
 * at the head of the lists their type and collision bits select; marking one makes it inactive and
 * queues it, and a purge, run by Update or called directly, takes it out of lists and lookups.
 * Further tests change the lists in the middle of a message walk, and check the periodic rebuild
 * of the cell grid, the removal messages a host sends, and templates with the ids given to their
 * copies.
 */
#include "world/ObjectDatabase.h"

#include "WorldTestSupport.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace {

using ObjectDatabaseTest = WorldFixture;

TEST_F(ObjectDatabaseTest, RemovedMessageArrivesOnceAtTheNextUpdate) {
    ProbeThing* probe = AddProbe(4);
    int removed = 0;
    probe->mOnRemoved = [&] { ++removed; };
    // The first mark clears mbActive, and an object already inactive is turned away, so the second
    // mark adds no entry.
    mObjects.MarkForRemoval(probe);
    mObjects.MarkForRemoval(probe); // queued once
    EXPECT_EQ(probe->s.mbActive, 0);
    // Still reachable, and in every list, until the next update.
    EXPECT_EQ(mObjects.Find(4), probe);
    EXPECT_EQ(mObjects.GetRemovalList().GetCount(), 1);
    EXPECT_EQ(removed, 0);
    mObjects.Update(0.0f);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(mObjects.Find(4), nullptr);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 0);
    EXPECT_EQ(mObjects.GetRemovalList().GetCount(), 0);
    mObjects.Update(0.0f); // nothing left to purge
}

// The frame as the host runs it: the tick through SendToAll, then the database's update.
TEST_F(ObjectDatabaseTest, ObjectWhoseLifetimeEndsIsGoneAfterTheNextUpdate) {
    ProbeThing* shortLived = AddProbe(3);
    shortLived->s.mDuration = 0.05f;
    ProbeThing* lasting = AddProbe(4);
    int removed = 0;
    shortLived->mOnRemoved = [&] { ++removed; };
    float elapsed = 0.04f;
    // Two ticks of 0.04 s make 0.08 s and pass the lifetime of 0.05 s. The third frame is there to
    // show that the removal message does not come again.
    for (int frame = 0; frame < 3; ++frame) {
        mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
        mObjects.Update(elapsed);
    }
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(mObjects.Find(3), nullptr);
    EXPECT_EQ(mObjects.Find(4), lasting);
    EXPECT_EQ(lasting->CountOf(MsgTick), 3);
}

TEST_F(ObjectDatabaseTest, MarkingAnInactiveOrForeignObjectDoesNothing) {
    ProbeThing* probe = AddProbe(4);
    probe->s.mbActive = 0;
    mObjects.MarkForRemoval(probe);
    mObjects.MarkForRemoval(nullptr);
    // This one is active and has an id but was never added. Its mbActive has to stay -1, so the
    // mark must turn it away before touching it; it also lives on the stack, where the database
    // must not take charge of it. The probe made inactive by hand stays findable after the purge,
    // because removal goes by the queue and not by the flag.
    ProbeThing stranger;
    stranger.s.mId = 5;
    mObjects.MarkForRemoval(&stranger);
    EXPECT_EQ(mObjects.GetRemovalList().GetCount(), 0);
    mObjects.PurgeRemoved(true);
    EXPECT_EQ(mObjects.Find(4), probe);
    EXPECT_EQ(stranger.s.mbActive, -1);
}

TEST_F(ObjectDatabaseTest, RemovalsMadeWhilePurgingGoInTheSamePurge) {
    ProbeThing* first = AddProbe(1);
    ProbeThing* second = AddProbe(2);
    ProbeThing* third = AddProbe(3);
    // Each removal handler marks another object while the purge is running: 1 marks 3, and 3 marks
    // 2. One Update must give 1, 3, 2, so the purge has to go on until the queue is empty; a loop
    // over the count it started with would stop after 1.
    std::vector<int32_t> order;
    first->mOnRemoved = [&] {
        order.push_back(1);
        mObjects.MarkForRemoval(third);
    };
    third->mOnRemoved = [&] {
        order.push_back(3);
        mObjects.MarkForRemoval(second);
    };
    second->mOnRemoved = [&] { order.push_back(2); };
    mObjects.MarkForRemoval(first);
    mObjects.Update(0.0f);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 0);
}

TEST_F(ObjectDatabaseTest, PurgeWithoutTheFlagSendsNothing) {
    ProbeThing* probe = AddProbe(9);
    int removed = 0;
    probe->mOnRemoved = [&] { ++removed; };
    mObjects.MarkForRemoval(probe);
    mObjects.PurgeRemoved(false);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(mObjects.Find(9), nullptr);
}

TEST_F(ObjectDatabaseTest, AddingTwiceDoesNothing) {
    ProbeThing* probe = AddProbe(12);
    EXPECT_FALSE(mObjects.AddObject(probe));
    EXPECT_FALSE(mObjects.AddObject(nullptr));
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 1);
    // One removal must be enough to make the id unknown; a second filing would leave an entry
    // behind.
    mObjects.MarkForRemoval(probe);
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(12), nullptr);
}

TEST_F(ObjectDatabaseTest, ClassListsFollowTheBitsAndKeepTheirOrderOnRemoval) {
    auto make = [&](int32_t id, uint32_t bits, int32_t collision) {
        auto* probe = new ProbeThing;
        probe->s.mId = id;
        probe->ObjectTypeBits |= bits;
        probe->s.mCollisionType = collision;
        mObjects.AddObject(probe);
        return probe;
    };
    using namespace type_bits;
    ProbeThing* a = make(1, kActor | kVObject, collision_bits::kCollidable);
    ProbeThing* b = make(2, kActor | kCreature | kVObject, collision_bits::kActiveCollider);
    ProbeThing* c = make(3, kActor | kFountain, collision_bits::kCollidable);
    // Has both collision bits, yet the collidable and collider lists expected below leave it out.
    // Of the lists compared by class it appears in the actors alone.
    make(4, kSpectre | kActor, collision_bits::kCollidable | collision_bits::kActiveCollider);
    auto ids = [](const ObjectList& list) {
        std::vector<int32_t> out;
        for (const GameThing* object : list)
            out.push_back(object->s.mId);
        return out;
    };
    EXPECT_EQ(ids(mObjects.GetActors()), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(ids(mObjects.GetVisibleObjects()), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(ids(mObjects.GetCreatures()), (std::vector<int32_t>{2}));
    EXPECT_EQ(ids(mObjects.GetFountains()), (std::vector<int32_t>{3}));
    EXPECT_EQ(ids(mObjects.GetCollidables()), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(ids(mObjects.GetColliders()), (std::vector<int32_t>{2}));
    // Takes an object from the middle of the actors. The others must keep their order, so filling
    // the gap with the last entry would not do.
    mObjects.MarkForRemoval(b);
    mObjects.Update(0.0f);
    EXPECT_EQ(ids(mObjects.GetActors()), (std::vector<int32_t>{4, 3, 1}));
    EXPECT_EQ(ids(mObjects.GetVisibleObjects()), (std::vector<int32_t>{1}));
    EXPECT_TRUE(mObjects.GetCreatures().IsEmpty());
    EXPECT_TRUE(mObjects.GetColliders().IsEmpty());
    EXPECT_EQ(AllIds(), (std::vector<int32_t>{4, 3, 1}));
    (void)a, (void)c;
}

TEST_F(ObjectDatabaseTest, SendToAllGoesNewestFirstAndSkipsObjectsAddedOnTheWay) {
    std::vector<int32_t> visited;
    struct Spawner : ProbeThing {
        std::function<void()> onTick;
        int HandleMessage(int id, intptr_t a, intptr_t b) override {
            if (id == 69 && onTick)
                onTick();
            return ProbeThing::HandleMessage(id, a, b);
        }
    };
    for (int32_t id : {1, 2, 3}) {
        auto* spawner = new Spawner;
        spawner->s.mId = id;
        spawner->onTick = [&, id] {
            visited.push_back(id);
            if (id == 2)
                AddProbe(50);
        };
        mObjects.AddObject(spawner);
    }
    // Object 50 is added during the visit of 2 and goes in at the head, which the walk has already
    // passed. It is therefore in the database afterwards but has not had the message.
    mObjects.SendToAll(69, 0, 0);
    EXPECT_EQ(visited, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(static_cast<ProbeThing*>(mObjects.Find(50))->CountOf(69), 0);
}

TEST_F(ObjectDatabaseTest, PurgeDuringSendToAllKeepsTheWalkOnLiveObjects) {
    struct Purger : ProbeThing {
        ObjectDatabase* objects = nullptr;
        int HandleMessage(int id, intptr_t a, intptr_t b) override {
            if (id == 69 && objects)
                objects->PurgeRemoved(true);
            return ProbeThing::HandleMessage(id, a, b);
        }
    };
    ProbeThing* oldest = AddProbe(1);
    ProbeThing* doomed = AddProbe(2);
    // Added last, so visited first, with the doomed object next in line. Its visit purges that
    // object, so a walk that had already stored its next stop would step onto a removed one; it
    // has to go on to the oldest instead.
    auto* purger = new Purger;
    purger->s.mId = 3;
    purger->objects = &mObjects;
    mObjects.AddObject(purger);
    mObjects.MarkForRemoval(doomed);
    mObjects.SendToAll(69, 0, 0);
    EXPECT_EQ(mObjects.Find(2), nullptr);
    EXPECT_EQ(oldest->CountOf(69), 1);
    EXPECT_EQ(purger->CountOf(69), 1);
}

// A tick's walk asks each object ahead of its visit, stage by stage, highest first, one visit
// apart, and never asks an object taken out on the way; other messages ask nothing ahead.
TEST_F(ObjectDatabaseTest, TickWalkAsksEachObjectAheadInStagesBeforeItsVisit) {
    constexpr int kStages = GameThing::kTickFetchStages;
    struct Ticker : ProbeThing {
        std::vector<std::string>* log = nullptr;
        std::function<void()> onTick;
        void FetchAheadOfTick(int stage) const override {
            log->push_back("ahead " + std::to_string(s.mId) + " " + std::to_string(stage));
        }
        int HandleMessage(int id, intptr_t a, intptr_t b) override {
            if (id == MsgTick || id == 69) {
                log->push_back("visit " + std::to_string(s.mId));
                if (onTick)
                    onTick();
            }
            return ProbeThing::HandleMessage(id, a, b);
        }
    };
    // The counts run from a walk with nobody to ask ahead to one long enough for its last three
    // objects to be asked at every stage. The removals take out an object further along, the very
    // next one, and the last one of the walk.
    const struct {
        int count;
        int32_t removedBy, removed; // the visit of `removedBy` takes `removed` out; 0: none
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {kStages + 3, 0, 0}, {7, 6, 3}, {7, 6, 5}, {7, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " objects, " << c.removed << " out");
        // The tickers of the previous case point to a log that ended with that case, so they must
        // leave the lists before the next walk. Purging with false takes them out without sending
        // them anything.
        for (int32_t id : AllIds())
            mObjects.MarkForRemoval(mObjects.Find(id));
        mObjects.PurgeRemoved(false);
        std::vector<std::string> log;
        for (int32_t id = 1; id <= c.count; ++id) {
            auto* ticker = new Ticker;
            ticker->s.mId = id;
            ticker->log = &log;
            if (id == c.removedBy)
                ticker->onTick = [this, &c] {
                    mObjects.MarkForRemoval(mObjects.Find(c.removed));
                    mObjects.PurgeRemoved(true);
                };
            ASSERT_TRUE(mObjects.AddObject(ticker));
        }
        // Newest first: the walk meets ids count, count - 1, ..., 1.
        std::vector<int32_t> walk;
        for (int32_t id = c.count; id >= 1; --id)
            walk.push_back(id);
        std::vector<std::string> expected;
        bool gone = false;
        for (size_t at = 0; at < walk.size(); ++at) {
            for (int stage = kStages - 1; stage >= 0; --stage) {
                // Stage 0 concerns the object visited next, and each higher stage one place
                // further on. The first object of the walk is thus never asked ahead, and the
                // second only at stage 0.
                const size_t next = at + 1 + size_t(stage);
                if (next < walk.size() && !(gone && walk[next] == c.removed))
                    expected.push_back("ahead " + std::to_string(walk[next]) + " " +
                                       std::to_string(stage));
            }
            if (gone && walk[at] == c.removed)
                continue;
            // Reached only for objects still in the list. The place of a removed object still
            // counts as a step: the asks due there were added above, and just its visit is left
            // out. With {7, 6, 3} the visits go 7, 6, 5, 4, 2, 1, and asks about 3 stop once 6 has
            // been visited.
            expected.push_back("visit " + std::to_string(walk[at]));
            gone = gone || walk[at] == c.removedBy;
        }
        float elapsed = 0.0f;
        mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
        EXPECT_EQ(log, expected);
        if (c.removed == 0) {
            log.clear();
            mObjects.SendToAll(69, 0, 0);
            EXPECT_EQ(log.size(), size_t(c.count));
            EXPECT_TRUE(std::all_of(log.begin(), log.end(),
                                    [](const std::string& line) { return line[0] == 'v'; }));
        }
    }
}

// Rounds of objects coming, going and coming back, and a walk in each round whose visits
// take objects out and put some back: every walk visits the list's objects in its order, less
// those taken out before their turn, and none that came on the way. The second pass walks the
// same way over the objects that hear it alone, however many do not.
TEST_F(ObjectDatabaseTest, WalksFollowTheListThroughManyComingsAndGoings) {
    struct Walker : ProbeThing {
        std::function<void(Walker&)> onTick;
        bool hears = true;
        bool HearsSecondPass() const override { return hears; }
        int HandleMessage(int id, intptr_t a, intptr_t b) override {
            if (id == 69 && onTick)
                onTick(*this);
            return ProbeThing::HandleMessage(id, a, b);
        }
    };
    // A deafEvery of 3 makes ids 3, 6, 9 and so on deaf, while -4 leaves only 4, 8, 12 and so on
    // hearing.
    const struct {
        const char* what;
        void (ObjectDatabase::*send)(int, intptr_t, intptr_t);
        int deafEvery; // every n-th new object does not hear the second pass; 0: none
    } cases[] = {
        {"to all", &ObjectDatabase::SendToAll, 0},
        {"to all, some deaf", &ObjectDatabase::SendToAll, 3},
        {"second pass, all hear", &ObjectDatabase::SendSecondPass, 0},
        {"second pass, a third deaf", &ObjectDatabase::SendSecondPass, 3},
        {"second pass, most deaf", &ObjectDatabase::SendSecondPass, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool secondPass = c.send == &ObjectDatabase::SendSecondPass;
        // The fixed seed, set again for each case, makes a failing round repeatable. The standard
        // fixes the output of mt19937 but not that of its distributions, so pick takes a plain
        // remainder to draw the same numbers with any library.
        std::mt19937 random(50);
        const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        std::vector<Walker*> live, out; // out: taken out, kept for coming back
        int32_t nextId = 1;
        std::vector<int32_t> visited;
        std::set<int32_t> takenOut; // during this round's walk, before their turn
        // Uses RemoveObject because it acts at once and leaves the object alive, so the same
        // pointer can be added again later. Both vectors must change along with the database: live
        // is what the later picks and the final clean-up go by.
        const auto takeOut = [&](Walker* walker) {
            mObjects.RemoveObject(walker);
            std::erase(live, walker);
            out.push_back(walker);
        };
        const auto bringBack = [&](std::size_t index) {
            Walker* walker = out[index];
            out.erase(out.begin() + std::ptrdiff_t(index));
            ASSERT_TRUE(mObjects.AddObject(walker));
            live.push_back(walker);
        };
        std::function<void()> addNew;
        // Declared before it is assigned because the onTick handlers made inside call it again.
        addNew = [&] {
            auto* walker = new Walker;
            walker->s.mId = nextId++;
            // Negative: every n-th hears, the rest do not.
            if (c.deafEvery > 0)
                walker->hears = walker->s.mId % c.deafEvery != 0;
            else if (c.deafEvery < 0)
                walker->hears = walker->s.mId % -c.deafEvery == 0;
            // Gets its walker as an argument, since the local pointer is gone once addNew returns;
            // the rest of what it refers to lasts for the whole case.
            walker->onTick = [&](Walker& self) {
                visited.push_back(self.s.mId);
                const int action = pick(8);
                if (action == 0 && live.size() > 1) { // an object not yet visited, maybe
                    // Only an object whose turn has not come counts as taken out. One already
                    // visited stays in the expected order, as its visit did take place.
                    Walker* other = live[std::size_t(pick(int(live.size())))];
                    if (other != &self &&
                        std::find(visited.begin(), visited.end(), other->s.mId) == visited.end())
                        takenOut.insert(other->s.mId);
                    takeOut(other);
                } else if (action == 1) { // itself, and back at once
                    takeOut(&self);
                    // takeOut has just put this walker at the back of out, so the last index
                    // brings back the same one.
                    bringBack(out.size() - 1);
                } else if (action == 2 && !out.empty()) {
                    // An object put back enters at the head, behind the walk. If it was taken out
                    // before its turn it stays in takenOut, and must not be visited again until
                    // the next round.
                    bringBack(std::size_t(pick(int(out.size()))));
                } else if (action == 3 && live.size() < 300) { // not visited: it came meanwhile
                    addNew();
                }
            };
            ASSERT_TRUE(mObjects.AddObject(walker));
            live.push_back(walker);
        };
        for (int i = 0; i < 200; ++i)
            addNew();
        for (int round = 0; round < 40; ++round) {
            for (int change = pick(120); change > 0; --change) {
                const int what = pick(3);
                if (what == 0 || live.empty())
                    addNew();
                else if (what == 1)
                    takeOut(live[std::size_t(pick(int(live.size())))]);
                else if (!out.empty())
                    bringBack(std::size_t(pick(int(out.size()))));
            }
            // Copied from the list after the round's changes and before the walk. Objects that
            // arrive during the walk are thus not in it, and a visit to one would make the
            // comparison fail.
            std::vector<int32_t> expected;
            for (const GameThing* object : mObjects.GetAllObjects())
                if (!secondPass || object->HearsSecondPass())
                    expected.push_back(object->s.mId);
            visited.clear();
            takenOut.clear();
            (mObjects.*c.send)(69, 0, 0);
            std::erase_if(expected, [&](int32_t id) { return takenOut.count(id) != 0; });
            ASSERT_EQ(visited, expected) << "round " << round;
        }
        // RemoveObject does not free, so the test deletes the walkers itself, and only after the
        // database has let go of them all. Those in out have left it already.
        for (Walker* walker : live)
            mObjects.RemoveObject(walker);
        for (Walker* walker : live)
            delete walker;
        for (Walker* walker : out)
            delete walker;
    }
}

// The grid is rebuilt on the first update, then whenever more than 3 s have gathered.
TEST_F(ObjectDatabaseTest, CellGridIsRebuiltPeriodically) {
    ProbeThing* probe = AddProbe(8, Vector3(1500.0f, 1500.0f, 0.0f));
    // Looks in the cell and its ring of neighbours, so it is looser than GetCell, which reads one
    // cell and gives -1 when nothing is filed there.
    auto filedAt = [&](int32_t column, int32_t row) {
        CellIterator it;
        for (mObjects.GetCellGrid().BeginNeighbourhood(column, row, it); !it.IsDone();
             it.Next(mObjects.GetCellGrid())) {
            if (it.GetId(mObjects.GetCellGrid()) == 8)
                return true;
        }
        return false;
    };
    // Adding an object files it at once, before any update. Moving it does not: the old cell stays
    // in use until a rebuild.
    EXPECT_EQ(mObjects.GetCellGrid().GetCell(1, 1) >= 0, true);
    probe->SetPosition(Vector3(5500.0f, 5500.0f, 0.0f));
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.GetCellGrid().GetCell(1, 1), -1);
    EXPECT_TRUE(filedAt(5, 5));

    probe->SetPosition(Vector3(9000.0f, 9000.0f, 0.0f));
    // The first update gathered 0 s, so this makes exactly 3 s and the grid must still be the old
    // one. The extra 0.001 s passes the limit, and the rebuild also empties cell (5, 5).
    mObjects.Update(3.0f); // not more than 3 s
    EXPECT_EQ(mObjects.GetCellGrid().GetCell(8, 8), -1);
    mObjects.Update(0.001f);
    EXPECT_GE(mObjects.GetCellGrid().GetCell(8, 8), 0);
    EXPECT_EQ(mObjects.GetCellGrid().GetCell(5, 5), -1);
}

struct BroadcastCase {
    int32_t players;
    bool server;
    bool networked;
    int32_t id;
    bool broadcast;
};

class RemovalBroadcast : public WorldFixture,
                         public ::testing::WithParamInterface<BroadcastCase> {};

TEST_P(RemovalBroadcast, OnlyANetworkedHostAnnouncesPositiveIds) {
    const BroadcastCase& c = GetParam();
    mServer.mPlayers = c.players;
    mServer.mServer = c.server;
    mServer.mNetworked = c.networked;
    ProbeThing* probe = AddProbe(c.id);
    mObjects.MarkForRemoval(probe);
    mObjects.Update(0.0f);
    if (!c.broadcast) {
        EXPECT_TRUE(mServer.mMessages.empty());
        return;
    }
    ASSERT_EQ(mServer.mMessages.size(), 1u);
    // One byte of 22, the id in 32 bits, then a zero byte, in a single message.
    EXPECT_EQ(mServer.mMessages[0], Bytes().U8(22).I32(c.id).U8(0).str());
}

// The rows that send nothing each break one condition: the id is negative, there are no players,
// or the game is not networked. Negative ids are the ones CreateFromTemplate gives its copies.
// 70000 does not fit in 16 bits, so that row shows the id goes out whole.
INSTANTIATE_TEST_SUITE_P(Table, RemovalBroadcast,
                         ::testing::Values(BroadcastCase{2, true, true, 1, true},
                                           BroadcastCase{2, true, true, 70000, true},
                                           BroadcastCase{2, true, true, -3, false},
                                           BroadcastCase{0, true, true, 5, false},
                                           BroadcastCase{2, true, false, 5, false}));

TEST_F(ObjectDatabaseTest, DeletingTheWholeWorldBroadcastsNothing) {
    mServer.mPlayers = 2;
    mServer.mNetworked = true;
    AddProbe(5);
    AddProbe(6);
    mObjects.MarkForRemoval(mObjects.Find(6));
    // One object is queued for removal and the other is not, and both must go. The queue has to be
    // emptied as well, or the update below would purge an object that is already deleted.
    mObjects.DeleteAllObjects();
    EXPECT_TRUE(mServer.mMessages.empty());
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 0);
    EXPECT_TRUE(mObjects.GetRemovalList().IsEmpty());
    mObjects.Update(0.0f);
}

// A client's purge broadcasts nothing, even networked: the host decides removals.
TEST_F(ObjectDatabaseTest, ClientPurgeBroadcastsNothing) {
    mServer.mPlayers = 2;
    mServer.mNetworked = true;
    // Players and networking are set as in the rows that do broadcast, so this flag alone must
    // stop the message.
    mServer.mServer = false;
    ProbeThing* probe = AddProbe(5);
    mObjects.MarkForRemoval(probe);
    mObjects.Update(0.0f);
    EXPECT_TRUE(mServer.mMessages.empty());
}

// Two of the names differ only in case, which lets the tests tell the two kinds of lookup apart.
// The centre and player id are set so that a copy shows what it keeps and what it resets.
class TemplateTest : public WorldFixture {
protected:
    TemplateTest() {
        for (const char* name : {"Rock", "Gibs", "gibs"}) {
            auto* object = new ProbeThing;
            object->mName = name;
            object->mParentName = "GameThing";
            object->s.mCollisionRadius = 12.0f;
            object->s.mCollisionCenter = Vector3(0.0f, 0.0f, 5.0f);
            object->s.mPlayerId = 3;
            mObjects.AddTemplate(object);
        }
    }
};

// FindTemplate returns the first match in any case, so even "gibs" gives template 1, although
// template 2 matches it exactly. FindTemplateIndex wants the exact spelling and gives -1
// otherwise, so the two can disagree about the same name.
TEST_F(TemplateTest, FindIgnoresCaseAndIndexDoesNot) {
    EXPECT_EQ(mObjects.FindTemplate("GIBS"), mObjects.GetTemplateAt(1));
    EXPECT_EQ(mObjects.FindTemplate("gibs"), mObjects.GetTemplateAt(1));
    EXPECT_EQ(mObjects.FindTemplateIndex("gibs"), 2);
    EXPECT_EQ(mObjects.FindTemplateIndex("Gibs"), 1);
    EXPECT_EQ(mObjects.FindTemplateIndex("GIBS"), -1);
    EXPECT_EQ(mObjects.FindTemplate("Tree"), nullptr);
    EXPECT_EQ(mObjects.GetTemplateAt(-1), nullptr);
    EXPECT_EQ(mObjects.GetTemplateAt(3), nullptr);
    EXPECT_NE(mObjects.GetTemplateAt(2), nullptr);
}

TEST_F(TemplateTest, FindComparesWholeNamesWhateverTheirFirstLetters) {
    mObjects.AddTemplate(new ProbeThing); // no name
    const struct {
        const char* name;
        int32_t index; // -1: none
    } kCases[] = {{"rOCK", 0}, {"R", -1},    {"Rocks", -1}, {"Gib", -1},
                  {"gIBs", 1}, {"Bock", -1}, {"", 3},       {"Tree", -1}};
    // GetTemplateAt(-1) is null, so one comparison serves both the rows that find a template and
    // those that must not. "R" and "Gib" are too short, "Rocks" is too long, and "Bock" differs in
    // its first letter only.
    for (const auto& c : kCases)
        EXPECT_EQ(mObjects.FindTemplate(c.name), mObjects.GetTemplateAt(c.index)) << c.name;
}

TEST_F(TemplateTest, CreateFromTemplateGivesLocalIdsAndSetsUpTheCopy) {
    // The counter holds positive numbers and a copy takes the negated value: 7 gives -7, then -8,
    // leaving 9. The copy's player id goes from the template's 3 to 0, and its world centre is
    // position plus offset, 30 + 5 = 35 in z.
    mObjects.SetNextId(7);
    GameThing* rock = mObjects.GetTemplateAt(0);
    auto* first =
        static_cast<ProbeThing*>(mObjects.CreateFromTemplate(rock, Vector3(10.0f, 20.0f, 30.0f)));
    auto* second = static_cast<ProbeThing*>(mObjects.CreateFromTemplate(rock, Vector3::Zero()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->s.mId, -7);
    EXPECT_EQ(second->s.mId, -8);
    EXPECT_EQ(mObjects.GetNextId(), 9);
    EXPECT_EQ(first->s.mPlayerId, 0);
    EXPECT_EQ(first->mName, "Rock");
    EXPECT_FLOAT_EQ(first->mWorldCollisionCenter.z, 35.0f);
    EXPECT_EQ(first->mReceived, (std::vector<int>{MsgSetId, MsgInitVisualsOnCreate}));
    EXPECT_EQ(mObjects.Find(-7), first);
    EXPECT_EQ(mObjects.CreateFromTemplate(nullptr, Vector3::Zero()), nullptr);
    // A template can never be queued for removal.
    mObjects.MarkForRemoval(rock);
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.GetTemplateAt(0), rock);
}

TEST_F(ObjectDatabaseTest, UpdateNextIdFollowsTheLargestPositiveId) {
    AddProbe(-40);
    // Negative ids do not count, so with only -40 present the next id is 1. Later 17 wins over the
    // newer 3 and gives 18. For INT32_MAX the result stays where it is, since adding one would
    // overflow.
    mObjects.UpdateNextId();
    EXPECT_EQ(mObjects.GetNextId(), 1);
    AddProbe(17);
    AddProbe(3);
    mObjects.UpdateNextId();
    EXPECT_EQ(mObjects.GetNextId(), 18);
    AddProbe(INT32_MAX);
    mObjects.UpdateNextId();
    EXPECT_EQ(mObjects.GetNextId(), INT32_MAX);
}

TEST_F(ObjectDatabaseTest, DumpWritesEveryObjectNewestFirst) {
    ProbeThing* older = AddProbe(1);
    older->mName = "Older";
    ProbeThing* newer = AddProbe(2);
    newer->mName = "Newer";
    WorldLogCapture log;
    mObjects.DumpObjects();
    const std::string text = log.GetText();
    // Searching for the heading together with the start of the following line also checks that the
    // position comes straight after the name.
    const size_t newerAt = text.find("\n********** Object : Newer  *************\ns.mPosition : ");
    const size_t olderAt = text.find("\n********** Object : Older  *************\ns.mPosition : ");
    ASSERT_NE(newerAt, std::string::npos) << text;
    ASSERT_NE(olderAt, std::string::npos) << text;
    EXPECT_LT(newerAt, olderAt);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

} // namespace
