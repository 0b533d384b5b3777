/*
 * Checks how a GameThing writes and reads its records, answers messages, is copied, dumped and
 * timed out. FillFields gives an object known values and StateBlock spells out the bytes they must
 * become, so a change to one has to be matched in the other. Nearly everything goes through
 * HandleMessage, which takes its subject, such as a buffer, stream or number, as a pointer cast to
 * intptr_t. The scenario tests feed it handmade bytes through ReadScenario, and the Lifetime cases
 * tick a probe as host or client and look at what remains.
 */
#include "world/GameThing.h"

#include "WorldTestSupport.h"
#include "foundation/Debugger.h"

#include <sstream>

namespace {

// A GameThing with every field of its records set to something recognisable.
void FillFields(GameThing& object) {
    object.s.mPosition = Vector3(1.5f, -2.0f, 3.25f);
    object.s.mRsrcType = 3;
    object.s.mCollisionRadius = 16.0f;
    object.s.mCollisionCenter = Vector3(0.0f, 0.5f, 8.0f);
    object.s.mId = 42;
    object.s.mDuration = 2.5f;
    object.s.mPlayerId = 2;
    object.s.mCollisionType = 0x69;
    object.s.mbTargetable = 1;
    // Must come after the position and the centre offset are set: the record also holds their sum,
    // here (1.5, -2.0 + 0.5, 3.25 + 8.0) = (1.5, -1.5, 11.25).
    object.UpdateCollisionCenter();
    object.mName = "Rock";
    object.mParentName = "GameThing";
    object.mRsrcName = "rock";
    object.mScriptIndex = 6;
}

// Sixty bytes: three vectors of 12 and six words of 4. The last word packs the collision type into
// bits 0 to 12; bits 13 and 14 are the active flag, already set in a fresh object, and the
// targetable flag set by FillFields. Bit 15, the available flag, stays clear.
Bytes StateBlock() {
    return Bytes()
        .Vec({1.5f, -2.0f, 3.25f})
        .Vec({1.5f, -1.5f, 11.25f})
        .I32(3)
        .F32(16.0f)
        .Vec({0.0f, 0.5f, 8.0f})
        .I32(42)
        .F32(2.5f)
        .I32(2)
        .U32(0x69 | 1u << 13 | 1u << 14);
}

TEST(GameThingRecords, SavedRecordIsTheBlockThenTheNamesThenTheScriptIndex) {
    GameThing object;
    FillFields(object);
    // The parent name goes before the object's own name.
    const std::string expected =
        StateBlock().Text("GameThing").Text("Rock").Text("rock").I32(6).str();
    EXPECT_EQ(WrittenBy(object, MsgWriteState), expected);
}

TEST(GameThingRecords, NetworkRecordIsTheBlockThenTheResourceName) {
    GameThing object;
    FillFields(object);
    EXPECT_EQ(WrittenBy(object, MsgWriteNetworkState), StateBlock().Text("rock").str());
}

TEST(GameThingRecords, EmptyNamesLeaveThreeNulBytes) {
    GameThing object;
    const std::string record = WrittenBy(object, MsgWriteState);
    // 60 for the block, one NUL for each of the three names and 4 for the script index, which
    // starts out as -1.
    ASSERT_EQ(record.size(), 60u + 3u + 4u);
    EXPECT_EQ(record.substr(60, 3), std::string(3, '\0'));
    EXPECT_EQ(record.substr(63), Bytes().I32(-1).str());
}

TEST(GameThingRecords, RecordsReadBackIntoEqualObjects) {
    for (int write : {MsgWriteState, MsgWriteNetworkState}) {
        GameThing source;
        FillFields(source);
        std::string bytes = WrittenBy(source, write);
        GameThing copy;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        // Relies on each read message having the id right after its write message.
        copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed());
        EXPECT_EQ(buffer.GetRemaining(), 0u);
        // Bytes are compared, not objects, because the network form carries neither the script
        // index nor the two other names.
        EXPECT_EQ(WrittenBy(copy, write), bytes);
    }
}

TEST(GameThingRecords, NullCursorWritesAndReadsNothing) {
    GameThing object;
    FillFields(object);
    Buffer empty(nullptr, 0);
    object.HandleMessage(MsgWriteState, reinterpret_cast<intptr_t>(&empty), 0);
    object.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&empty), 0);
    EXPECT_FALSE(empty.HasFailed());
    EXPECT_EQ(object.mScriptIndex, 6);
    EXPECT_EQ(object.s.mId, 42);
}

