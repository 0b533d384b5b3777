// What a unit sees: the lists and flags of a scan over a mixed scene, and the nearest-object
// choice with its ties, exclusions and vanished objects.

#include "ai/ContactInfo.h"
#include "tests/ai/ControllerTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

namespace {

// The tests build a scene through the fixture's AddCreature and AddThing, let a ContactInfo scan
// it with Update, then compare its lists, flags and nearest-object answers with expected ones.
// Expected values are either written out by hand, worked out from the broad phase's own hit order,
// or taken from a second ContactInfo that scanned the same scene. Order matters throughout:
// alliances and objects must be in place before Update, and a removed object is gone only after
// MarkForRemoval and then PurgeRemoved. The helpers here cover the two ways of comparing a list,
// with its order and without.
class ContactTest : public ControllerTest {
protected:
    // Presence is not enough for the friends list, where a creature is expected twice and a
    // crystal once, so the tests count occurrences.
    static int Count(const std::vector<int32_t>& list, int32_t id) {
        return int(std::count(list.begin(), list.end(), id));
    }
    // Takes its own copy, so the scan's list keeps its order for later checks. Duplicates survive
    // the sort, so a wrongly repeated id still fails the comparison.
    static std::vector<int32_t> Sorted(std::vector<int32_t> list) {
        std::sort(list.begin(), list.end());
        return list;
    }
    // The ids the broad phase hands back, in its order.
    std::vector<int32_t> HitOrder(const Vector3& centre, float radius) {
        // This asks the same collision detector with the same centre and radius as the scan under
        // test. The order is only comparable while no object is added, moved or removed between
        // the two.
        CollisionHits hits;
        mObjects.GetCollisionDetector().CollectInRadius(hits, centre, radius);
        std::vector<int32_t> ids;
        hits.ForEach([&](GameThing* hit) { ids.push_back(hit->s.mId); });
        return ids;
    }
};

TEST_F(ContactTest, AScanSortsAMixedSceneByKindAndSide) {
    // Whatever the constant's name suggests, this entry makes players 1 and 2 friends: creature 3
    // of player 2 is expected twice among the friends and in no hostile list. Player 3 has no
    // entry with player 1 and counts as hostile.
    mRecording.mAlliances.insert({1, 2, ContactInfo::kHostileAlliance});
    const Vector3 o(1000, 1000, 0); // the broad phase holds no negative y
    Creature* unit = AddCreature(1, 1, o);
    AddCreature(2, 1, o + Vector3(20, 0, 0));                                  // own
    AddCreature(3, 2, o + Vector3(0, 20, 0));                                  // allied
    AddCreature(4, 3, o + Vector3(30, 30, 0));                                 // hostile
    // A cloak time of 0 is the lowest value that counts as cloaked; uncloaked objects elsewhere in
    // these tests have -1. Creature 5 therefore stays in the plain creature list but is missing
    // from both hostile lists.
    AddCreature(5, 3, o + Vector3(-30, 0, 0))->SetCloakTime(0.0f);             // hostile, cloaked
    AddThing(6, 3, o + Vector3(0, -40, 0), type_bits::kBuilding);              // hostile building
    AddCreature(7, 0, o + Vector3(50, 0, 0));                                  // neutral
    AddThing(8, 0, o + Vector3(0, 60, 0), type_bits::kFountain);               // fountain
    AddThing(9, 1, o + Vector3(-60, 0, 0), type_bits::kAnimaCrystal);          // own crystal
    AddThing(10, ContactInfo::kHumanPlayer, o + Vector3(70, 70, 0), 0, false); // humans' scenery
    AddCreature(11, 3, o + Vector3(500, 0, 0));                                // out of sight
    // About 99 units away, so well inside the radius of 150. Not being attackable keeps it out of
    // the hostile targets only; it is still a hostile creature, which is why those two lists
    // differ below.
    AddCreature(12, 3, o + Vector3(-70, -70, 0))->s.mbTargetable = 0; // hostile, not attackable

    ContactInfo contacts;
    contacts.Update(*unit, unit->s.mPosition, 150.0f);
    EXPECT_EQ(Sorted(contacts.Listed(ContactInfo::kCreatures)),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 12}));
    EXPECT_EQ(contacts.Listed(ContactInfo::kBuildings), (std::vector<int32_t>{6}));
    EXPECT_EQ(contacts.Listed(ContactInfo::kFountains), (std::vector<int32_t>{8}));
    EXPECT_EQ(contacts.Listed(ContactInfo::kCrystals), (std::vector<int32_t>{9}));
    EXPECT_EQ(contacts.Listed(ContactInfo::kHumanSide), (std::vector<int32_t>{10}));
    EXPECT_EQ(Sorted(contacts.Listed(ContactInfo::kHostileCreatures)),
              (std::vector<int32_t>{4, 12}));
    EXPECT_EQ(contacts.Listed(ContactInfo::kHostileBuildings), (std::vector<int32_t>{6}));
    EXPECT_EQ(Sorted(contacts.Listed(ContactInfo::kHostileTargets)), (std::vector<int32_t>{4, 6}));
    // Creatures on the unit's side, the unit itself included, are listed twice, but its own
    // crystal once. Neutral objects have player 0 and are nobody's friends, so 7 and 8 are
    // expected zero times.
    const struct {
        int32_t id;
        int times;
    } friends[] = {{1, 2}, {2, 2}, {3, 2}, {9, 1}, {4, 0}, {7, 0}, {8, 0}, {10, 0}};
    for (const auto& f : friends)
        EXPECT_EQ(Count(contacts.Listed(ContactInfo::kFriends), f.id), f.times) << f.id;
    // 0x7E is the six bits 0x02 to 0x40 together. The fountain, the crystal and the humans'
    // scenery are in the scene too, yet they add no bit of their own.
    EXPECT_EQ(contacts.mFlags, 0x7E);

    // Kind lists take each hit at the front, the hostile targets at the back; the second
    // listing of a friend comes after the first ones, in the hits' own order.
    const std::vector<int32_t> order = HitOrder(unit->s.mPosition, 150.0f);
    // Rebuilds a list from the hit order by keeping only the given ids. With hits 4, 9, 12 and ids
    // 4 and 12, inserting at the front gives 12, 4 and appending gives 4, 12.
    const auto inHitOrder = [&](const std::vector<int32_t>& ids, bool atFront) {
        std::vector<int32_t> listed;
        for (int32_t id : order)
            if (std::count(ids.begin(), ids.end(), id))
                listed.insert(atFront ? listed.begin() : listed.end(), id);
        return listed;
    };
    EXPECT_EQ(contacts.Listed(ContactInfo::kCreatures), inHitOrder({1, 2, 3, 4, 5, 7, 12}, true));
    EXPECT_EQ(contacts.Listed(ContactInfo::kHostileCreatures), inHitOrder({4, 12}, true));
    EXPECT_EQ(contacts.Listed(ContactInfo::kHostileTargets), inHitOrder({4, 6}, false));
    // The friends list is two passes joined: first the creatures in reverse hit order, then every
    // friend in hit order. Crystal 9 belongs to the second pass only, which explains its single
    // count above.
    std::vector<int32_t> friendOrder = inHitOrder({1, 2, 3}, true);
    for (int32_t id : inHitOrder({1, 2, 3, 9}, false))
        friendOrder.push_back(id);
    EXPECT_EQ(contacts.Listed(ContactInfo::kFriends), friendOrder);
    // Creatures 2 and 3 are both exactly 20 away, so the answer depends on which of them is listed
    // first. The second argument excludes the unit, which would otherwise win at distance 0.
    EXPECT_EQ(contacts.NearestFriend(unit->s.mPosition, 1), 2);
}

