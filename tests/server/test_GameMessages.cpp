/*
 * Checks the byte codec of the game messages in both directions. A table of type-erased cases lets
 * one loop build a message, read its bytes back, build it again and compare, then feed in cut-off
 * prefixes. Further tests pin the byte layout, hand malformed bytes to the readers, which must
 * refuse them with a log line, and try the size, range and name-length limits of the builders. The
 * last part tests FillText, which puts values into text patterns.
 */
#include "foundation/Buffer.h"
#include "server/GameMessages.h"
#include "server/Order.h"
#include "tests/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies only the bytes up to the write position, so the result is the message as it would be
// sent, and it stays valid after the buffer is gone.
Bytes BytesOf(const Buffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetOffset());
}

// Hides the message type behind two functions, so that messages of different types fit in one
// vector and one loop.
struct CodecCase {
    std::string name;
    std::function<std::unique_ptr<Buffer>()> build;
    // Reads the bytes back and builds them again; null when the read refused them.
    std::function<std::unique_ptr<Buffer>(Bytes&)> rebuild;
    bool fixedEnd; // every shorter prefix must be refused
};

template <class M>
CodecCase Case(std::string name, M message, bool fixedEnd = true) {
    // The message is captured by value, so the case can still build it after the argument is gone.
    return {std::move(name), [message] { return gamemsg::Build(message); },
            [](Bytes& bytes) -> std::unique_ptr<Buffer> {
                Buffer received(bytes.data(), bytes.size());
                // Starts from a default-constructed message: a field the reader skipped would keep
                // its default and show up as a byte difference in the second build, provided the
                // case uses another value.
                M read;
                if (!gamemsg::Read(received, read))
                    return nullptr;
                return gamemsg::Build(read);
            },
            fixedEnd};
}

