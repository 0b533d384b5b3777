/*
 * Runs the host's side of the game around eight player records indexed by player number. Start
 * fills the records from the objects in the world, and Update then drives each tick in a fixed
 * order. Anima lives in the stores of buildings and viewpoints, while the record holds running
 * totals, so gains and spending change both. Changes reach clients as delayed amounts from
 * SendAnimaUpdates or as broadcasts through the environment, which also supplies the clock, the
 * pause state and the connections.
 */
#include "server/RealServer.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "server/GameMessages.h"
#include "server/PlayerRecordFile.h"
#include "server/ServerEnvironment.h"
#include "server/ServerMessages.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// Buildings below this progress neither take in anima nor pay for anything.
constexpr float kCompleteProgress = 0.999f;
// Paying from several stores can leave tiny float remainders; a rest below this for each kind
// counts as paid.
constexpr float kSpendTolerance = 0.001f;
constexpr uint32_t kAnimaUpdateDelayMs = 1000;
constexpr uint8_t kAnimaUpdateMessage = 85;

bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

// The three amounts into the outputs that are given.
void CopyPerKind(const float (&values)[kAnimaKinds], float* a, float* b, float* c) {
    float* out[kAnimaKinds] = {a, b, c};
    for (int kind = 0; kind < kAnimaKinds; ++kind)
        if (out[kind])
            *out[kind] = values[kind];
}

} // namespace

RealServer::RealServer(ObjectDatabase* objects, ServerEnvironment* environment)
    : GServer(objects), mEnvironment(environment) {
    // An environment passed in is not owned and must outlive the server. Without one the server
    // owns a default, so the other methods use mEnvironment without a null test.
    if (!mEnvironment) {
        mDefaultEnvironment = std::make_unique<ServerEnvironment>();
        mEnvironment = mDefaultEnvironment.get();
    }
    for (int32_t number = 0; number < kPlayerCount; ++number)
        ResetRecord(number);
}

RealServer::~RealServer() = default;

void RealServer::ResetRecord(int32_t number) {
    if (!IsPlayerNumber(number))
        return;
    PlayerRecord& record = mRecords[number];
    // The list is moved out before the record is overwritten, since the assignment would empty it.
    // The listed rate goes with it because it is the sum over those same objects. The number is
    // set again as the fresh record holds 0.
    OwnerList objects = std::move(record.mObjects); // a reset keeps the list
    const int32_t listedRate = record.mListedRate;
    record = PlayerRecord{};
    record.mObjects = std::move(objects);
    record.mListedRate = listedRate;
    record.mNumber = number;
}

void RealServer::ActivateRecord(PlayerRecord& record) {
    record.mReservedWord = 0;
    record.mInUse = 1;
    record.mPresent = 1;
}

bool RealServer::AddPlayer(int32_t number, int32_t connectionId, const char* name) {
    if (!IsPlayerNumber(number))
        return false;
    PlayerRecord& record = mRecords[number];
    // Copies at most 31 characters; the line after ends the text, which strncpy does not do for a
    // longer name.
    std::strncpy(record.mName, name ? name : "", sizeof(record.mName) - 1);
    record.mName[sizeof(record.mName) - 1] = '\0';
    // A nonzero connection id marks the slot as taken, so a second player is refused here. The id
    // -1 stands for this machine and also makes the slot the local player's.
    if (record.mConnectionId != 0)
        return false;
    record.mOpenSlot = 0;
    record.mReservedWord = 0;
    record.mConnectionId = connectionId;
    if (connectionId == -1)
        mLocalPlayer = number;
    return true;
}

PlayerRecord* RealServer::GetRecord(int32_t player) {
    return IsPlayerNumber(player) ? &mRecords[player] : nullptr;
}

const PlayerRecord* RealServer::GetRecord(int32_t player) const {
    return IsPlayerNumber(player) ? &mRecords[player] : nullptr;
}