// Each scanning side sees the same crowd its own way, whatever the players' numbers: a cloak
// keeps only an enemy off the hostile lists, and a friend stays a friend under its cloak.
TEST_F(ContactTest, EachSideSortsTheSameCrowdByItsOwnAlliancesAndCloaksHideOnlyEnemies) {
    // Alliances work both ways but do not carry over. Player 40 sees 3 as a friend although the
    // entry names 3 first, while 2 and 17 are both allied to 1 and still hostile to each other.
    mRecording.mAlliances.insert({1, 2, ContactInfo::kHostileAlliance});
    mRecording.mAlliances.insert({1, 17, ContactInfo::kHostileAlliance});
    mRecording.mAlliances.insert({3, 40, ContactInfo::kHostileAlliance});
    const Vector3 o(1000, 1000, 0);
    const int32_t players[] = {0, 1, 2, 3, 17, 40};
    // Each player's place in the table gives its creatures' ids: 2 place + 1 in plain sight,
    // the next one cloaked.
    const auto plain = [](int32_t place) { return 2 * place + 1; };
    for (int32_t place = 0; place < int32_t(std::size(players)); ++place) {
        const float x = float(place) * 15.0f;
        AddCreature(plain(place), players[place], o + Vector3(x, 20, 0));
        AddCreature(plain(place) + 1, players[place], o + Vector3(x, -20, 0))->SetCloakTime(0.0f);
    }
    // For scanner 1 the hostile places 3 and 5 give the ids 7 and 11, with the cloaked 8 and 12
    // hidden. The friend places 1, 2 and 4 give 3 to 6, 9 and 10. Place 0 is the neutral player
    // and appears in neither column.
    const struct {
        int32_t scanner;
        std::vector<int32_t> hostileSides; // places in the table of players
        std::vector<int32_t> friendSides;  // besides the scanning unit
    } cases[] = {
        {1, {3, 5}, {1, 2, 4}},
        {3, {1, 2, 4}, {3, 5}},
        {40, {1, 2, 4}, {3, 5}},
        {17, {2, 3, 5}, {1, 4}},
    };
    for (const auto& c : cases) {
        // Adding 100 keeps the scanner's id clear of the crowd's ids 1 to 12.
        Creature* unit = AddCreature(100 + c.scanner, c.scanner, o);
        ContactInfo contacts;
        contacts.Update(*unit, o, 200.0f);
        std::vector<int32_t> hostile, friends;
        for (int32_t side : c.hostileSides)
            hostile.push_back(plain(side)); // the cloaked one beside it is hidden
        for (int32_t side : c.friendSides)
            friends.insert(friends.end(), {plain(side), plain(side) + 1});
        friends.push_back(unit->s.mId);
        EXPECT_EQ(Sorted(contacts.Listed(ContactInfo::kHostileCreatures)), Sorted(hostile))
            << c.scanner;
        EXPECT_EQ(Sorted(contacts.Listed(ContactInfo::kHostileTargets)), Sorted(hostile))
            << c.scanner;
        for (int32_t f : friends)
            EXPECT_EQ(Count(contacts.Listed(ContactInfo::kFriends), f), 2)
                << c.scanner << " friend " << f;
        // Cloaked enemies are still in the plain creature list, so every side counts the whole
        // crowd of 12 plus itself, 13 in all.
        EXPECT_EQ(contacts.Listed(ContactInfo::kCreatures).size(), 2 * std::size(players) + 1)
            << c.scanner;
        EXPECT_TRUE(contacts.SawNeutralCreature()) << c.scanner;
        // The scanner has to go before the next one is added, or the next scan would find 14
        // creatures and possibly an extra friend or enemy.
        mObjects.MarkForRemoval(unit);
        mObjects.PurgeRemoved(false);
    }
}