TEST(GameThingRecords, FlagsWordKeepsTheSignedCollisionType) {
    GameThing object;
    // Thirteen set bits are -1 as a signed field. Packing has to cut that -1 back to 13 bits, or
    // its sign would spill into the clear bits 13 and 14.
    object.SetFlagsWord(0x1FFFu | 1u << 15);
    EXPECT_EQ(object.s.mCollisionType, -1);
    EXPECT_EQ(object.s.mbActive, 0);
    EXPECT_EQ(object.s.mbAvailable, 1u);
    EXPECT_EQ(object.GetFlagsWord(), 0x1FFFu | 1u << 15);
}

// Adds up to 92 bytes: 24 through the position, 24 more through the resource type, a 32-byte name
// field and three last words.
Bytes ScenarioRecord(int32_t collisionType, int32_t rsrcType) {
    return Bytes()
        .I32(17)
        .I32(1)
        .I32(-1)
        .Vec({100.0f, 200.0f, 0.0f})
        .I32(collisionType)
        .F32(24.0f)
        .Vec({0.0f, 0.0f, 12.0f})
        .I32(rsrcType)
        .Field("tree")
        .F32(0.0f)
        .I32(1)
        .I32(0);
}

int ReadScenario(GameThing& object, const std::string& bytes) {
    std::istringstream file(bytes);
    return object.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0);
}

TEST(GameThingScenario, ReadsTheNinetyTwoByteRecord) {
    GameThing object;
    const Bytes record = ScenarioRecord(0x2000 | 0x0A, 3);
    ASSERT_EQ(record.size(), size_t(GameThing::kScenarioRecordSize));
    ASSERT_EQ(ReadScenario(object, record.str()), 1);
    EXPECT_EQ(object.s.mId, 17);
    EXPECT_EQ(object.s.mPlayerId, 1);
    EXPECT_EQ(object.s.mPosition.y, 200.0f);
    EXPECT_EQ(object.s.mCollisionType, 0x0A); // only the low 13 bits
    // A set one-bit signed field reads as -1, not 1; the unsigned flags below read as 1.
    EXPECT_EQ(object.s.mbActive, -1);
    EXPECT_EQ(object.mRsrcName, "tree");
    EXPECT_EQ(object.s.mbTargetable, 1u);
    EXPECT_EQ(object.s.mbAvailable, 0u);
}

TEST(GameThingScenario, ResourceTypeOutsideRangeFailsAndKeepsTheOldOne) {
    GameThing object;
    object.s.mRsrcType = 2;
    EXPECT_EQ(ReadScenario(object, ScenarioRecord(0, 5).str()), 0);
    EXPECT_EQ(object.s.mRsrcType, 2);
    EXPECT_EQ(ReadScenario(object, ScenarioRecord(0, -1).str()), 0);
}

TEST(GameThingScenario, EveryShortRecordFails) {
    const std::string record = ScenarioRecord(0, 1).str();
    // Cuts the record at 0, 4 and so on up to 88, which includes cuts inside the name field. The
    // object is new each time, so nothing carries over.
    for (size_t length = 0; length < record.size(); length += 4) {
        GameThing object;
        EXPECT_EQ(ReadScenario(object, record.substr(0, length)), 0) << length;
    }
}

