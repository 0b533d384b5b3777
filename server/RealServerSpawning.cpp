// Spawning, removal, owner change, the hive upgrade and the placing of a new viewpoint.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/String.h"
#include "server/HostSession.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerMessages.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/RuneStore.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kSpawnTriggerSlot = 3;
constexpr int kWatchTriggerSlot = 1;
constexpr int32_t kSpawnEventKind = 3;
// The one owner whose scenery goes on its object list; for other owners IsListedKind accepts
// buildings and creatures only.
constexpr int32_t kScriptArmy = 5;
// PlaceViewpoint adds this to the terrain height both when the observer point is not above the
// ground and when there is neither an observer point nor an object to look at.
constexpr float kViewpointHeightAboveGround = 200.0f;

// Appended piece by piece: a literal put before a temporary string makes GCC's optimiser warn
// of an overlapping copy that cannot happen.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

// Amounts are cut to whole numbers, not rounded, and parted by spaces: 300, 0 and 50.9 give "300 0
// 50".
std::string FormatCost(const float cost[kAnimaKinds]) {
    std::string text;
    for (int kind = 0; kind < kAnimaKinds; ++kind) {
        if (kind)
            text.push_back(' ');
        text.append(std::to_string(int32_t(cost[kind])));
    }
    return text;
}

// The kinds a player's object list holds.
bool IsListedKind(const GameThing& object, int32_t owner) {
    // The answer depends on the owner as well as the object, so the same scenery can be listed for
    // one owner and not for another.
    const uint32_t bits = object.ObjectTypeBits;
    return (bits & (type_bits::kBuilding | type_bits::kCreature)) != 0 ||
           (owner == kScriptArmy && (bits & type_bits::kScenery) != 0);
}

// The id counter grows and the object takes the new value.
void GiveNextId(ObjectDatabase& objects, GameThing& object) {
    // The counter holds the last id given out: at 41 the object gets 42 and the counter moves to
    // 42. The message carries the address of this local, which is valid only during the call.
    int32_t id = objects.GetNextId() + 1;
    objects.SetNextId(id);
    object.HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
}

} // namespace

// Clones the template, gives the clone owner, place and id, puts it in the world, tells the
// clients if asked, and only then updates the owner's record and queues its triggers. Returns
// null, with nothing spawned, for a null template, an army without a record, a refused record or a
// failed clone. Army 0 skips the record work altogether.
GameThing* RealServer::SpawnFromTemplate(int32_t army, const GameThing* object,
                                         const Vector3* position, bool broadcast) {
    if (!object)
        return nullptr;
    PlayerRecord* record = nullptr;
    if (army != 0) {
        record = GetRecord(army);
        if (!record) {
            LogLine(("ERROR!ERROR!ERROR! cant spawn for army " + std::to_string(army)).c_str());
            return nullptr;
        }
        // A present player whose record is not in use gets nothing more. A record that is neither
        // present nor in use is activated by its first spawn instead.
        if (record->mPresent && !record->mInUse)
            return nullptr;
        if (!record->mPresent && !record->mInUse)
            ActivateRecord(*record);
    }
    GameThing* spawned = object->Clone();
    if (!spawned)
        return nullptr;
    spawned->SetPlayerId(army);
    if (position)
        spawned->SetPosition(*position);
    else {
        spawned->s.mPosition.z = 0.0f;
        spawned->UpdateCollisionCenter();
    }
    // The id comes before AddObject, so the object enters the database under its final number; the
    // broadcast, the record's hive id and the triggers below all read it.
    GiveNextId(*mObjects, *spawned);
    mObjects->AddObject(spawned);
    spawned->HandleMessage(MsgInitVisualsOnCreate, 0, 0);

    if (broadcast && IsNetworked()) {
        auto message = std::make_unique<Buffer>(128);
        message->WriteU8(kGameMsgSpawned);
        message->WriteI32(spawned->s.mId);
        const char* name = object->mName.GetText();
        // The length counts the closing zero, so "HiveBld1" goes out as 9 bytes.
        message->Write(uint16_t(std::strlen(name) + 1), name);
        message->WriteI32(army);
        const Vector3 at = position ? *position : Vector3::Zero();
        message->WriteF32(at.x);
        message->WriteF32(at.y);
        message->WriteF32(at.z);
        Broadcast(std::move(message));
    }
    if (record)
        KeepSpawnedObject(*record, *spawned);
    QueueSpawnTriggers(*spawned, army);
    return spawned;
}