std::vector<CodecCase> EveryMessage() {
    using namespace gamemsg;
    PlayerList list;
    // The entries differ in their open flag, and one name is empty, which must survive as an empty
    // text.
    list.entries = {{1, 0, "Host"}, {2, 1, "Open seat"}, {3, 0, ""}};
    Stats stats;
    stats.player = 3;
    stats.stats.mCreatureKills = 12;
    // A negative count at a high index shows that both the sign and the far entries survive the
    // trip.
    stats.stats.mClassCounts[255] = -4;
    OrderRequest order;
    order.id = kQueueOrder;
    order.kind = 10;
    order.point = {1, 2, 3};
    order.target = 77;
    order.flag = 1;
    // Two points and three ids: with different lengths, a mix-up of the two counts cannot go
    // unnoticed.
    order.points = {{4, 5, 6}, {7, 8, 9}};
    order.ids = {11, 12, 13};
    // TaskChange gets three cases because the fields that matter depend on sub: a record for
    // kFront, a serial for kRemoved, and neither for the default.
    TaskChange front;
    front.unit = 9;
    front.sub = TaskChange::kFront;
    front.record = {1, 2, 3, 4};
    TaskChange removed;
    removed.unit = 9;
    removed.sub = TaskChange::kRemoved;
    removed.serial = 44;
    TaskChange cleared;
    cleared.unit = 9;
    // Cases marked false end in data that runs to the end of the message, so a shorter prefix can
    // be a valid message with less data. Message 96 shows it: three slots cut down to one read as
    // a carried rune. Message 1 without state bytes has a fixed end again, so its prefixes must
    // fail.
    return {
        Case("1 object created", ObjectCreated{5, "Grunt", 2, {9, 8, 7}}, false),
        Case("1 without state", ObjectCreated{5, "Grunt", 0, {}}),
        Case("3 loaded", Empty{kLoaded}),
        Case("4 game start", GameStart{1.3f, 0.25f}),
        Case("6 player number", PlayerOnly{kPlayerNumber, 3}),
        Case("7 player list", list),
        Case("9 stats", stats),
        Case("10 end", Empty{kEndGame}),
        Case("13 chat sound", PlayerOnly{kChatSound, 2}),
        Case("14 dropped", PlayerOnly{kPlayerDropped, 4}),
        Case("16 chat", Chat{2, "hello there"}),
        Case("17 spawned", Spawned{40, "HiveBld1", 3, {10, 20, 30}}),
        Case("18 join", Join{"Vessa"}),
        Case("20 settings", Settings{"Vorlanx.kav", 3, 30, 2, 0}),
        Case("21 refused", Refused{Refused::kFull}),
        Case("22 removed", Removed{41, 1}),
        Case("23 version", Version{}),
        Case("24 catch-up done", Empty{kCatchUpDone}),
        Case("26 rename", PlayerName{kRename, 2, "Newname"}),
        Case("27 name changed", PlayerName{kNameChanged, 2, "Newname"}),
        Case("33 wrapped", Wrapped{{16, 2, 0, 'h', 'i', 0}}, false),
        Case("35 order", order),
        Case("38 use rune", Rune{kUseRune, {4, {1, 2, 3}, 7, 8, 2}}),
        Case("39 spawn request", SpawnRequest{2, "Grunt", {5, 6, 7}}),
        Case("40 upgrade hive", ObjectOnly{kUpgradeHive, 12}),
        Case("41 object event", ObjectEvent{12, 1}),
        Case("68 fountain", Fountain{3, 2, 0.5f, {1, 2, 3}, 0.75f}),
        Case("77 object message", ObjectCall{kObjectMessage, 3, 72, 5, 6}),
        Case("80 actor update", ActorUpdate{3, {1, 2, 3}, {-1, 0, 1}}),
        Case("81 game over", PlayerOnly{kGameOver, 0}),
        Case("82 eliminated", PlayerOnly{kEliminated, 2}),
        Case("85 anima", Anima{{1, 2, 3}}),
        Case("90 rune effect", Rune{kRuneEffect, {4, {1, 2, 3}, 7, 8, 2}}),
        Case("92 time scale", TimeScale{0.5f}),
        Case("95 pause", Pause{1}),
        Case("96 hive runes", RuneSlots{3, {7, 8, 9}}, false),
        Case("96 carried rune", RuneSlots{3, {7}}),
        Case("101 owner", OwnerChange{3, 4}),
        Case("102 alliance", Alliance{1, 2, 14}),
        Case("104 task front", front, false),
        Case("104 task removed", removed),
        Case("104 tasks cleared", cleared),
        Case("105 production", Production{6, 2, {1, 2, 3}, 1.5f}),
        Case("108 traitor", CreatureState{kTraitor, 1, 5}),
        Case("109 hit points", HitPoints{5, -3}),
        Case("110 terrified", CreatureState{kTerrified, 0, 5}),
    };
}

TEST(GameMessages, EveryMessageRoundTripsAndRefusesEveryShortPrefix) {
    for (const CodecCase& codec : EveryMessage()) {
        SCOPED_TRACE(codec.name);
        std::unique_ptr<Buffer> built = codec.build();
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->GetOffset(), built->GetCapacity()); // built to its exact size
        Bytes bytes = BytesOf(*built);
        std::unique_ptr<Buffer> again = codec.rebuild(bytes);
        ASSERT_NE(again, nullptr);
        // Comparing bytes instead of fields means the message types need no equality operator.
        EXPECT_EQ(BytesOf(*again), bytes);
        if (!codec.fixedEnd)
            continue;
        // Starts at 0, so the empty message is tried too, and stops before the full length, which
        // must be accepted. The join of "Vessa" has 1 + 5 + 1 = 7 bytes, so lengths 0 to 6 are
        // refused.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            Bytes prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
            EXPECT_EQ(codec.rebuild(prefix), nullptr) << "prefix of " << length;
        }
    }
}