TEST(GameThingScenario, NameFieldsAreBoundedByTheirField) {
    // All 32 bytes are used with no NUL among them, so the reader has to end the string itself and
    // not run on into the tail.
    std::istringstream file(std::string(32, 'x') + "tail");
    String name;
    ASSERT_TRUE(ReadNameField(file, 32, name));
    EXPECT_EQ(name, std::string(32, 'x').c_str());
    std::istringstream empty("");
    EXPECT_FALSE(ReadNameField(empty, 32, name));

    // The first field gains the extension. The blank second one succeeds yet leaves the output
    // alone, so true does not mean that a name was stored. The third call finds the stream at its
    // end and fails.
    std::istringstream sound(Bytes().Field("boom").Field("").str());
    String out = "kept";
    ASSERT_TRUE(ReadSoundFileName(sound, out));
    EXPECT_EQ(out, "boom.wav");
    out = "kept";
    ASSERT_TRUE(ReadSoundFileName(sound, out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(ReadSoundFileName(sound, out));

    // A short read still succeeds here: two bytes give "ab". The next read gets nothing, fails and
    // also clears the pointer left by the call before.
    std::istringstream partial("ab");
    std::unique_ptr<char[]> fixed;
    ASSERT_TRUE(ReadFixedName(partial, fixed));
    EXPECT_STREQ(fixed.get(), "ab");
    EXPECT_FALSE(ReadFixedName(partial, fixed));
    EXPECT_EQ(fixed, nullptr);
}

TEST(GameThingCopy, CopiesStateNamesAndItsOwnTriggers) {
    GameThing source;
    FillFields(source);
    source.ResetTriggerIds();
    source.SetTriggerId(4, 12);
    std::unique_ptr<GameThing> copy(source.Clone());
    EXPECT_EQ(WrittenBy(*copy, MsgWriteState), WrittenBy(source, MsgWriteState));
    EXPECT_EQ(copy->GetTriggerId(4), 12);
    // Changing the copy's slot must not reach the source, so the trigger ids have to be
    // duplicated, not shared.
    copy->SetTriggerId(4, 13);
    EXPECT_EQ(source.GetTriggerId(4), 12);
    EXPECT_EQ(copy->ObjectTypeBits, 1u);
    GameThing bare;
    EXPECT_EQ(bare.GetTriggerId(0), -1);
    EXPECT_FALSE(std::unique_ptr<GameThing>(bare.Clone())->HasTriggerIds());
}

TEST(GameThingMessages, IdsOutsideTheRangeAnswerZero) {
    GameThing object;
    int32_t id = 5;
    // Zero is also what a handled MsgSetId returns, so the answer alone proves nothing; mId
    // staying 0 shows that these two ids did no work.
    EXPECT_EQ(object.HandleMessage(0, reinterpret_cast<intptr_t>(&id), 0), 0);
    EXPECT_EQ(object.HandleMessage(136, reinterpret_cast<intptr_t>(&id), 0), 0);
    EXPECT_EQ(object.s.mId, 0);
    EXPECT_EQ(object.HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0), 0);
    EXPECT_EQ(object.s.mId, 5);
}

TEST(GameThingDump, FreshObjectWritesItsFieldsInOrder) {
    GameThing object;
    object.mName = "Rock";
    WorldLogCapture log;
    object.HandleMessage(MsgDump, reinterpret_cast<intptr_t>(&gDebugger), 0);
    ASSERT_EQ(log.GetRecords().size(), 1u);
    EXPECT_EQ(log.GetRecords()[0], "s.mPosition : <0, 0, 0>\n"
                                   "(int)s.mRsrcType : 0\n"
                                   "s.mCollisionRadius : 0\n"
                                   "s.mCollisionCenter : <0, 0, 0>\n"
                                   "s.mCollisionType : 0\n"
                                   "s.mId : 0\n"
                                   "s.mbActive : -1\n"
                                   "s.mPlayerId : 0\n"
                                   "mName : Rock\n"
                                   "mParentName : \n"
                                   "mRsrcName : \n"
                                   "s.mDuration : 0\n");
}

// Lifetime on the host and on a client.
struct LifetimeCase {
    bool server;
    int32_t id;
    float duration;
    std::vector<float> ticks;
    // Can be negative, as the countdown is not clamped: 0.05 - 0.03 - 0.03 = -0.01.
    float remaining;
    bool removed;
};

class Lifetime : public WorldFixture, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(Lifetime, CountsDownAndRemovesOnlyWhereAllowed) {
    const LifetimeCase& c = GetParam();
    mServer.mServer = c.server;
    ProbeThing* probe = AddProbe(c.id);
    probe->s.mDuration = c.duration;
    for (float dt : c.ticks)
        probe->HandleMessage(c.server ? MsgTick : MsgClientTick, reinterpret_cast<intptr_t>(&dt),
                             0);
    EXPECT_NEAR(probe->s.mDuration, c.remaining, 1e-6f);
    // Removal shows as a cleared active flag; the probe itself can still be read here.
    EXPECT_EQ(probe->s.mbActive == 0, c.removed);
}

// A duration of zero means no limit: a tick of 10 changes nothing. Expiry comes slightly above
// zero: 0.05 - 0.04995 leaves 0.00005 and removes the object, while 0.02 left does not. A client
// counts down alike but removes the object with id -4 and keeps the one with id 3, even at -0.01.
INSTANTIATE_TEST_SUITE_P(
    Table, Lifetime,
    ::testing::Values(LifetimeCase{true, 3, 0.0f, {10.0f}, 0.0f, false},
                      LifetimeCase{true, 3, 0.05f, {0.03f}, 0.02f, false},
                      LifetimeCase{true, 3, 0.05f, {0.03f, 0.03f}, -0.01f, true},
                      LifetimeCase{true, 3, 0.05f, {0.04995f}, 0.00005f, true},
                      LifetimeCase{false, 3, 0.05f, {0.03f, 0.03f}, -0.01f, false},
                      LifetimeCase{false, -4, 0.05f, {0.03f, 0.03f}, -0.01f, true}));

} // namespace
