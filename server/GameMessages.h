#pragma once
// The game messages that the host and the clients exchange, on one bounded codec. Byte 0 is the
// id; fields follow back to back, little-endian and unaligned; texts carry their NUL and no
// length. Every message is one struct whose Visit lists its fields once, so that building,
// sizing and reading can never disagree.
//
// Building refuses a message over kMaxSize bytes (logged; nothing is sent). Reading never
// passes the received length: a short message, a text without its NUL, a count beyond its
// limit, a player number outside 0..7 or a float that is not finite drops the whole message
// with one log line, so a handler only ever sees whole, sane fields.

#include "common/math/Vector3.h"
#include "server/PlayerRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Buffer;
struct Order;

namespace gamemsg {

constexpr std::size_t kMaxSize = 4096;
constexpr std::size_t kMaxOrderIds = 255;
constexpr std::size_t kMaxOrderPoints = 64;
constexpr std::size_t kMaxNameLength = 31;
constexpr uint16_t kVersionMajor = 0;
constexpr uint16_t kVersionMinor = 5;

enum Id : uint8_t {
    kObjectCreated = 1,
    kLoaded = 3,
    kGameStart = 4,
    kPlayerNumber = 6,
    kPlayerList = 7,
    kStats = 9,
    kEndGame = 10,
    kChatSound = 13,
    kPlayerDropped = 14,
    kChat = 16,
    kSpawned = 17,
    kJoin = 18,
    kSettings = 20,
    kRefused = 21,
    kRemoved = 22,
    kVersion = 23,
    kCatchUpDone = 24,
    kReady = 25,
    kRename = 26,
    kNameChanged = 27,
    kAcknowledge = 28,
    kWrapped = 33,
    kQueueOrder = 35,
    kSetOrder = 36,
    kCancelOrder = 37,
    kUseRune = 38,
    kSpawnRequest = 39,
    kUpgradeHive = 40,
    kObjectEvent = 41,
    kFountain = 68,
    kHostObjectMessage = 72,
    kObjectMessage = 77,
    kActorUpdate = 80,
    kGameOver = 81,
    kEliminated = 82,
    kAnima = 85,
    kRuneEffect = 90,
    kTimeScale = 92,
    kPause = 95,
    kRuneSlots = 96,
    kOwnerChange = 101,
    kAlliance = 102,
    kTaskChange = 104,
    kProduction = 105,
    kTraitor = 108,
    kHitPoints = 109,
    kTerrified = 110,
};

// Who reads an id: set-up 0..31, requests 32..63, world 64..127; the rest is dropped.
enum class Range { SetUp, Request, World, None };
Range RangeOf(uint8_t id);

// Whether an object message's two arguments are plain numbers, so that 77 may carry it; the
// others pass pointers (elapsed time, ids, buffers, files, logs), which mean nothing elsewhere.
bool CarriesPlainNumbers(uint32_t objectMessage);

// The id byte of a received message; false for an empty one.
bool PeekId(const Buffer& message, uint8_t& id);

// A message carrying only its id: 3, 10, 23 to the host, 24, 25, 28.
struct Empty {
    uint8_t id = 0;
    template <class V, class M>
    static bool Visit(V&, M&) {
        return true;
    }
};

// 1: the header; the object's state follows and is read by the object itself.
struct ObjectCreated {
    static constexpr uint8_t kId = kObjectCreated;
    uint32_t object = 0;
    std::string className;
    uint32_t owner = 0;
    std::vector<uint8_t> state;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.Text(m.className) && v.Player(m.owner) && v.Rest(m.state);
    }
};

struct GameStart {
    static constexpr uint8_t kId = kGameStart;
    float rateBase = 0.0f;
    float timeOfDay = 0.0f;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.F32(m.rateBase) && v.F32(m.timeOfDay);
    }
};

// 6, 13, 14, 81 and 82: one u32 player.
struct PlayerOnly {
    uint8_t id = 0;
    uint32_t player = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Player(m.player);
    }
};

struct PlayerList {
    static constexpr uint8_t kId = kPlayerList;
    struct Entry {
        uint32_t number = 0;
        uint8_t open = 0;
        std::string name;
        template <class V, class M>
        static bool Visit(V& v, M& m) {
            return v.Player(m.number) && v.U8(m.open) && v.Name(m.name);
        }
    };
    std::vector<Entry> entries;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        uint8_t count = uint8_t(m.entries.size());
        return v.U8(count) && v.Resize(m.entries, count, std::size_t(kPlayerCount)) &&
               v.Each(m.entries);
    }
};