// Spells the bytes out, because a round trip would also pass if builder and reader shared the same
// wrong layout.
TEST(GameMessages, LayoutsAreLittleEndianWithTextsEndedByNul) {
    auto chat = gamemsg::Build(gamemsg::Chat{3, "hi"});
    // Id 16, then sender 3 in two bytes with the low one first, then the text and its NUL.
    EXPECT_EQ(BytesOf(*chat), (Bytes{16, 3, 0, 'h', 'i', 0}));
    auto spawned = gamemsg::Build(gamemsg::Spawned{0x01020304, "A", 2, {1.0f, 0, 0}});
    // Id 17, then 0x01020304 as 4, 3, 2, 1, the name with its NUL, the 2 in four bytes and three
    // floats. 1.0f is 0x3F800000, so it goes out as 0, 0, 0x80, 0x3F.
    EXPECT_EQ(BytesOf(*spawned), (Bytes{17, 4,    3,    2, 1, 'A', 0, 2, 0, 0, 0, 0,
                                        0,  0x80, 0x3F, 0, 0, 0,   0, 0, 0, 0, 0}));
}

struct HostileCase {
    const char* name;
    Bytes bytes;
    std::function<bool(Buffer&)> read;
};

template <class M>
std::function<bool(Buffer&)> Reads() {
    // Drops the message type from the signature, so each row of the table can pick its own reader.
    return [](Buffer& buffer) {
        M message;
        return gamemsg::Read(buffer, message);
    };
}