TEST_F(ContactTest, FlagsFollowWhatTheScanFound) {
    // The cases show what sets each bit. A neutral building adds only 0x10, so 0x04 belongs to the
    // hostile kind, and a hostile fountain adds just 0x20 because it can be attacked but is
    // neither creature nor building.
    const struct {
        const char* what;
        int32_t player;
        uint32_t kind;
        uint8_t flags; // besides the unit's own creature and friend flags
    } cases[] = {
        {"neutral creature", 0, type_bits::kCreature, 0},
        {"hostile creature", 3, type_bits::kCreature, 0x02 | 0x20},
        {"hostile building", 3, type_bits::kBuilding, 0x04 | 0x10 | 0x20},
        {"neutral building", 0, type_bits::kBuilding, 0x10},
        {"hostile fountain", 3, type_bits::kFountain, 0x20},
    };
    for (const auto& c : cases) {
        // The case's place in the table gives both ids and position: case 0 uses 100 and 101 at x
        // 1000, case 1 uses 200 and 201 at x 2000. Nothing is removed between cases, so the gap of
        // 1000 keeps earlier objects out of the scan radius of 50.
        const int32_t base = 100 * int32_t(1 + (&c - cases));
        const Vector3 at(float(base) * 10.0f, 500.0f, 0.0f);
        Creature* unit = AddCreature(base, 1, at);
        if (c.kind == type_bits::kCreature)
            AddCreature(base + 1, c.player, at + Vector3(10, 0, 0));
        else
            AddThing(base + 1, c.player, at + Vector3(10, 0, 0), c.kind);
        ContactInfo contacts;
        contacts.Update(*unit, at, 50.0f);
        // A hostile building, for example, must give 0x48 from the unit itself plus 0x34, so 0x7C.
        // The comparison is exact, so an extra bit fails as well as a missing one.
        EXPECT_EQ(contacts.mFlags, uint8_t(0x08 | 0x40 | c.flags)) << c.what;
    }
}