struct Stats {
    static constexpr uint8_t kId = kStats;
    uint16_t player = 0;
    PlayerStats stats;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Player(m.player) && v.Raw(m.stats);
    }
};

// 16 chat and, with a name, 26 rename and 27 name changed.
struct Chat {
    static constexpr uint8_t kId = kChat;
    uint16_t sender = 0;
    std::string text;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Player(m.sender) && v.Text(m.text);
    }
};

struct PlayerName {
    uint8_t id = kRename;
    uint16_t player = 0;
    std::string name;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Player(m.player) && v.Name(m.name);
    }
};

struct Spawned {
    static constexpr uint8_t kId = kSpawned;
    uint32_t object = 0;
    std::string className;
    uint32_t owner = 0;
    Vector3 position = Vector3::Zero();
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.Text(m.className) && v.Player(m.owner) &&
               v.Position(m.position);
    }
};

struct Join {
    static constexpr uint8_t kId = kJoin;
    std::string name;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Name(m.name);
    }
};

struct Settings {
    static constexpr uint8_t kId = kSettings;
    std::string scenario;
    uint8_t armies = 0;
    uint8_t timeLimit = 0;
    uint8_t anima = 0;
    uint8_t victory = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Text(m.scenario) && v.U8(m.armies) && v.U8(m.timeLimit) && v.U8(m.anima) &&
               v.U8(m.victory);
    }
};

struct Refused {
    static constexpr uint8_t kId = kRefused;
    static constexpr uint16_t kGameStarted = 0;
    static constexpr uint16_t kFull = 1;
    uint16_t reason = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U16(m.reason);
    }
};

struct Removed {
    static constexpr uint8_t kId = kRemoved;
    uint32_t object = 0;
    uint8_t purge = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.U8(m.purge);
    }
};

struct Version {
    static constexpr uint8_t kId = kVersion;
    uint16_t major = kVersionMajor;
    uint16_t minor = kVersionMinor;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U16(m.major) && v.U16(m.minor);
    }
};

// 33: another whole game message, its own id first.
struct Wrapped {
    static constexpr uint8_t kId = kWrapped;
    std::vector<uint8_t> inner;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Rest(m.inner);
    }
};

// 35, 36, 37: an order for at most 255 units with at most 64 route points.
struct OrderRequest {
    uint8_t id = kSetOrder;
    uint32_t kind = 0;
    Vector3 point = Vector3::Zero();
    uint32_t target = 0;
    uint8_t flag = 0;
    std::vector<Vector3> points;
    std::vector<uint32_t> ids;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        uint8_t count = uint8_t(m.ids.size());
        uint16_t pointCount = uint16_t(m.points.size());
        return v.U8(count) && v.U32(m.kind) && v.Position(m.point) && v.U32(m.target) &&
               v.U8(m.flag) && v.U16(pointCount) &&
               v.Resize(m.points, pointCount, kMaxOrderPoints) && v.Each(m.points) &&
               v.Resize(m.ids, count, kMaxOrderIds) && v.Each(m.ids);
    }
    std::unique_ptr<Order> ToOrder() const;
};

// The order messages for any number of units: one per 255 ids; none when the order would not
// fit (more than 64 points), logged.
std::vector<std::unique_ptr<Buffer>> BuildOrderMessages(uint8_t id, const Order& order,
                                                        const uint32_t* ids, int32_t count);

// The 28-byte record of a rune use: 38 to the host, 90 to the clients.
struct RuneAction {
    uint32_t kind = 0;
    Vector3 position = Vector3::Zero();
    uint32_t target = 0;
    uint32_t rune = 0;
    uint32_t player = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.kind) && v.Position(m.position) && v.U32(m.target) && v.U32(m.rune) &&
               v.Player(m.player);
    }
};

struct Rune {
    uint8_t id = kUseRune;
    RuneAction action;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return RuneAction::Visit(v, m.action);
    }
};

struct SpawnRequest {
    static constexpr uint8_t kId = kSpawnRequest;
    uint32_t army = 0;
    std::string className;
    Vector3 position = Vector3::Zero();
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.army) && v.Text(m.className) && v.Position(m.position);
    }
};

// 40 and the other messages naming one object: the hive to upgrade.
struct ObjectOnly {
    uint8_t id = kUpgradeHive;
    uint32_t object = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object);
    }
};

struct ObjectEvent {
    static constexpr uint8_t kId = kObjectEvent;
    uint32_t object = 0;
    uint8_t value = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.U8(m.value);
    }
};