TEST(GameMessages, HostileMessagesAreDroppedWithALogLine) {
    // 0x7FC00000, a quiet NaN, with its low byte first as the messages carry it.
    const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    // The last row starts with id 17 where Join expects 18: the readers check the id byte as well
    // as the fields behind it.
    const std::vector<HostileCase> cases = {
        {"empty", {}, Reads<gamemsg::Join>()},
        {"text without its NUL", {18, 'a', 'b', 'c'}, Reads<gamemsg::Join>()},
        {"player number 8", {6, 8, 0, 0, 0}, Reads<gamemsg::PlayerOnly>()},
        {"owner outside 0..7",
         {101, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         Reads<gamemsg::OwnerChange>()},
        {"chat sender 300", {16, 0x2C, 0x01, 'x', 0}, Reads<gamemsg::Chat>()},
        {"NaN time scale", {92, nan[0], nan[1], nan[2], nan[3]}, Reads<gamemsg::TimeScale>()},
        {"player list of 9", {7, 9}, Reads<gamemsg::PlayerList>()},
        {"65 route points",
         {35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65, 0},
         Reads<gamemsg::OrderRequest>()},
        {"more ids than bytes",
         {36, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         Reads<gamemsg::OrderRequest>()},
        {"task sub-code 9", {104, 1, 0, 0, 0, 9}, Reads<gamemsg::TaskChange>()},
        {"rune slots of two",
         {96, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         Reads<gamemsg::RuneSlots>()},
        {"id of another message", {17, 0, 0, 0, 0, 0}, Reads<gamemsg::Join>()},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Lives inside the loop so that each case has to produce its own log line and cannot pass
        // on one left by the case before.
        WorldLogCapture log;
        // The table is const, so the buffer gets a writable copy.
        Bytes bytes = hostile.bytes;
        Buffer received(bytes.data(), bytes.size());
        EXPECT_FALSE(hostile.read(received));
        EXPECT_TRUE(log.Contains("Game message")) << "no log line";
    }
}

TEST(GameMessages, BuildersRefuseWhatWouldNotFitOrNotRead) {
    WorldLogCapture log;
    // 5000 state bytes exceed the limit of 4096. The builder then returns null instead of a
    // shortened message, so a caller has to check the result before using it.
    gamemsg::ObjectCreated big{1, "Grunt", 1, Bytes(5000, 0)};
    EXPECT_EQ(gamemsg::Build(big), nullptr);
    EXPECT_TRUE(log.Contains("over 4096; not sent"));
    // The builder applies the same range of 0 to 7 as the reader, so a number the other side would
    // drop is not sent at all.
    EXPECT_EQ(gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kPlayerNumber, 8}), nullptr);
    gamemsg::OrderRequest tooMany;
    tooMany.ids.assign(256, 1); // the count byte would wrap to 0
    EXPECT_EQ(gamemsg::Build(tooMany), nullptr);
    // Just inside the limit: 16 bytes are left for what precedes the state, 6 of them for "Grunt"
    // and its NUL.
    EXPECT_NE(gamemsg::Build(gamemsg::ObjectCreated{1, "Grunt", 1, Bytes(4096 - 16, 0)}), nullptr);
}

TEST(GameMessages, NamesAreCutTo31BytesBothWays) {
    const std::string longName(40, 'n');
    auto join = gamemsg::Build(gamemsg::Join{longName});
    EXPECT_EQ(join->GetOffset(), 1u + 31 + 1);
    // Written by hand with all 40 letters, since the builder would already have cut the name and
    // left the reader nothing to shorten.
    Bytes raw = {18};
    raw.insert(raw.end(), longName.begin(), longName.end());
    raw.push_back(0);
    Buffer received(raw.data(), raw.size());
    gamemsg::Join read;
    ASSERT_TRUE(gamemsg::Read(received, read));
    EXPECT_EQ(read.name, std::string(31, 'n'));
}

TEST(GameMessages, LargeOrdersGoAsSeveralMessagesOf255Ids) {
    Order order;
    order.mKind = 3;
    std::vector<uint32_t> ids(600);
    // Numbering the ids 1 to 600 makes a lost, repeated or swapped id visible at the seams between
    // messages.
    for (uint32_t index = 0; index < ids.size(); ++index)
        ids[index] = index + 1;
    auto messages = gamemsg::BuildOrderMessages(gamemsg::kSetOrder, order, ids.data(), 600);
    // The count of ids travels in one byte, so 600 ids are split into 255 + 255 + 90.
    ASSERT_EQ(messages.size(), 3u);
    std::vector<uint32_t> received;
    for (auto& message : messages) {
        gamemsg::OrderRequest read;
        ASSERT_TRUE(gamemsg::Read(*message, read));
        EXPECT_EQ(read.id, gamemsg::kSetOrder);
        EXPECT_EQ(read.kind, 3u);
        received.insert(received.end(), read.ids.begin(), read.ids.end());
    }
    EXPECT_EQ(received, ids);

    WorldLogCapture log;
    // Route points are not split over messages as ids are: one more than 64 refuses the whole
    // order and returns an empty list.
    order.mPoints.assign(65, Vector3::Zero());
    EXPECT_TRUE(gamemsg::BuildOrderMessages(gamemsg::kSetOrder, order, ids.data(), 3).empty());
    EXPECT_TRUE(log.Contains("over 64"));
}

} // namespace

#include "server/NetTexts.h"

namespace {

// Placeholders are filled from left to right, and %d takes its value as text too. A pattern
// without placeholders gets the values appended with spaces between them, and the lone percent
// sign at the end of "100%" counts as plain text.
TEST(NetTexts, FillTextTakesTheValuesInOrderOrAppendsThem) {
    struct Row {
        const char* pattern;
        // An initializer_list does not own its strings. They live as long as the rows array does,
        // so a Row copied out of it must not outlive the array.
        std::initializer_list<std::string> values;
        const char* filled;
    };
    const Row rows[] = {
        {"%s (player %d) has left the game.",
         {"Vessa", "3"},
         "Vessa (player 3) has left the game."},
        {"version %d.%d", {"0", "4"}, "version 0.4"},
        {"PlayerDropped", {"Vessa", "3"}, "PlayerDropped Vessa 3"},
        {"100%", {"a"}, "100% a"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FillText(row.pattern, row.values), row.filled) << row.pattern;
}

} // namespace
