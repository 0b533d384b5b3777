// The local player's map knowledge: the cell grid of several world sizes, when scans run, what
// they remember and forget, reveal-all, going to a map point, and the save section with
// mismatched and corrupt sections refused.

#include "foundation/SaveGameFile.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "tests/platform/TempDirectory.h"
#include "ui/MapKnowledge.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "world/Fountain.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The grid leaves out a border of 1024 on each side, so (6144 - 2048) / 1024 gives 4 cells across.
constexpr float kWorld = 6144.0f; // 4 x 4 cells

// Player 1 is the local player in these tests; the constructor gives that player the host's
// spectre as the viewpoint.
class MapKnowledgeTest : public testing::Test {
protected:
    MapKnowledgeTest() { mWorld.mSpectres[1] = mHost.mSpectre.get(); }

    // The host owns the object and the player's list holds a plain pointer to it, so the returned
    // reference lasts until Remove. The id must be a new one: placing over an old id would destroy
    // that object while the list still points at it.
    template <class T>
    T& Place(int32_t id, int32_t owner, float x, float y) {
        auto object = std::make_unique<T>();
        object->s.mId = id;
        object->s.mPlayerId = owner;
        object->s.mPosition = Vector3(x, y, 0.0f);
        object->vs.mKillClass = 1;
        T& placed = *object;
        mHost.mObjects[id] = std::move(object);
        mWorld.mPlayerObjects[owner].push_front(&placed);
        return placed;
    }
    // With a night factor of 1 the creature sees exactly as far as the given range.
    Creature& PlaceCreature(int32_t id, int32_t owner, float x, float y, float sight = 500.0f) {
        Creature& creature = Place<Creature>(id, owner, x, y);
        creature.ObjectTypeBits |= type_bits::kCreature;
        creature.mSightRange = sight;
        creature.mNightFactor = 1.0f;
        creature.vs.mKillClass = 2;
        return creature;
    }
    // The building's sight is read from mRecordValue1. With the default of 0 it still looks, but
    // with a radius of 0.
    Building& PlaceBuilding(int32_t id, int32_t owner, float x, float y, float sight = 0.0f) {
        Building& building = Place<Building>(id, owner, x, y);
        building.ObjectTypeBits |= type_bits::kBuilding;
        building.mRecordValue1 = sight;
        return building;
    }
    // The pointer must leave the lists before the host destroys the object. All players are
    // searched because a test may have changed the owner since the object was placed.
    void Remove(int32_t id) {
        for (auto& [player, objects] : mWorld.mPlayerObjects)
            objects.remove(mHost.mObjects[id].get());
        mHost.mObjects.erase(id);
    }
    void PutViewpoint(float x, float y) { mHost.mSpectre->s.mPosition = Vector3(x, y, 100.0f); }
    // The ids come in the order of the container, which the tests expect to be ascending whatever
    // order the objects were placed in.
    std::vector<int32_t> Remembered() const {
        std::vector<int32_t> ids;
        for (const auto& entry : mKnowledge->GetRemembered())
            ids.push_back(entry.first);
        return ids;
    }
    std::vector<int32_t> Creatures() const {
        std::vector<int32_t> ids;
        for (const auto& entry : mKnowledge->GetVisibleCreatures())
            ids.push_back(entry.first);
        return ids;
    }
    // A cell holds 0 or 1, so the sum is the number of explored cells.
    int ExploredCount() const {
        int count = 0;
        for (uint8_t cell : mKnowledge->GetCells())
            count += cell;
        return count;
    }

    // The world takes the host, and the knowledge takes both, so this order of declaration must be
    // kept.
    FakeGameIntfHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    std::unique_ptr<MapKnowledge> mKnowledge =
        std::make_unique<MapKnowledge>(mHost, mWorld, kWorld);
    TempDirectory mDir;
};

using Ids = std::vector<int32_t>;