// The detector is rebuilt after the players are set up, because the setup may spawn viewpoints.
bool RealServer::Start() {
    SetUpPlayers(mEnvironment->GetNumberOfArmies());
    mObjects->GetCollisionDetector().Rebuild();
    return true;
}

void RealServer::SetUpPlayers(int32_t numberOfArmies) {
    // Slot 0 is left out and the count is capped: 9 armies activate slots 1 to 7, and 0 armies
    // activate none. The walk below also activates the owner of any object it finds.
    for (int32_t number = 1; number <= std::min(numberOfArmies, kPlayerCount - 1); ++number)
        ActivateRecord(mRecords[number]);

    for (GameThing* object : mObjects->GetAllObjects()) {
        PlayerRecord* record = GetRecord(object->s.mPlayerId);
        if (!record)
            continue;
        ActivateRecord(*record);
        // A viewpoint is remembered by id only and does not enter the owner list. If a player has
        // several, the last one found counts.
        if (HasBits(*object, type_bits::kSpectre)) {
            record->mViewpointId = object->s.mId;
            continue;
        }
        const bool creature = HasBits(*object, type_bits::kCreature);
        const bool building = HasBits(*object, type_bits::kBuilding);
        // Scenery is listed for player 5 alone; other players' scenery is passed over.
        const bool army = record->mNumber == 5 && HasBits(*object, type_bits::kScenery);
        if (!creature && !building && !army)
            continue;
        AddToOwnerList(*record, object);
        if (creature)
            ++record->mStats.mCreaturesGained;
        else if (building) {
            ++record->mStats.mStructuresGained;
            if (HasBits(*object, type_bits::kHiveBld)) {
                record->mHiveId = object->s.mId;
                record->mHadHive = 1;
            }
        }
    }

    // Spawning waits until the whole world has been walked. By then a viewpoint that came with the
    // map is known, and its player gets no second one. Player 5 gets none at all.
    for (int32_t number = 1; number < kPlayerCount; ++number) {
        PlayerRecord& record = mRecords[number];
        if (!record.mInUse)
            continue;
        if (!mEnvironment->IsNoViewpoint() && record.mViewpointId == 0 && number != 5) {
            GameThing* viewpoint = SpawnForArmy(number, String("Spectre"), nullptr, true);
            if (viewpoint) {
                record.mViewpointId = viewpoint->s.mId;
                if (auto* view = dynamic_cast<ServerViewpoint*>(viewpoint)) {
                    float bounds[4];
                    mEnvironment->GetStartView(bounds);
                    view->SetStartView(bounds);
                }
                PlaceViewpoint(viewpoint, number);
            }
        }
        // Comes after the viewpoint is spawned, since the viewpoint's own store counts towards the
        // totals.
        RecalculatePlayerAnima(number);
        RecountRateLevel(record);
    }
}

// Advances the world by one tick. While the game is paused nothing here runs, so anima updates
// that fall due wait until it goes on.
void RealServer::Update(float elapsedSeconds) {
    if (!mObjects || mEnvironment->IsPaused())
        return;
    float dt = elapsedSeconds;
    // The message argument is the address of the local dt, so a receiver may use it only while
    // handling the message and must not keep it.
    const intptr_t dtArg = reinterpret_cast<intptr_t>(&dt);
    GameThing* viewpoint = GetLocalSpectre();
    // The local viewpoint ticks ahead of the others, so the terrain step after it works with its
    // new state. The last argument is 1 for this tick and 0 in the general one.
    if (viewpoint)
        viewpoint->HandleMessage(MsgTick, dtArg, 1);
    if (mEnvironment->HasTerrain())
        mEnvironment->AdvanceTerrain(dynamic_cast<ServerViewpoint*>(viewpoint), dt);
    mObjects->SendToAll(MsgTick, dtArg, 0);
    mEnvironment->UpdateMapKnowledge(dt);
    // Stands between the two passes, so the second one sees collisions based on where the first
    // pass left the objects.
    mObjects->GetCollisionDetector().Update();
    mObjects->SendSecondPass(kMsgSecondTick, dtArg, 0);
    mEnvironment->ScriptProcess(dt);
    mObjects->Update(dt);
    // The object update may have changed the set of objects, so the detector is rebuilt before the
    // next tick relies on it.
    mObjects->GetCollisionDetector().Rebuild();
    if (mEnvironment->IsNetworkGameOnGameScreen() && IsNetworked())
        CheckVictory();
    SendAnimaUpdates();
}