// Shared by ordinary spawns and the hive upgrade, so an upgraded hive also counts as a structure
// gained. The object must already have its id and owner, because both are read here.
void RealServer::KeepSpawnedObject(PlayerRecord& record, GameThing& object) {
    if (IsListedKind(object, record.mNumber)) {
        AddToOwnerList(record, &object);
        // SendGameResult closes the statistics when it sends them; later spawns still join the
        // list and the anima totals but no longer change the counts.
        if (!record.mStatsClosed) {
            if (object.ObjectTypeBits & type_bits::kCreature)
                ++record.mStats.mCreaturesGained;
            else if (object.ObjectTypeBits & type_bits::kBuilding)
                ++record.mStats.mStructuresGained;
            // An unknown class counts in no class.
            const int32_t index = mObjects->FindTemplateIndex(object.mName);
            // The table has 256 places and the index wraps, so templates 44 and 300 share one
            // count.
            if (index >= 0)
                ++record.mStats.mClassCounts[index % 256];
        }
        RecalculatePlayerAnima(record.mNumber);
    }
    if ((object.ObjectTypeBits & type_bits::kHiveBld) && object.s.mPlayerId == record.mNumber) {
        // The newest hive replaces the one remembered before. The flag beside it stays set after
        // the hive is lost, which is how CheckVictory tells a player who lost a hive from one who
        // never had one.
        record.mHiveId = object.s.mId;
        record.mHadHive = 1;
        if (record.mNumber == mLocalPlayer)
            mEnvironment->RefreshCommandBar();
    }
    record.mRateLevel = record.mListedRate;
}

// A trigger id of -1 means the slot is empty. The spawn slot queues its rule with the object's id
// and army; the watch slot only decides whether the object is watched, and its value is not passed
// on.
void RealServer::QueueSpawnTriggers(GameThing& object, int32_t army) {
    const int32_t rule = object.GetTriggerId(kSpawnTriggerSlot);
    if (rule != -1)
        mEnvironment->ScriptQueueEvent(rule, object.s.mId, army, kSpawnEventKind);
    if (object.GetTriggerId(kWatchTriggerSlot) != -1)
        mEnvironment->ScriptWatchObject(object.s.mId);
}

GameThing* RealServer::SpawnForArmy(int32_t army, const String& className, const Vector3* position,
                                    bool broadcast) {
    const GameThing* object = mObjects->FindTemplate(className);
    return object ? SpawnFromTemplate(army, object, position, broadcast) : nullptr;
}

// The list and the listed rate change together here and in RemoveFromOwnerList, so the rate stays
// the sum over the list. Callers that want the level to follow copy it afterwards.
void RealServer::AddToOwnerList(PlayerRecord& record, GameThing* object) {
    record.mObjects.PushFront(object);
    record.mHadObjects = 1;
    record.mListedRate += RateContribution(*object);
}

void RealServer::RemoveFromOwnerList(PlayerRecord& record, GameThing* object) {
    // Only these kinds ever join a list (shots and effects never do): no look-up for the rest.
    if (!(object->ObjectTypeBits &
          (type_bits::kBuilding | type_bits::kCreature | type_bits::kScenery)))
        return;
    // Multiplying by the number removed keeps the rate right when the object was not on the list:
    // nothing removed, nothing subtracted.
    const std::size_t removed = record.mObjects.Remove(object);
    record.mListedRate -= int32_t(removed) * RateContribution(*object);
}

void RealServer::RemoveObject(int32_t player, int32_t id) {
    (void)player; // the object's own owner decides
    GameThing* object = mObjects->Find(id);
    if (!object)
        return;
    // The record lets go of the object before it is marked, so the list and the hive id do not
    // keep pointing at something about to leave the world.
    if (PlayerRecord* record = GetRecord(object->s.mPlayerId)) {
        RemoveFromOwnerList(*record, object);
        if (record->mHiveId == id) {
            record->mHiveId = 0;
            if (record->mNumber == mLocalPlayer)
                mEnvironment->RefreshCommandBar();
        }
        record->mRateLevel = record->mListedRate;
    }
    mObjects->MarkForRemoval(object);
    mEnvironment->OnTaskChanged(id);
}