TEST_F(MapKnowledgeTest, CellsOfWorldPointsAreClampedIntoTheGrid) {
    struct Case {
        float world, x, y;
        int32_t column, row;
    };
    // Columns count from x = 1024 and rows count downwards from the top edge, world size minus
    // 1024. For (3072, 3072) in a world of 6144, the column is (3072 - 1024) / 1024 = 2 and the
    // row is (5120 - 3072) / 1024 = 2. Points in the border or outside the world go to the nearest
    // edge cell, so (0, 0) falls in column 0, row 3.
    const Case cases[] = {
        {6144, 0, 0, 0, 3},       {6144, 1024, 6143, 0, 0}, {6144, 2047.9f, 5119, 0, 0},
        {6144, 2048, 5120, 1, 0}, {6144, 2048, 5119, 1, 0}, {6144, 3072, 3072, 2, 2},
        {6144, 6143, 0, 3, 3},    {6144, -500, 9000, 0, 0}, {6144, 1e9f, -1e9f, 3, 3},
        {5120, 2500, 2500, 1, 1}, {5120, 5000, 100, 2, 2},  {8192, 4096, 4096, 3, 3},
        {8192, 8191, 8191, 5, 0}, {3072, 3000, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << ": " << c.x << ", " << c.y);
        MapKnowledge knowledge(mHost, mWorld, c.world);
        EXPECT_EQ(knowledge.GetCellsAcross(), (int32_t(c.world) - 2048) / 1024);
        int32_t column = -1, row = -1;
        knowledge.CellOf(c.x, c.y, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        // Marking clamps in the same way, so even a point far outside the world gets a cell.
        ASSERT_NE(knowledge.MarkExplored(Vector3(c.x, c.y, 0)), nullptr);
        EXPECT_TRUE(knowledge.IsExplored(c.column, c.row));
    }
    // Too small for any cell: nothing to mark and nothing divides by zero.
    for (float world : {0.0f, 1000.0f, 2048.0f, 3071.0f}) {
        // 3071 leaves less than one whole cell, and for 0 and 1000 the subtraction goes below
        // zero; both must end as a count of 0.
        MapKnowledge knowledge(mHost, mWorld, world);
        EXPECT_EQ(knowledge.GetCellsAcross(), 0);
        EXPECT_EQ(knowledge.MarkExplored(Vector3(100, 100, 0)), nullptr);
        EXPECT_FALSE(knowledge.IsExplored(0, 0));
        knowledge.GoToMapPoint(100, 100, 10);
        knowledge.Update(2.0f);
    }
    // This limit is separate from the grid: a world of 3072 still gets one cell, but 5120, with
    // three across, is the smallest size that counts as mapped.
    EXPECT_FALSE(MapKnowledge::IsMappedWorldSize(5119.0f));
    EXPECT_TRUE(MapKnowledge::IsMappedWorldSize(5120.0f));
}

// In TimeLeftOverCounts the first call scans at once, the step of 2.0 scans and leaves about half
// a second over, and 1.0 more completes the next interval. After a step of 4.0 the surplus is
// dropped, so 1.49 is not enough for another scan and 1.5 is.
TEST_F(MapKnowledgeTest, ScansRunEveryOneAndAHalfSecondsWithoutMakingUpMissedOnes) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        size_t scans;
    };
    const Case cases[] = {
        {"TheFirstCallScansAtOnce", {0.01f}, 1},
        {"ThenNotBeforeTheInterval", {0.01f, 1.0f, 0.48f}, 1},
        {"AtTheInterval", {0.01f, 1.0f, 0.5f}, 2},
        {"ALongFrameScansOnce", {4.0f}, 1},
        {"AndResetsTheTimer", {4.0f, 1.49f}, 1},
        {"AfterTheResetAWholeInterval", {4.0f, 1.5f}, 2},
        {"TimeLeftOverCounts", {0.01f, 2.0f, 1.0f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mWorld.mSightQueries.clear();
        // A new object for each case starts with a fresh timer.
        MapKnowledge knowledge(mHost, mWorld, kWorld);
        for (float step : c.steps)
            knowledge.Update(step);
        EXPECT_EQ(mWorld.mSightQueries.size(), c.scans); // the viewpoint's query, once a scan
    }
}

// The creature at (5000, 5000) marks column 3, row 0 and the viewpoint marks column 0, row 3. The
// second update is too early for a scan, yet the viewpoint at (4500, 1500) still adds column 3,
// row 3.
TEST_F(MapKnowledgeTest, BetweenScansOnlyTheViewpointsCellIsMarked) {
    PlaceCreature(10, 1, 5000, 5000);
    PutViewpoint(1500, 1500);
    mKnowledge->Update(0.1f); // scan: the creature's and the viewpoint's cells
    EXPECT_EQ(ExploredCount(), 2);
    // Cleared by hand, so that the values checked below can come only from the second update.
    mKnowledge->mMinimapChanged = mKnowledge->mBigMapChanged = 0;
    PutViewpoint(4500, 1500);
    mKnowledge->Update(0.1f);
    EXPECT_EQ(ExploredCount(), 3);
    EXPECT_TRUE(mKnowledge->IsExplored(3, 3));
    EXPECT_EQ(mKnowledge->mMinimapChanged, 1);
    EXPECT_EQ(mKnowledge->mBigMapChanged, 1);
}

// Players 1 and 2 look; player 3 is allied without sharing sight, and player 5 has no alliance at
// all.
TEST_F(MapKnowledgeTest, OwnAndSightSharingPlayersLookButNoOneElse) {
    mWorld.mAlliances[{1, 2}] = 4 | 2; // shares sight
    mWorld.mAlliances[{1, 3}] = 2 | 8; // allied, but keeps its sight
    PlaceCreature(10, 1, 1500, 1500, 100);
    PlaceCreature(20, 2, 4500, 4500, 100);
    PlaceCreature(30, 3, 1500, 4500, 100);
    PlaceCreature(50, 5, 4500, 1500, 100);
    PlaceBuilding(21, 2, 4600, 4600, 300);
    PlaceBuilding(22, 2, 2500, 2500, 0);
    // Without a viewpoint, the queries and marked cells come from the placed objects alone. The
    // world's table must be emptied as well, since it points at the spectre destroyed here.
    mHost.mSpectre.reset();
    mWorld.mSpectres.clear();
    mKnowledge->Update(0.1f);
    // Creatures see and mark their cells; buildings see but mark none.
    EXPECT_EQ(Creatures(), (Ids{10, 20}));
    EXPECT_EQ(Remembered(), (Ids{21, 22}));
    // Building 22 stands in column 1, row 2, which stays unmarked; the two cells are those of
    // creatures 10 and 20.
    EXPECT_EQ(ExploredCount(), 2);
    EXPECT_TRUE(mKnowledge->IsExplored(0, 3));
    EXPECT_TRUE(mKnowledge->IsExplored(3, 0));
    std::vector<float> radii;
    for (const auto& query : mWorld.mSightQueries)
        radii.push_back(query.radius);
    // Sorted because the order in which the objects look is not part of the test.
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii, (std::vector<float>{0.0f, 100.0f, 100.0f, 300.0f}));
}