ServerViewpoint* RealServer::GetViewpoint(const PlayerRecord& record) const {
    if (record.mViewpointId == 0)
        return nullptr;
    // The record keeps an id and not a pointer, so the object is looked up on each call. The
    // result is null if it is no ServerViewpoint.
    return dynamic_cast<ServerViewpoint*>(mObjects->Find(record.mViewpointId));
}

void RealServer::RedrawPanelFor(int32_t player) {
    if (player == mLocalPlayer)
        mEnvironment->InvalidatePanel();
}

// Fills the viewpoint's store first and then complete buildings, newest first, until the amount is
// used up. With 50 to give, 30 free in the viewpoint and 40 in a building, they take 30 and 20.
// What finds no room is dropped.
void RealServer::IncreasePlayerAnima(int32_t player, float amount, int32_t kind) {
    PlayerRecord* record = GetRecord(player);
    // Written as a negated comparison so that NaN is refused along with negative amounts.
    if (!record || !(amount >= 0.0f) || kind < 0 || kind >= kAnimaKinds)
        return;
    bool taken = false;
    auto take = [&](AnimaStore& store) {
        const float room = store.Room(kind);
        if (room <= 0.0f)
            return;
        const float share = std::min(room, amount);
        store.mStored[kind] += share;
        record->mAnima[kind] += share;
        // Statistics count what was really stored, not what was offered, and only while they are
        // open and the game clock has started.
        if (!record->mStatsClosed && mEnvironment->GetGameClock() > 0)
            record->mStats.mAnimaGathered[kind] += share;
        amount -= share;
        taken = true;
    };
    if (amount > 0.0f)
        if (ServerViewpoint* viewpoint = GetViewpoint(*record))
            if (AnimaStore* store = viewpoint->GetAnimaStore())
                take(*store);
    for (GameThing* object : record->mObjects.GetBuildings()) {
        if (amount <= 0.0f)
            break;
        auto* unit = dynamic_cast<ServerUnit*>(object);
        if (!unit || unit->GetBuildProgress() < kCompleteProgress)
            continue;
        if (AnimaStore* store = unit->GetAnimaStore())
            take(*store);
    }
    NotifyAnimaChanged(player);
    if (taken)
        RedrawPanelFor(player);
}

// Draws on complete buildings first and on the viewpoint last, the reverse of the order in which
// stores are filled. To pay 10 from buildings holding 6 and 8 it takes 6 and then 4. With apply
// false it only works out whether the stores can pay and leaves them alone.
bool RealServer::TakeFromStores(PlayerRecord& record, const float amounts[kAnimaKinds],
                                bool apply) {
    float left[kAnimaKinds] = {amounts[0], amounts[1], amounts[2]};
    auto takeFrom = [&](AnimaStore& store) {
        for (int kind = 0; kind < kAnimaKinds; ++kind) {
            // Held at zero or above, so a negative store or remainder cannot turn the payment into
            // a gain.
            const float given = std::max(0.0f, std::min(store.mStored[kind], left[kind]));
            if (apply)
                store.mStored[kind] -= given;
            left[kind] -= given;
        }
    };
    auto done = [&] {
        return left[0] < kSpendTolerance && left[1] < kSpendTolerance && left[2] < kSpendTolerance;
    };
    for (GameThing* object : record.mObjects.GetBuildings()) {
        auto* unit = dynamic_cast<ServerUnit*>(object);
        if (!unit || unit->GetBuildProgress() < kCompleteProgress)
            continue;
        if (AnimaStore* store = unit->GetAnimaStore())
            takeFrom(*store);
        // Stops at the first building that completes the payment, which leaves later stores
        // untouched.
        if (done())
            return true;
    }
    ServerViewpoint* viewpoint = GetViewpoint(record);
    AnimaStore* store = viewpoint ? viewpoint->GetAnimaStore() : nullptr;
    if (!store)
        return false;
    takeFrom(*store);
    return done();
}

