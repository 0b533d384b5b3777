/*
 * Checks the key point classes: their type bits, the scenario records they read and the state
 * records they write. BaseRecord makes the part they have in common, a test appends the fields of
 * its class, and ReadRecord sends the bytes through MsgRead, which answers 1 on success and 0 on
 * failure. The fixture sets the scenario's y extent to 4096 before each test, because corners and
 * path points are stored with y mirrored as 4096 - y, and puts that global back to 0 afterwards.
 */
#include "tests/world/ScenarioTestRecords.h"
#include "world/KeyPoint.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioExtent.h"
#include "world/ScenarioRecordSizes.h"

#include <memory>
#include <sstream>

namespace {

Bytes BaseRecord(float x, float y) {
    return ThingRecord(4, x, y);
}

int ReadRecord(GameThing& object, const std::string& bytes) {
    std::istringstream file(bytes);
    return object.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0);
}

class KeyPointTest : public ::testing::Test {
protected:
    KeyPointTest() { SetScenarioExtentY(4096); }
    ~KeyPointTest() override { SetScenarioExtentY(0); }
};

} // namespace

TEST_F(KeyPointTest, EveryClassCarriesTheKeyPointBitAndItsOwn) {
    const struct {
        const char* name;
        uint32_t bit;
    } cases[] = {
        {"KeyPoint", type_bits::kKeyPoint},     {"ObserverPoint", type_bits::kObserverPoint},
        {"SpawnPoint", type_bits::kSpawnPoint}, {"KeyRect", type_bits::kKeyRect},
        {"KeyRadius", type_bits::kKeyRadius},   {"KeyPath", type_bits::kKeyPath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GameThing> object(CreateObjectByName(c.name));
        // Asserted, not merely expected, since the lines below dereference the object.
        ASSERT_NE(dynamic_cast<KeyPoint*>(object.get()), nullptr);
        EXPECT_TRUE(object->ObjectTypeBits & type_bits::kKeyPoint);
        EXPECT_TRUE(object->ObjectTypeBits & c.bit);
    }
}

TEST_F(KeyPointTest, RecordsAreTheirWholeScenarioSize) {
    const struct {
        const char* name;
        std::string extra;
    } cases[] = {
        {"KeyPoint", ""},
        {"SpawnPoint", ""},
        {"ObserverPoint", Bytes().F32(0.5f).str()},
        {"KeyRect", Bytes().F32(1).F32(2).str()},
        {"KeyRadius", Bytes().F32(1).F32(2).str()},
        {"KeyPath", std::string(40, '\0') + Bytes().U32(9).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = BaseRecord(10, 20).str() + c.extra;
        EXPECT_EQ(int32_t(record.size()), GetScenarioRecordSize(c.name));
        std::unique_ptr<GameThing> object(CreateObjectByName(c.name));
        EXPECT_EQ(ReadRecord(*object, record), 1);
        // The last byte belongs to the class's own fields, so cutting it shows that their read is
        // checked as well. For KeyPath those fields are five points of 8 bytes and a 4-byte value.
        if (!c.extra.empty()) {
            EXPECT_EQ(ReadRecord(*object, record.substr(0, record.size() - 1)), 0);
        }
    }
}

TEST_F(KeyPointTest, ObserverPointReadsItsViewHeading) {
    ObserverPoint point;
    ASSERT_EQ(ReadRecord(point, BaseRecord(1, 2).F32(0.785f).str()), 1);
    EXPECT_EQ(point.mViewHeading, 0.785f);
}

TEST_F(KeyPointTest, KeyRectMirrorsItsCorner) {
    KeyRect rect;
    ASSERT_EQ(ReadRecord(rect, BaseRecord(100, 200).F32(300).F32(96).str()), 1);
    EXPECT_EQ(rect.mCornerX, 300.0f);
    // 4096 - 96 = 4000; x is kept as read.
    EXPECT_EQ(rect.mCornerY, 4000.0f);
}

TEST_F(KeyPointTest, KeyRadiusMeasuresToTheEdgePointInFileCoordinates) {
    // (103, 204) is 3 and 4 away from (100, 200), hence 5. Mirroring only one of the two points
    // would make the y gap 3692 instead of 4. An edge point with a negative x gives radius 0, with
    // y 200 as with y 900.
    const struct {
        float x, y, expected;
    } cases[] = {{103, 204, 5.0f}, {100, 200, 0.0f}, {-1, 200, 0.0f}, {-50, 900, 0.0f}};
    for (const auto& c : cases) {
        KeyRadius radius;
        ASSERT_EQ(ReadRecord(radius, BaseRecord(100, 200).F32(c.x).F32(c.y).str()), 1);
        EXPECT_FLOAT_EQ(radius.mRadius, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(KeyPointTest, KeyPathEndsAtTheFirstNegativeX) {
    // The count is one more than the number of entries before the first negative x: 5, 6, -1 gives
    // 3, and five entries without a negative give 6. Zero still counts as a point, while -0.5 ends
    // the path.
    const struct {
        float xs[5];
        int points;
    } cases[] = {{{-1, 5, 5, 5, 5}, 1},
                 {{5, 6, -1, 5, 5}, 3},
                 {{0, 1, 2, 3, 4}, 6},
                 {{1, 2, 3, 4, -0.5f}, 5}};
    for (const auto& c : cases) {
        KeyPath path;
        Bytes record = BaseRecord(0, 0);
        for (float x : c.xs)
            record.F32(x).F32(96.0f);
        record.U32(77);
        ASSERT_EQ(ReadRecord(path, record.str()), 1);
        EXPECT_EQ(path.GetPointCount(), c.points);
        // Holds even where the first x is -1: y is mirrored for an entry that ends the path too.
        EXPECT_EQ(path.mPathPoints[0].y, 4000.0f);
        EXPECT_EQ(path.mPathValue, 77u);
    }
}

TEST_F(KeyPointTest, StateRecordsRoundTripAndACopiedSpawnPointIsFree) {
    KeyPath path;
    path.mPathPoints[2] = {7.0f, 8.0f};
    path.mPathValue = 5;
    Buffer buffer(4096);
    path.HandleMessage(MsgWriteState, reinterpret_cast<intptr_t>(&buffer), 0);
    // Writing leaves the cursor behind the record, and reading has to start at its first byte.
    buffer.Rewind();
    KeyPath back;
    back.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
    EXPECT_EQ(back.mPathPoints[2].x, 7.0f);
    EXPECT_EQ(back.mPathValue, 5u);

    SpawnPoint taken;
    taken.mTaken = 1;
    // The taken flag leads the saved record, so saving keeps it although a clone starts with it
    // cleared.
    EXPECT_EQ(WrittenBy(taken, MsgWriteState)[0], '\x01');
    std::unique_ptr<GameThing> copy(taken.Clone());
    EXPECT_EQ(dynamic_cast<SpawnPoint&>(*copy).mTaken, 0);
    // A null cursor copies nothing.
    EXPECT_EQ(taken.HandleMessage(MsgWriteState, 0, 0), 0);
}