struct Fountain {
    static constexpr uint8_t kId = kFountain;
    uint32_t object = 0;
    uint8_t state = 0;
    float first = 0.0f;
    Vector3 position = Vector3::Zero();
    float second = 0.0f;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.U8(m.state) && v.F32(m.first) && v.Position(m.position) &&
               v.F32(m.second);
    }
};

// 72 and 77: an object message with plain-number arguments.
struct ObjectCall {
    uint8_t id = kObjectMessage;
    uint32_t object = 0;
    uint32_t message = 0;
    uint32_t arg1 = 0;
    uint32_t arg2 = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.U32(m.message) && v.U32(m.arg1) && v.U32(m.arg2);
    }
};

struct ActorUpdate {
    static constexpr uint8_t kId = kActorUpdate;
    uint32_t object = 0;
    Vector3 position = Vector3::Zero();
    Vector3 velocity = Vector3::Zero();
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.Position(m.position) && v.Position(m.velocity);
    }
};

struct Anima {
    static constexpr uint8_t kId = kAnima;
    float amounts[3] = {0.0f, 0.0f, 0.0f};
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.F32(m.amounts[0]) && v.F32(m.amounts[1]) && v.F32(m.amounts[2]);
    }
};

struct TimeScale {
    static constexpr uint8_t kId = kTimeScale;
    float scale = 1.0f;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.F32(m.scale);
    }
};

struct Pause {
    static constexpr uint8_t kId = kPause;
    uint8_t paused = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U8(m.paused);
    }
};

// 96: a hive's three rune slots, or the one rune a creature carries (the shorter form).
struct RuneSlots {
    static constexpr uint8_t kId = kRuneSlots;
    uint32_t object = 0;
    std::vector<uint32_t> runes; // 3 for a hive, 1 for a creature
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.Tail(m.runes) && (m.runes.size() == 1 || m.runes.size() == 3) &&
               v.Each(m.runes);
    }
};

struct OwnerChange {
    static constexpr uint8_t kId = kOwnerChange;
    uint32_t object = 0;
    uint32_t owner = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.Player(m.owner);
    }
};

struct Alliance {
    static constexpr uint8_t kId = kAlliance;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t flags = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.Player(m.a) && v.Player(m.b) && v.U32(m.flags);
    }
};

struct TaskChange {
    static constexpr uint8_t kId = kTaskChange;
    enum Sub : uint8_t { kFront = 0, kBack = 1, kRemoved = 2, kCleared = 3 };
    uint32_t unit = 0;
    uint8_t sub = kCleared;
    std::vector<uint8_t> record; // sub-codes 0 and 1
    uint32_t serial = 0;         // sub-code 2
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        if (!v.U32(m.unit) || !v.U8(m.sub) || m.sub > kCleared)
            return false;
        if (m.sub <= kBack)
            return v.Rest(m.record);
        return m.sub == kCleared || v.U32(m.serial);
    }
};

struct Production {
    static constexpr uint8_t kId = kProduction;
    uint32_t building = 0;
    int16_t templateIndex = -1; // below 0: none
    float paid[3] = {0.0f, 0.0f, 0.0f};
    float costFactor = 1.0f;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.building) && v.I16(m.templateIndex) && v.F32(m.paid[0]) &&
               v.F32(m.paid[1]) && v.F32(m.paid[2]) && v.F32(m.costFactor);
    }
};

// 108 traitor and 110 terrified: a state byte, then the creature.
struct CreatureState {
    uint8_t id = kTraitor;
    uint8_t state = 0;
    uint32_t creature = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U8(m.state) && v.U32(m.creature);
    }
};

struct HitPoints {
    static constexpr uint8_t kId = kHitPoints;
    uint32_t object = 0;
    int32_t hitPoints = 0;
    template <class V, class M>
    static bool Visit(V& v, M& m) {
        return v.U32(m.object) && v.I32(m.hitPoints);
    }
};

// Building and reading, for every struct above.
template <class M>
uint8_t IdOf(const M& message) {
    if constexpr (requires { M::kId; })
        return M::kId;
    else
        return message.id;
}

class Sizer;
class Writer;
class Reader;

// The message in a buffer of exactly its size; null (logged) when it would pass kMaxSize.
template <class M>
std::unique_ptr<Buffer> Build(const M& message);
// Reads the whole message from the start of the buffer. For structs that carry their id the
// id is taken from the buffer; otherwise it must be the struct's. False (logged) when it does
// not read whole.
template <class M>
bool Read(Buffer& buffer, M& message);

} // namespace gamemsg

#include "server/GameMessageCodec.h"