TEST_F(ContactTest, NearestTakesTheFirstOfEquallyNearAndSkipsTheGoneAndTheExcluded) {
    const Vector3 origin(500, 500, 0);
    AddThing(1, 1, origin + Vector3(10, 0, 0), 0);
    AddThing(2, 1, origin + Vector3(0, 10, 0), 0);
    AddThing(3, 1, origin + Vector3(0, 0, 4), 0); // height counts
    // An excluded id of 0 excludes nothing, and a result of 0 means no object was found. Ids 98
    // and 99 are never added, so they stand for listed objects that have since vanished: they are
    // passed over without ending the search.
    const struct {
        const char* what;
        std::vector<int32_t> list;
        int32_t excluded;
        int32_t nearest;
    } cases[] = {
        {"tie, first listed", {1, 2}, 0, 1},
        {"tie, other order", {2, 1}, 0, 2},
        {"height counts", {1, 3}, 0, 3},
        {"excluded", {3, 1}, 3, 1},
        {"gone", {99, 2}, 0, 2},
        {"all gone", {98, 99}, 0, 0},
        {"empty", {}, 0, 0},
        {"listed twice", {1, 1}, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactInfo::Nearest(c.list, origin, c.excluded), c.nearest) << c.what;

    ContactInfo contacts;
    // SetListed fills the list but leaves the flags alone. NearestHostileTarget checks the flag
    // first, so a filled list without its flag still answers 0.
    contacts.SetListed(ContactInfo::kHostileTargets, {1});
    EXPECT_EQ(contacts.NearestHostileTarget(origin), 0) << "only with the flag";
    contacts.mFlags = ContactInfo::kHostileTargetsFlag;
    EXPECT_EQ(contacts.NearestHostileTarget(origin), 1);
}

// A unit after only its nearest enemy, fountain or crystal need not have its lists made: the
// answer from the scan's hits is the made list's, ties and vanished objects included.
TEST_F(ContactTest, TheNearestOfAListIsTheSameWhetherItsListIsMadeOrNot) {
    using type_bits::kAnimaCrystal, type_bits::kBuilding, type_bits::kFountain;
    const Vector3 o(1000, 1000, 0);
    Creature* unit = AddCreature(1, 1, o);
    // Rings of equally far objects, each ring of one kind, every other one not attackable.
    const Vector3 ring[] = {{30, 0, 0},  {18, 24, 0},   {0, 30, 0},  {-24, 18, 0},
                            {-30, 0, 0}, {-18, -24, 0}, {0, -30, 0}, {24, -18, 0}};
    const struct {
        uint32_t kind; // 0: a creature
        int32_t player;
        float scale;
    } rings[] = {
        {0, 3, 1.0f}, {kBuilding, 3, 2.0f}, {kFountain, 0, 3.0f}, {kAnimaCrystal, 1, 4.0f}};
    int32_t nextId = 2;
    std::vector<GameThing*> placed;
    for (const auto& r : rings)
        for (const Vector3& at : ring) {
            const Vector3 spot = o + at * r.scale;
            GameThing* thing = r.kind == 0
                                   ? static_cast<GameThing*>(AddCreature(nextId, r.player, spot))
                                   : AddThing(nextId, r.player, spot, r.kind);
            // Odd ids can be attacked and even ones cannot, so the nearest hostile creature and
            // the nearest hostile target can be different objects.
            thing->s.mbTargetable = nextId % 2;
            placed.push_back(thing);
            ++nextId;
        }
    // The first two points keep each ring's eight-way tie, the second one from above. The third
    // lies on creature 2, which is not attackable, so at first the nearest hostile creature is 2
    // but the nearest target is another. The last point is off centre and breaks the ties.
    const Vector3 points[] = {o, o + Vector3(0, 0, 7), o + Vector3(30, 0, 0),
                              o + Vector3(-1, 2, 0)};
    for (int gone = 0; gone < 3; ++gone) {
        for (const Vector3& point : points) {
            ContactInfo unmade, made;
            unmade.Update(*unit, o, 150.0f);
            made.Update(*unit, o, 150.0f);
            // The result is dropped on purpose: reading any one list makes the lists, and that is
            // the only difference between the two scans being compared.
            made.Listed(ContactInfo::kCreatures);
            const std::string where =
                "gone " + std::to_string(gone) + ", point " + std::to_string(&point - points);
            EXPECT_EQ(unmade.NearestHostileTarget(point), made.NearestHostileTarget(point))
                << where;
            EXPECT_EQ(unmade.NearestHostileCreature(point), made.NearestHostileCreature(point))
                << where;
            EXPECT_EQ(unmade.NearestHostileBuilding(point), made.NearestHostileBuilding(point))
                << where;
            EXPECT_EQ(unmade.NearestFountain(point), made.NearestFountain(point)) << where;
            EXPECT_EQ(unmade.NearestCrystal(point), made.NearestCrystal(point)) << where;
            // Asked once without its list, the scan lists all as before.
            for (int list = 0; list < ContactInfo::kListCount; ++list)
                EXPECT_EQ(unmade.Listed(ContactInfo::List(list)),
                          made.Listed(ContactInfo::List(list)))
                    << where << ", list " << list;
        }
        // The nearest of each ring vanishes between the scan and the question.
        for (int r = 0; r < 4; ++r) {
            // Both scans are taken before the removal, so each still knows the object that is
            // about to vanish: one through its made lists, the other through its kept hits. Both
            // have to pass over it.
            ContactInfo unmade, made;
            unmade.Update(*unit, o, 150.0f);
            made.Update(*unit, o, 150.0f);
            made.Listed(ContactInfo::kCreatures);
            // Eight hostile objects can be attacked. The first round removes the four odd
            // creatures at 30, the second the four odd buildings at 60, and in the third none is
            // left, so the lookup finds nothing to remove.
            const int32_t first = made.NearestHostileTarget(o);
            if (GameThing* thing = mObjects.Find(first)) {
                mObjects.MarkForRemoval(thing);
                mObjects.PurgeRemoved(false);
            }
            EXPECT_EQ(unmade.NearestHostileTarget(o), made.NearestHostileTarget(o)) << r;
            EXPECT_EQ(unmade.NearestHostileCreature(o), made.NearestHostileCreature(o)) << r;
        }
    }
}

// A controller keeps one picture and scans into it again and again: as a crowd gathers round
// the unit and thins out, each rescan lists what a first scan of the same scene lists.
TEST_F(ContactTest, ARescanListsWhatAFreshScanListsAsTheCrowdGrowsAndThins) {
    mRecording.mAlliances.insert({1, 2, ContactInfo::kHostileAlliance});
    const Vector3 o(1000, 1000, 0);
    Creature* unit = AddCreature(1, 1, o);
    ContactInfo kept;
    // The kept picture still holds the previous scan when it is updated, whereas the fresh one
    // starts empty. Anything left over from before shows up as a difference in flags, contents or
    // order.
    const auto expectSameAsFresh = [&](const char* when) {
        kept.Update(*unit, o, 300.0f);
        ContactInfo fresh;
        fresh.Update(*unit, o, 300.0f);
        EXPECT_EQ(kept.mFlags, fresh.mFlags) << when;
        EXPECT_EQ(kept.Listed(ContactInfo::kCreatures), fresh.Listed(ContactInfo::kCreatures))
            << when;
        EXPECT_EQ(kept.Listed(ContactInfo::kHostileCreatures),
                  fresh.Listed(ContactInfo::kHostileCreatures))
            << when;
        EXPECT_EQ(kept.Listed(ContactInfo::kHostileTargets),
                  fresh.Listed(ContactInfo::kHostileTargets))
            << when;
        EXPECT_EQ(kept.Listed(ContactInfo::kFriends), fresh.Listed(ContactInfo::kFriends)) << when;
        EXPECT_EQ(kept.Listed(ContactInfo::kBuildings), fresh.Listed(ContactInfo::kBuildings))
            << when;
    };
    int32_t next = 2;
    std::vector<Creature*> crowd;
    const auto gather = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            // Each creature gets its own angle and a reach growing with its id, so the crowd
            // spirals outwards. The last of the 59 has id 60 and stands 200 away, still inside the
            // scan radius of 300.
            const float angle = 0.7f * float(next), reach = 20.0f + 3.0f * float(next);
            const Vector3 at = o + Vector3(reach * std::cos(angle), reach * std::sin(angle), 0);
            // The remainder of the id by 3 deals out players 1, 2 and 3 in turn, so each gathering
            // mixes own, allied and hostile creatures.
            crowd.push_back(AddCreature(next, 1 + next % 3, at));
        }
    };
    expectSameAsFresh("alone");
    // The crowd grows to 3, 8, 19 and then 59, so the kept lists have to grow both a little and a
    // lot at once.
    for (int count : {3, 5, 11, 40}) {
        gather(count);
        expectSameAsFresh("gathering");
    }
    AddThing(next++, 3, o + Vector3(0, -40, 0), type_bits::kBuilding);
    expectSameAsFresh("with a building");
    // Fifteen leave at a time, so 59 goes to 44, 29, 14 and finally 4. The pointers are dropped
    // from the crowd before the purge and never used again.
    while (crowd.size() > 4) {
        for (int i = 0; i < 15 && crowd.size() > 4; ++i) {
            mObjects.MarkForRemoval(crowd.back());
            crowd.pop_back();
        }
        mObjects.PurgeRemoved(false);
        expectSameAsFresh("thinning");
    }
}