// Pays all three kinds or nothing. The record's totals are checked first as the cheap test, and
// then the stores, because the total alone does not show that they can pay.
bool RealServer::SpendPlayerAnima(int32_t player, float a, float b, float c) {
    PlayerRecord* record = GetRecord(player);
    const float amounts[kAnimaKinds] = {a, b, c};
    if (!record)
        return false;
    for (int kind = 0; kind < kAnimaKinds; ++kind)
        if (!(amounts[kind] >= 0.0f) || amounts[kind] > record->mAnima[kind])
            return false;
    // A dry run first, so a refusal changes neither the record nor the stores.
    if (!TakeFromStores(*record, amounts, false))
        return false;
    for (int kind = 0; kind < kAnimaKinds; ++kind) {
        record->mAnima[kind] -= amounts[kind];
        record->mStats.mAnimaSpent[kind] += amounts[kind];
    }
    NotifyAnimaChanged(player);
    RedrawPanelFor(player);
    // Repeats the walk of the dry run, this time lowering the stores to match the totals already
    // reduced above.
    return TakeFromStores(*record, amounts, true);
}

// Rebuilds the totals from the stores instead of adjusting them. They are set to zero first
// because add accumulates, so calling this twice gives the same result. An inactive building adds
// neither amount nor capacity.
void RealServer::RecalculatePlayerAnima(int32_t player) {
    PlayerRecord* record = GetRecord(player);
    if (!record)
        return;
    auto add = [&](const AnimaStore& store) {
        for (int kind = 0; kind < kAnimaKinds; ++kind) {
            record->mAnima[kind] += store.mStored[kind];
            record->mAnimaCapacity[kind] += store.mCapacity[kind];
        }
    };
    for (int kind = 0; kind < kAnimaKinds; ++kind)
        record->mAnima[kind] = record->mAnimaCapacity[kind] = 0.0f;
    for (GameThing* object : record->mObjects.GetBuildings()) {
        if (!object->s.mbActive)
            continue;
        if (auto* unit = dynamic_cast<ServerUnit*>(object))
            if (const AnimaStore* store = unit->GetAnimaStore())
                add(*store);
    }
    if (ServerViewpoint* viewpoint = GetViewpoint(*record))
        if (const AnimaStore* store = viewpoint->GetAnimaStore())
            add(*store);
    NotifyAnimaChanged(player);
}

void RealServer::NotifyAnimaChanged(int32_t player) {
    PlayerRecord* record = GetRecord(player);
    if (!record)
        return;
    if (record->mConnectionId == -1)
        mEnvironment->InvalidatePanel();
    // The due time is set only if none is pending, so a stream of changes cannot keep pushing it
    // back. Changes at ticks 5000 and 5400 go out together once tick 6000 is reached.
    if (!record->mOpenSlot && IsNetworked() && record->mAnimaUpdateDue == 0)
        record->mAnimaUpdateDue = mEnvironment->GetTickCount() + kAnimaUpdateDelayMs;
}