void RealServer::ChangeObjectOwner(int32_t id, int32_t newOwner) {
    GameThing* object = mObjects->Find(id);
    if (!object)
        return;
    // Both owners are asked because scenery is listed for the script army only: scenery passing
    // from player 2 to army 5 is unlisted before but listed after, so it must take the longer way
    // below.
    if (!IsListedKind(*object, object->s.mPlayerId) && !IsListedKind(*object, newOwner)) {
        object->SetPlayerId(newOwner);
        return;
    }
    // The old record is found through the object's current owner, so this has to come before
    // SetPlayerId.
    if (PlayerRecord* old = GetRecord(object->s.mPlayerId))
        RemoveFromOwnerList(*old, object);
    object->SetPlayerId(newOwner);
    if (PlayerRecord* record = GetRecord(newOwner))
        AddToOwnerList(*record, object);
}

bool RealServer::UpgradeHive(GameThing* hive) {
    if (!hive)
        return false;
    const char* next = nullptr;
    if (hive->mName == "HiveBld1")
        next = "HiveBld2";
    else if (hive->mName == "HiveBld2")
        next = "HiveBld3";
    if (!next)
        return false;
    const GameThing* object = mObjects->FindTemplate(String(next));
    // The clone is owned here until it is released into the world, so each refusal below frees it.
    // Making it before payment means a missing template costs the player nothing.
    std::unique_ptr<GameThing> upgraded(object ? object->Clone() : nullptr);
    if (!upgraded)
        return false;
    // Copied out because the new hive takes over this id after the old one is purged, so whatever
    // refers to the hive by id still finds one.
    int32_t id = hive->s.mId;
    const int32_t owner = hive->s.mPlayerId;
    // A hive still growing is not yet one to grow from, and the next stage is paid in full
    // first: a refused upgrade leaves the old hive as it was.
    auto* oldUnit = dynamic_cast<ServerUnit*>(hive);
    if (oldUnit && !oldUnit->IsBuilt()) {
        LogLine(Joined({"UpgradeHive: hive ", std::to_string(id), " is not built yet"}).c_str());
        return false;
    }
    upgraded->SetPlayerId(owner);
    float cost[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    if (const auto* nextUnit = dynamic_cast<const ServerUnit*>(upgraded.get()))
        nextUnit->GetFullCost(cost);
    // A stage without a cost skips the payment, and so cannot be refused for lack of anima.
    const bool free = cost[0] <= 0.0f && cost[1] <= 0.0f && cost[2] <= 0.0f;
    if (!free && !SpendPlayerAnima(owner, cost[0], cost[1], cost[2])) {
        LogLine(Joined({"UpgradeHive: player ", std::to_string(owner), " cannot pay for ", next,
                        " (", FormatCost(cost), ")"})
                    .c_str());
        return false;
    }
    if (GetNumPlayers() > 0 && IsNetworked()) {
        auto message = std::make_unique<Buffer>(16);
        message->WriteU8(kGameMsgHiveUpgrade);
        message->WriteI32(id);
        message->WriteU8(1);
        Broadcast(std::move(message));
    }
    upgraded->SetPosition(hive->s.mPosition);
    // Taken now: the old hive is gone by the time the new one has its visuals.
    const auto* oldLook = dynamic_cast<const VObject*>(hive);
    const bool looked = oldLook != nullptr;
    const float heading = looked ? oldLook->vs.mHeading : 0.0f;
    const Vector3 scale = looked ? oldLook->vs.mScale : Vector3(1.0f, 1.0f, 1.0f);
    // Health is carried over as a fraction: 300 of 400 points gives 0.75. A total of zero counts
    // as full health and avoids a division by zero.
    const float health = looked && oldLook->vs.mTotalHitPoints > 0
                             ? float(oldLook->vs.mCurHitPoints) / float(oldLook->vs.mTotalHitPoints)
                             : 1.0f;
    // Read after the payment, so what was spent from the old hive's own store does not come back
    // in the new one.
    float kept[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    if (oldUnit)
        if (const AnimaStore* store = oldUnit->GetAnimaStore())
            std::copy(std::begin(store->mStored), std::end(store->mStored), kept);
    // The old hive lets its runes go when it leaves; the new one takes them back.
    uint32_t runes[RuneStore::kRuneSlots] = {};
    if (const auto* store = dynamic_cast<const RuneStore*>(hive))
        for (int slot = 0; slot < RuneStore::kRuneSlots; ++slot)
            runes[slot] = store->GetRuneSlot(slot);

    // The purge must follow at once, so that the old hive has left the database before another
    // object enters under the same id. From here on hive, oldUnit and oldLook must not be used.
    RemoveObject(owner, id);
    mObjects->PurgeRemoved(true);
    GameThing* added = upgraded.release();
    added->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
    mObjects->AddObject(added);
    added->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    auto* unit = dynamic_cast<ServerUnit*>(added);
    // Paid for above: it stands at once, as hurt as the old one was.
    if (unit)
        unit->StandComplete(health);
    // After the visuals, which start a building at its growing size.
    if (auto* look = dynamic_cast<VObject*>(added); look && looked) {
        look->SetHeading(heading);
        look->SetScale(scale);
    }
    // The old contents are added to whatever the new store already holds, not written over it.
    if (unit)
        if (AnimaStore* store = unit->GetAnimaStore())
            for (int kind = 0; kind < kAnimaKinds; ++kind)
                store->mStored[kind] += kept[kind];
    // A zero marks an empty slot. Runes are looked up again by id, and one that is no longer in
    // the world is passed over silently; one that does not fit is logged and the upgrade goes on.
    if (unit)
        for (uint32_t rune : runes)
            if (GameThing* object = rune ? mObjects->Find(int32_t(rune)) : nullptr;
                object && !unit->StoreRune(object))
                LogLine(Joined({"UpgradeHive: rune ", std::to_string(rune), " did not fit hive ",
                                std::to_string(id)})
                            .c_str());
    if (PlayerRecord* record = GetRecord(owner))
        KeepSpawnedObject(*record, *added);
    QueueSpawnTriggers(*added, owner);
    mObjects->GetCollisionDetector().Rebuild();
    // Built last, when the new hive already has its health, heading, scale, anima and runes.
    if (IsNetworked())
        if (auto message = BuildObjectCreated(*added))
            Broadcast(std::move(message));
    return true;
}

// Tries three places in turn: the player's observer point, the first other visible object on the
// player's list, and the viewpoint's own spot raised above the ground. Does nothing if the object
// is not a viewpoint or the player has no record.
void RealServer::PlaceViewpoint(GameThing* viewpoint, int32_t player) {
    auto* view = dynamic_cast<ServerViewpoint*>(viewpoint);
    PlayerRecord* record = GetRecord(player);
    if (!view || !record)
        return;
    Vector3 position;
    float heading = 0.0f;
    if (mEnvironment->GetObserverPoint(player, position, heading)) {
        // Instances are read at height 0: an observer point in or under the ground gives the
        // view from the height a viewpoint without one has, not from inside the ground.
        const float ground = mEnvironment->GetTerrainHeight(position.x, position.y);
        // With ground at 50, a point at height 0 is lifted to 250, while one at 60 stays where it
        // is.
        if (position.z <= ground)
            position.z = ground + kViewpointHeightAboveGround;
    } else {
        // New objects are pushed to the front of the list, so the latest addition is tried first.
        // The viewpoint may itself be listed and must not look at itself.
        for (GameThing* object : record->mObjects) {
            if (object != viewpoint && (object->ObjectTypeBits & type_bits::kVObject)) {
                view->LookAtObject(*object);
                return;
            }
        }
        position = viewpoint->s.mPosition;
        position.z =
            mEnvironment->GetTerrainHeight(position.x, position.y) + kViewpointHeightAboveGround;
        viewpoint->SetPosition(position);
        heading = 0.0f;
    }
    // Heading is an angle in radians in the ground plane, measured from the x axis: 0 leaves the
    // view unturned, and a quarter turn points it along y.
    const Quat rotation = RotationBetween(Vector3(1.0f, 0.0f, 0.0f),
                                          Vector3(std::cos(heading), std::sin(heading), 0.0f));
    view->SetPlacement(position, rotation);
}