// A scan nobody read leaves nothing behind: the next scan, of fewer objects or of none, lists
// only what it found itself.
TEST_F(ContactTest, AnUnreadScanLeavesNothingToTheNextScan) {
    mRecording.mAlliances.insert({1, 2, ContactInfo::kHostileAlliance});
    const Vector3 o(1000, 1000, 0);
    Creature* unit = AddCreature(1, 1, o);
    int32_t next = 2;
    std::vector<Creature*> crowd;
    for (; next < 50; ++next) {
        const float angle = 0.9f * float(next), reach = 15.0f + 4.0f * float(next);
        const Vector3 at = o + Vector3(reach * std::cos(angle), reach * std::sin(angle), 0);
        crowd.push_back(AddCreature(next, 1 + next % 3, at));
    }
    const struct {
        size_t left;    // of the crowd when scanned again
        Vector3 centre; // of the second scan
        const char* what;
    } cases[] = {
        {30, o, "a thinner crowd"},
        {2, o, "two left"},
        {0, o, "the unit alone"},
        {0, Vector3(-5000, -5000, 0), "a point outside the world"},
    };
    // One ContactInfo serves all the cases, so each starts with the previous case's scan still in
    // it.
    ContactInfo kept;
    for (const auto& c : cases) {
        kept.Update(*unit, o, 300.0f); // of the whole crowd, never read
        while (crowd.size() > c.left) {
            mObjects.MarkForRemoval(crowd.back());
            crowd.pop_back();
        }
        mObjects.PurgeRemoved(false);
        // The second scan takes its centre separately from the unit, so the last case can look at
        // an empty place while the unit itself stays where it was.
        kept.Update(*unit, c.centre, 300.0f);
        ContactInfo fresh;
        fresh.Update(*unit, c.centre, 300.0f);
        EXPECT_EQ(kept.mFlags, fresh.mFlags) << c.what;
        for (int list = 0; list < ContactInfo::kListCount; ++list)
            EXPECT_EQ(kept.Listed(ContactInfo::List(list)), fresh.Listed(ContactInfo::List(list)))
                << c.what << ", list " << list;
        // The extra one is the unit itself, found whenever the scan is centred on it. The four
        // cases expect 31, 3, 1 and 0 creatures.
        EXPECT_EQ(kept.Creatures().size(), crowd.size() + (c.centre.x == o.x ? 1 : 0)) << c.what;
    }
    // Nor does one cleared before anybody read it.
    kept.Update(*unit, o, 300.0f);
    // The hits of the scan just made are still waiting to be sorted into lists. Clear has to drop
    // them too, or the reads below would bring the unit back.
    kept.Clear();
    EXPECT_EQ(kept.mFlags, 0);
    for (int list = 0; list < ContactInfo::kListCount; ++list)
        EXPECT_TRUE(kept.Listed(ContactInfo::List(list)).empty()) << "cleared, list " << list;
}