void RealServer::SendAnimaUpdates() {
    const uint32_t now = mEnvironment->GetTickCount();
    // Starts at 2, as slot 1 is the host's own player and needs no message.
    for (int32_t number = 2; number < kPlayerCount; ++number) {
        PlayerRecord& record = mRecords[number];
        if (record.mAnimaUpdateDue == 0 || !platform::TickReached(now, record.mAnimaUpdateDue))
            continue;
        // Cleared before sending, so the next change starts a new delay.
        record.mAnimaUpdateDue = 0;
        // One byte for the message kind and three floats of 4 bytes make 13. The amounts are read
        // now and not when the change was noted, so the client gets the latest totals.
        auto message = std::make_unique<Buffer>(13);
        message->WriteU8(kAnimaUpdateMessage);
        for (float amount : record.mAnima)
            message->WriteF32(amount);
        mEnvironment->SendToConnection(record.mConnectionId, std::move(message));
    }
}

void RealServer::CountCreatureKill(int32_t player) {
    if (PlayerRecord* record = GetRecord(player); record && !record->mStatsClosed)
        ++record->mStats.mCreatureKills;
}

void RealServer::CountStructureKill(int32_t player) {
    if (PlayerRecord* record = GetRecord(player); record && !record->mStatsClosed)
        ++record->mStats.mStructureKills;
}

void RealServer::DumpPlayerStats(int32_t player) const {
    if (!IsPlayerNumber(player))
        LogLine(("couldn't find player " + std::to_string(player)).c_str());
}

// The type bits are tested first, which spares other objects the cast. Anything that is no
// ServerUnit adds 0.
int32_t RealServer::RateContribution(const GameThing& object) {
    if (!HasBits(object, type_bits::kVObject))
        return 0;
    const auto* unit = dynamic_cast<const ServerUnit*>(&object);
    return unit ? unit->GetRateContribution() : 0;
}

// Counts from scratch over the owner list and sets both figures to the same sum, so they start out
// equal.
void RealServer::RecountRateLevel(PlayerRecord& record) {
    int32_t level = 0;
    for (const GameThing* object : record.mObjects)
        level += RateContribution(*object);
    record.mListedRate = level;
    record.mRateLevel = level;
}

// Replaces the whole word on both sides, so flags to be kept must be passed again. Passing 2 | 4 =
// 6 makes the two allied with shared sight and clears the hostile bit.
void RealServer::SetAlliance(int32_t a, int32_t b, uint32_t flags) {
    if (!IsPlayerNumber(a) || !IsPlayerNumber(b))
        return;
    mRecords[a].mAlliances[b] = flags;
    mRecords[b].mAlliances[a] = flags;
    // The clients decide sight, command rights and their own result from these words too.
    if (IsNetworked())
        if (auto message = gamemsg::Build(gamemsg::Alliance{uint32_t(a), uint32_t(b), flags}))
            Broadcast(std::move(message));
}

// Writes all eight slots in order, used or not, so the block has a fixed size of 8 * 584 = 4672
// bytes. Loading relies on that order, as no player number is stored.
void RealServer::SavePlayerRecords(std::ostream& file) const {
    for (const PlayerRecord& record : mRecords)
        WritePlayerRecordFields(file, record.mAlliances, record.mStats);
}

// Replaces only alliances and statistics; names, connections, objects and anima stay. The words
// are copied straight into the records, so unlike SetAlliance this sends nothing to the clients.
bool RealServer::LoadPlayerRecords(std::istream& file) {
    // Read whole before anything changes, so a short save leaves the records as they were.
    uint32_t alliances[kPlayerCount][kPlayerCount];
    PlayerStats stats[kPlayerCount];
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        if (!ReadPlayerRecordFields(file, alliances[player], stats[player])) {
            LogLine("LoadPlayerRecords: the save ends inside the player records.");
            return false;
        }
    }
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        std::copy(std::begin(alliances[player]), std::end(alliances[player]),
                  std::begin(mRecords[player].mAlliances));
        mRecords[player].mStats = stats[player];
    }
    return true;
}

void RealServer::SetPlayerStats(int32_t player, const PlayerStats* stats) {
    if (PlayerRecord* record = GetRecord(player); record && stats)
        record->mStats = *stats;
}