// A result of -1 means the object does not look at all. It has to differ from 0, which is a real
// range that still makes a query, as a building without sight does.
TEST_F(MapKnowledgeTest, CreaturesBuildingsAndTheViewpointSeeForTheMapsOthersDoNot) {
    Spectre viewpoint;
    viewpoint.mSightRange = 2000.0f;
    GameThing rock;
    VObject marker;
    marker.vs.mKillClass = 3;
    const struct {
        const GameThing* object;
        float sight;
    } cases[] = {
        {&PlaceCreature(10, 1, 0, 0, 450), 450},
        {&PlaceBuilding(20, 1, 0, 0, 300), 300},
        {&viewpoint, 2000},
        {&rock, -1},
        {&marker, -1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MapKnowledge::SightOf(*c.object), c.sight);
}

TEST_F(MapKnowledgeTest, ACreatureOutOfSightGoesAtTheFirstScanThatMissesIt) {
    PlaceCreature(10, 1, 1500, 1500, 400);
    // The reference stays valid while the host holds the object, so the test can move the creature
    // between updates.
    Creature& enemy = PlaceCreature(60, 2, 1700, 1500);
    mKnowledge->Update(0.1f);
    EXPECT_EQ(Creatures(), (Ids{10, 60}));
    enemy.s.mPosition.x = 3000;
    // The first step counts towards the interval: 0.1 + 1.3 is still short of 1.5, and the next
    // 0.1 reaches it.
    mKnowledge->Update(1.3f); // no scan yet: still shown
    EXPECT_EQ(Creatures(), (Ids{10, 60}));
    mKnowledge->Update(0.1f);
    EXPECT_EQ(Creatures(), Ids{10});
}

// A remembered entry is a snapshot: its map kind comes from the kill class, and its last field
// holds the owner of a building or the spray colour of a fountain. Later scans refresh the owner,
// even for a building out of sight, but not the place or the fountain's colour.
TEST_F(MapKnowledgeTest, ARememberedBuildingKeepsItsPlaceFollowsItsOwnerUntilItGoes) {
    PlaceCreature(10, 1, 1500, 1500, 400);
    Building& hive = PlaceBuilding(70, 2, 1600, 1600);
    Fountain& fountain = Place<Fountain>(80, 0, 1400, 1400);
    fountain.ObjectTypeBits |= type_bits::kFountain;
    fountain.vs.mKillClass = 5;
    fountain.mSprayColour = 2;
    mKnowledge->Update(0.1f);
    ASSERT_EQ(Remembered(), (Ids{70, 80}));
    const SeenObject& seen = mKnowledge->GetRemembered().at(70);
    EXPECT_EQ(seen.mapKind, 1u);
    EXPECT_EQ(seen.ownerOrColour, 2u);
    EXPECT_EQ(mKnowledge->GetRemembered().at(80).ownerOrColour, 2u);
    EXPECT_EQ(mKnowledge->GetRemembered().at(80).mapKind, 5u);

    hive.s.mPosition = Vector3(5000, 5000, 0); // out of sight now
    hive.s.mPlayerId = 3;
    // The fountain has not moved and is still within the creature's 400, yet its entry keeps the
    // colour first seen.
    fountain.mSprayColour = 1;
    mKnowledge->Update(1.5f);
    EXPECT_FLOAT_EQ(mKnowledge->GetRemembered().at(70).x, 1600.0f);
    EXPECT_EQ(mKnowledge->GetRemembered().at(70).ownerOrColour, 3u);
    EXPECT_EQ(mKnowledge->GetRemembered().at(80).ownerOrColour, 2u);

    // A dormant fountain is forgotten although the object still exists; the building is forgotten
    // because its object is gone.
    fountain.mState = Fountain::Dormant;
    Remove(70);
    mKnowledge->Update(1.5f);
    EXPECT_EQ(Remembered(), Ids{});
}

TEST_F(MapKnowledgeTest, RevealAllSeesTheWholeWorldAndMarksNoCell) {
    mHost.mRevealAll = true;
    PlaceCreature(60, 2, 5000, 5000);
    PlaceBuilding(70, 3, 1200, 5900);
    mKnowledge->mMinimapChanged = mKnowledge->mBigMapChanged = 0;
    mKnowledge->Update(0.1f);
    // A single huge query from the origin replaces the separate ones, so the objects of players 2
    // and 3 are found without anyone of player 1 near them.
    ASSERT_EQ(mWorld.mSightQueries.size(), 1u);
    EXPECT_FLOAT_EQ(mWorld.mSightQueries[0].radius, 1000000.0f);
    EXPECT_EQ(mWorld.mSightQueries[0].point, Vector3::Zero());
    EXPECT_EQ(Creatures(), Ids{60});
    EXPECT_EQ(Remembered(), Ids{70});
    // The cells stay dark, but both maps are still told to redraw.
    EXPECT_EQ(ExploredCount(), 0);
    EXPECT_EQ(mKnowledge->mMinimapChanged, 1);
    EXPECT_EQ(mKnowledge->mBigMapChanged, 1);
}

TEST_F(MapKnowledgeTest, FlashingFindsCreaturesFirstThenRememberedObjects) {
    PlaceCreature(10, 1, 1500, 1500, 400);
    PlaceBuilding(70, 2, 1600, 1600);
    mKnowledge->Update(0.1f);
    // No object has the id 99; flashing it must add no entry to either list.
    for (int32_t id : {10, 70, 99})
        mKnowledge->FlashObject(id);
    EXPECT_EQ(mKnowledge->GetVisibleCreatures().at(10).flash, 2000);
    EXPECT_EQ(mKnowledge->GetRemembered().at(70).flash, 2000);
    EXPECT_EQ(Creatures(), (Ids{10}));
    mKnowledge->Update(1.5f); // seen again: the countdown stays
    EXPECT_EQ(mKnowledge->GetVisibleCreatures().at(10).flash, 2000);
}

TEST_F(MapKnowledgeTest, GoingToAMapPointLooksThereOrAsNearAsTheExploredGroundAllows) {
    struct Case {
        const char* name;
        std::vector<Vector3> explored;
        float x, y;
        bool moves;
        float atX, atY; // where the camera stands
    };
    // The camera stops one unit inside the nearest explored cell. For the cell 1024..2048, a click
    // at (4500, 4500) is clamped to (2047, 2047), while (4500, 1700) keeps its y because 1700
    // already lies within the cell. In the tie, both cells are 513 away from x 3584, and the lower
    // column wins although it was marked second.
    const Case cases[] = {
        {"NothingExplored", {}, 3000, 3000, false, 0, 0},
        {"ThePointsCellIsExplored", {{3000, 3000, 0}}, 2950, 3050, true, 2950, 3050},
        // The explored cell is x and y 1024..2048: its corner nearest the click.
        {"OneExploredCell", {{1500, 1500, 0}}, 4500, 4500, true, 2047, 2047},
        // Another click into the same dark goes somewhere else.
        {"ASecondClickIntoTheSameDark", {{1500, 1500, 0}}, 4500, 1700, true, 2047, 1700},
        {"TheNearestOfSeveral",
         {{1500, 1500, 0}, {4500, 1500, 0}, {4500, 4500, 0}},
         3600,
         4700,
         true,
         4097,
         4700},
        // Equally far from the cells left and right of it: the top-left one, found first.
        {"ATieGoesToTheFirstInRowOrder",
         {{4608, 3584, 0}, {2560, 3584, 0}},
         3584,
         3584,
         true,
         3071,
         3584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no cell explored in an earlier one remains.
        mKnowledge = std::make_unique<MapKnowledge>(mHost, mWorld, kWorld);
        for (const Vector3& point : c.explored)
            mKnowledge->MarkExplored(point);
        Spectre& viewpoint = *mHost.mSpectre;
        // A fixed start away from the targets shows whether the camera moved, and the view
        // distance of 0 below lets its position be compared directly with the expected point.
        viewpoint.SetPlacement(Vector3(10, 10, 300), Quat());
        viewpoint.mViewDistance = 0.0f;
        mKnowledge->GoToMapPoint(c.x, c.y, 10.0f);
        if (!c.moves) {
            EXPECT_FLOAT_EQ(viewpoint.s.mPosition.x, 10.0f);
            continue;
        }
        EXPECT_NEAR(viewpoint.s.mPosition.x, c.atX, 0.01f);
        EXPECT_NEAR(viewpoint.s.mPosition.y, c.atY, 0.01f);
        // A camera standing on the clicked point has no direction towards it, and the distance of
        // 0 would be divided by below.
        if (c.atX == c.x && c.atY == c.y)
            continue;
        // Standing in the explored cell, the camera faces the clicked point.
        const Vector3 view = viewpoint.GetViewDirection();
        // Only the horizontal part is compared, since the camera may also be tilted; dividing by
        // this length removes the effect of the tilt.
        const float length = std::hypot(view.x, view.y);
        const float toX = c.x - c.atX, toY = c.y - c.atY, to = std::hypot(toX, toY);
        EXPECT_NEAR(view.x / length, toX / to, 1e-3f);
        EXPECT_NEAR(view.y / length, toY / to, 1e-3f);
    }
}

// No cell has been explored here, so without reveal-all the camera would stay where it was.
TEST_F(MapKnowledgeTest, RevealAllLooksAtAnyPoint) {
    mHost.mRevealAll = true;
    mHost.mSpectre->mViewDistance = 0.0f;
    mKnowledge->GoToMapPoint(4000, 2000, 10.0f);
    EXPECT_NEAR(mHost.mSpectre->s.mPosition.x, 4000.0f, 0.01f);
    EXPECT_NEAR(mHost.mSpectre->s.mPosition.y, 2000.0f, 0.01f);
}

// The raw bytes in the machine's own order, zeros included, because the length is given and does
// not depend on a terminator.
std::string I32(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// The section holds the number of ids, the ids in ascending order, the columns, the rows and then
// one byte a cell, row by row. Creature 10 is in sight at the time but is not written.
TEST_F(MapKnowledgeTest, TheSaveHoldsTheRememberedIdsAndTheCellsAndLoadsFreshSnapshots) {
    PlaceCreature(10, 1, 1500, 1500, 400);
    PlaceBuilding(70, 2, 1600, 1600);
    PlaceBuilding(75, 2, 1700, 1600);
    mKnowledge->Update(0.1f);
    mKnowledge->MarkExplored(Vector3(5000, 5000, 0));
    const std::string path = mDir.Path() + "/knowledge.sav";
    SaveGameFile out;
    ASSERT_TRUE(out.Create(path));
    ASSERT_TRUE(mKnowledge->Save(out));
    ASSERT_TRUE(out.Commit());

    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    std::string cells(16, '\0');
    // A cell's index is row times columns plus column: the creature's cell is 3 * 4 + 0 = 12, and
    // the one marked by hand is 3.
    cells[3 * 4 + 0] = 1; // row 3, column 0
    cells[0 * 4 + 3] = 1;
    EXPECT_EQ(bytes, I32(2) + I32(70) + I32(75) + I32(4) + I32(4) + cells);

    // After loading, the objects are where they are now; one has gone since.
    mHost.mObjects[70]->s.mPosition.x = 1800;
    // Only ids are saved, so loading looks up the live objects: 70 gets its new x of 1800 and 75
    // is left out.
    Remove(75);
    MapKnowledge loaded(mHost, mWorld, kWorld);
    loaded.mMinimapChanged = 0;
    SaveGameFile in;
    ASSERT_TRUE(in.OpenForReading(path));
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_EQ(loaded.GetRemembered().size(), 1u);
    EXPECT_FLOAT_EQ(loaded.GetRemembered().at(70).x, 1800.0f);
    EXPECT_TRUE(loaded.GetVisibleCreatures().empty());
    EXPECT_EQ(loaded.GetCells(), mKnowledge->GetCells());
    EXPECT_EQ(loaded.mMinimapChanged, 1);
}

// The ids are read before the grid, so a section that fails at its size or cells has already
// brought back object 70. A count that is negative or larger than the ids present restores none,
// even though the first id could be read. The 6 by 6 grid belongs to a world of 8192.
TEST_F(MapKnowledgeTest, AMismatchedOrCorruptSectionFailsAndLeavesTheCellsAlone) {
    PlaceBuilding(70, 2, 1600, 1600);
    const std::string cells(16, '\1');
    struct Case {
        const char* name;
        std::string bytes;
        size_t remembered;
    };
    const Case cases[] = {
        {"AnotherMapSize", I32(1) + I32(70) + I32(6) + I32(6) + std::string(36, '\1'), 1},
        {"NotSquare", I32(0) + I32(4) + I32(2) + std::string(8, '\1'), 0},
        {"NegativeCount", I32(-1) + I32(4) + I32(4) + cells, 0},
        {"CountPastTheEnd", I32(1000) + I32(70) + I32(4) + I32(4) + cells, 0},
        {"ShortIds", I32(2) + I32(70), 0},
        {"NoSize", I32(1) + I32(70), 1},
        {"ShortCells", I32(1) + I32(70) + I32(4) + I32(4) + std::string(15, '\1'), 1},
        {"Empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mDir.Path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        MapKnowledge loaded(mHost, mWorld, kWorld);
        // Marks one cell beforehand; the sections hold cells full of ones, so a partly applied
        // load would show in the comparison.
        loaded.MarkExplored(Vector3(3000, 3000, 0));
        const std::vector<uint8_t> before = loaded.GetCells();
        SaveGameFile in;
        ASSERT_TRUE(in.OpenForReading(path));
        EXPECT_FALSE(loaded.Load(in));
        EXPECT_EQ(loaded.GetCells(), before);
        EXPECT_EQ(loaded.GetRemembered().size(), c.remembered);
    }
}

TEST_F(MapKnowledgeTest, ASaveThatCannotBeWrittenReportsFailure) {
    SaveGameFile out; // never opened
    EXPECT_FALSE(mKnowledge->Save(out));
}

} // namespace