// A crowd of every kind and side over several strips, scanned from several places: each list
// holds what the rules give for the broad phase's order, and holds it as it stood at the scan
// when it is first read after the crowd changed sides, cloaks and targets.
// A hit of several kinds goes in the lists of the first of creature, building, fountain and
// crystal; players numbered beyond a handful are sorted by the same rules.
TEST_F(ContactTest, EveryListFollowsTheWalkAndKeepsTheSceneAsScanned) {
    using type_bits::kAnimaCrystal, type_bits::kBuilding, type_bits::kCreature,
        type_bits::kFountain;
    mRecording.mAlliances.insert({1, 2, ContactInfo::kHostileAlliance});
    mRecording.mAlliances.insert({1, 17, ContactInfo::kHostileAlliance});
    mRecording.mAlliances.insert({3, 40, ContactInfo::kHostileAlliance});
    const struct {
        std::vector<int32_t> players;
        std::vector<uint32_t> kinds; // a creature kind alone makes a creature, else a thing
        bool cloakedThings;
    } scenes[] = {
        {{0, 1, 2, 3, ContactInfo::kHumanPlayer},
         {kCreature, kBuilding, kFountain, kAnimaCrystal, 0},
         false},
        {{0, 1, 2, 3, ContactInfo::kHumanPlayer, 17, 40, 16, 15},
         {kCreature, kCreature | kBuilding, kBuilding | kFountain, kFountain | kAnimaCrystal,
          kAnimaCrystal | kCreature, kCreature | kFountain, kBuilding, 0},
         true},
    };
    // Ids run on from the first scene into the second, 1 to 400 and then 401 to 800, so no id is
    // ever used twice.
    int32_t nextId = 1;
    for (const auto& scene : scenes) {
        // The fixed seed repeats the same scene on every run. The spots may differ between
        // standard libraries, which does no harm because the expected lists are worked out from
        // the scene itself.
        std::mt19937 random(7);
        const auto pick = [&](size_t count) { return int(random() % uint32_t(count)); };
        const auto spot = [&] {
            std::uniform_real_distribution<float> across(600.0f, 1600.0f);
            return Vector3(across(random), across(random), 0.0f);
        };
        const auto player = [&] { return scene.players[size_t(pick(scene.players.size()))]; };
        std::vector<VObject*> crowd;
        for (int count = 0; count < 400; ++count, ++nextId) {
            const uint32_t kind = scene.kinds[size_t(pick(scene.kinds.size()))];
            const int32_t owner = player();
            const Vector3 at = spot();
            VObject* object = kind == kCreature ? AddCreature(nextId, owner, at)
                                                : AddThing(nextId, owner, at, kind, pick(4) != 0);
            // Only in the second scene can things be cloaked too. That shows that a cloak hides
            // whatever carries the creature bit, and does not hide a plain building or fountain.
            if (kind == kCreature || scene.cloakedThings) {
                object->s.mbTargetable = pick(4) != 0;
                object->SetCloakTime(pick(3) == 0 ? 0.5f : -1.0f);
            }
            crowd.push_back(object);
        }
        using Lists = std::array<std::vector<int32_t>, ContactInfo::kListCount>;
        // The lists by the rules, from the hits in the broad phase's order.
        bool neutralCreature = false;
        const auto expected = [&](const GameThing& unit, const Vector3& centre, float radius) {
            // The hits are walked backwards, so appending gives the order that inserting each hit
            // at the front would give. For hits a, b, c the walk is c, b, a, and the lists marked
            // as turned come out as a, b, c again.
            std::vector<int32_t> walk = HitOrder(centre, radius);
            std::reverse(walk.begin(), walk.end());
            Lists lists;
            std::vector<int32_t> friendsTurned;
            neutralCreature = false;
            for (int32_t id : walk) {
                // The cast holds because every object in this test comes from the crowd, which is
                // made of VObjects only. The lookup cannot fail, since the ids come from hits
                // found a moment ago.
                const auto& hit = static_cast<const VObject&>(*mObjects.Find(id));
                const int32_t other = hit.s.mPlayerId;
                const bool hostile = ContactInfo::IsHostilePlayer(unit.s.mPlayerId, other);
                const uint32_t bits = hit.ObjectTypeBits;
                const bool creature = bits & kCreature;
                // Each kind is tested only if the earlier ones failed, so an object with both the
                // building and fountain bits is listed as a building alone.
                const bool building = !creature && (bits & kBuilding);
                const bool fountain = !creature && !building && (bits & kFountain);
                const bool crystal = !creature && !building && !fountain && (bits & kAnimaCrystal);
                const bool hidden = hostile && creature && hit.mCloakTime >= 0.0f;
                const auto list = [&](ContactInfo::List which, bool in, bool turned = false) {
                    if (in)
                        lists[which].insert(turned ? lists[which].begin() : lists[which].end(), id);
                };
                list(ContactInfo::kCreatures, creature);
                list(ContactInfo::kBuildings, building);
                list(ContactInfo::kFountains, fountain);
                list(ContactInfo::kCrystals, crystal);
                list(ContactInfo::kHostileCreatures, creature && hostile && !hidden);
                list(ContactInfo::kHostileBuildings, building && hostile);
                // The first pass of friends leaves out fountains and crystals. The second pass,
                // gathered in friendsTurned, takes them in, so a friendly fountain is listed once
                // and a friendly building twice.
                list(ContactInfo::kFriends, other != 0 && !hostile && !fountain && !crystal);
                list(ContactInfo::kHumanSide, other == ContactInfo::kHumanPlayer, true);
                list(ContactInfo::kHostileTargets, hostile && hit.s.mbTargetable && !hidden, true);
                if (other != 0 && !hostile)
                    friendsTurned.insert(friendsTurned.begin(), id);
                neutralCreature = neutralCreature || (creature && other == 0);
            }
            lists[ContactInfo::kFriends].insert(lists[ContactInfo::kFriends].end(),
                                                friendsTurned.begin(), friendsTurned.end());
            return lists;
        };
        for (int scan = 0; scan < 12; ++scan) {
            const GameThing& unit = *crowd[size_t(pick(crowd.size()))];
            const Vector3 centre = spot();
            const float radius = 100.0f + 60.0f * float(scan);
            // Worked out before the crowd is changed below, as the function reads the sides,
            // cloaks and targets as they are at the call. It also sets neutralCreature, which must
            // be checked before the next scan overwrites it.
            const Lists want = expected(unit, centre, radius);
            ContactInfo contacts;
            contacts.Update(unit, centre, radius);
            if (scan % 2) // read after the crowd changed: the lists are the scan's still
                for (VObject* object : crowd) {
                    // The scanning unit is one of the crowd and may change sides here as well. The
                    // lists must still be sorted by the side it had when it scanned.
                    object->s.mPlayerId = player();
                    object->s.mbTargetable = pick(2);
                    object->SetCloakTime(pick(2) ? 0.5f : -1.0f);
                }
            const std::string where =
                "scene " + std::to_string(&scene - scenes) + ", scan " + std::to_string(scan);
            for (int list = 0; list < ContactInfo::kListCount; ++list)
                EXPECT_EQ(contacts.Listed(ContactInfo::List(list)), want[size_t(list)])
                    << where << ", list " << list;
            const struct {
                ContactInfo::List list;
                ContactInfo::Flag flag;
            } flags[] = {
                {ContactInfo::kCreatures, ContactInfo::kCreatureFlag},
                {ContactInfo::kBuildings, ContactInfo::kBuildingFlag},
                {ContactInfo::kHostileCreatures, ContactInfo::kHostileCreaturesFlag},
                {ContactInfo::kHostileBuildings, ContactInfo::kHostileBuildingsFlag},
                {ContactInfo::kHostileTargets, ContactInfo::kHostileTargetsFlag},
                {ContactInfo::kFriends, ContactInfo::kFriendsFlag},
            };
            // A flag is expected exactly when its list has an entry. Fountains, crystals and the
            // human side have no row in the table, so a bit set on their account would fail the
            // comparison.
            uint8_t wantFlags = 0;
            for (const auto& f : flags)
                wantFlags |= want[f.list].empty() ? 0 : f.flag;
            EXPECT_EQ(contacts.mFlags, wantFlags) << where;
            EXPECT_EQ(contacts.SawNeutralCreature(), neutralCreature) << where;
            if (scan % 2)
                for (VObject* object : crowd)
                    object->SetCloakTime(-1.0f);
        }
        for (VObject* object : crowd)
            mObjects.MarkForRemoval(object);
        // The next scene draws its own crowd in the same area, so this one has to be gone first or
        // its objects would turn up in those scans.
        mObjects.PurgeRemoved(false);
    }
}

TEST_F(ContactTest, TheCreatureControllerScansItsSightAtEachThink) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    AddCreature(2, 3, {650, 500, 0});
    AddCreature(3, 3, {750, 500, 0}); // beyond the sight of 200
    UnitAI& ai = ControllerOf(*unit);
    // One short update is enough for the first think, and with it the scan. Creature 2 is 150 away
    // and within sight, creature 3 is 250 away and must be missing.
    ai.Update(0.01f);
    EXPECT_EQ(ai.GetContacts().Listed(ContactInfo::kHostileCreatures), (std::vector<int32_t>{2}));
}

} // namespace