GameThing* RealServer::GetPlayerSpectre(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    if (!record || record->mViewpointId == 0)
        return nullptr;
    GameThing* object = mObjects->Find(record->mViewpointId);
    // The type is checked again, so an id that leads to some other kind of object gives null.
    return object && HasBits(*object, type_bits::kSpectre) ? object : nullptr;
}

int32_t RealServer::GetPlayerObjectCount(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    return record ? int32_t(record->mObjects.size()) : 0;
}

// Points to the live list and not to a copy: adding or removing objects shows through it, and a
// caller that removes objects while walking must mind its iterator.
const std::list<GameThing*>* RealServer::GetPlayerObjects(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    return record ? &record->mObjects.GetItems() : nullptr;
}

const char* RealServer::GetPlayerName(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    return record ? record->mName : nullptr;
}

// Gives direct access to the record, so writes through the pointer change the player's statistics.
PlayerStats* RealServer::GetPlayerStats(int32_t player) {
    PlayerRecord* record = GetRecord(player);
    return record ? &record->mStats : nullptr;
}

bool RealServer::IsPlayerPresent(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    return record && record->mPresent;
}

// Player 1 counts as connected without a look at the record. Players 2 to 4 must be present and
// have a connection, and any other number gives false.
bool RealServer::IsPlayerConnected(int32_t player) const {
    if (player == 1)
        return true;
    const PlayerRecord* record = player >= 2 && player <= 4 ? GetRecord(player) : nullptr;
    return record && record->mPresent && record->mConnectionId != 0;
}

// One matching bit is enough: a mask of 6 fits a word of 2. Both players must be in use, and only
// the word in a's record is read.
bool RealServer::AreAllied(int32_t a, int32_t b, uint32_t mask) const {
    const PlayerRecord* first = GetRecord(a);
    const PlayerRecord* second = GetRecord(b);
    return first && second && first->mInUse && second->mInUse && (first->mAlliances[b] & mask) != 0;
}

// Reads the same word as AreAllied but does not ask whether either slot is in use.
bool RealServer::HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const {
    const PlayerRecord* first = GetRecord(a);
    return first && IsPlayerNumber(b) && (first->mAlliances[b] & mask) != 0;
}

// Null outputs are skipped, so a caller can ask for one kind alone. If there is no such player,
// the outputs keep their old values and should be set beforehand.
void RealServer::GetPlayerAnima(int32_t player, float* a, float* b, float* c) const {
    if (const PlayerRecord* record = GetRecord(player))
        CopyPerKind(record->mAnima, a, b, c);
}

void RealServer::GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) const {
    if (const PlayerRecord* record = GetRecord(player))
        CopyPerKind(record->mAnimaCapacity, a, b, c);
}

GameThing* RealServer::GetPlayerHive(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    if (!record || record->mHiveId == 0)
        return nullptr;
    GameThing* object = mObjects->Find(record->mHiveId);
    // As with the viewpoint, the stored id must still lead to a hive, or the result is null.
    return object && HasBits(*object, type_bits::kHiveBld) ? object : nullptr;
}

int32_t RealServer::GetPlayerRateLevel(int32_t player) const {
    const PlayerRecord* record = GetRecord(player);
    return record ? record->mRateLevel : 0;
}

bool RealServer::IsNetworked() const {
    return mEnvironment->IsNetworked();
}

// Counts slots in use, which includes armies that merely own objects on the map and have no
// connection.
int32_t RealServer::GetNumPlayers() const {
    return int32_t(std::count_if(std::begin(mRecords), std::end(mRecords),
                                 [](const PlayerRecord& record) { return record.mInUse != 0; }));
}

// Hands the message's ownership on, so the caller cannot use the buffer afterwards.
void RealServer::Broadcast(std::unique_ptr<Buffer> message) {
    mEnvironment->Broadcast(std::move(message));
}
