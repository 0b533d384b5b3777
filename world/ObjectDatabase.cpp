#include "world/ObjectDatabase.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/CollisionDetector.h"
#include "world/GameThing.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr uint8_t kObjectRemovedMessage = 22;
constexpr uint16_t kObjectRemovedSize = 6;

bool IsSpectre(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kSpectre) != 0;
}

uint32_t gStructureRevision = 0;

// What may stand in walks' way by its kind: the buildings, and the scenery but for spectres
// and the mothership, which flies. A rune stands in the way only while it lies free.
bool MayStandInTheWay(const GameThing& object) {
    const uint32_t bits = object.ObjectTypeBits;
    if (bits & type_bits::kBuilding)
        return true;
    return (bits & type_bits::kScenery) && !IsSpectre(object) &&
           !(object.mTypeBits2 & type_bits::kMotherShip);
}

// Counted by kind alone: scenery that stops colliding before it goes still counts on its way
// out.
void NoteComingOrGoing(const GameThing& object) {
    if (MayStandInTheWay(object))
        ++gStructureRevision;
}

} // namespace

ObjectDatabase::ObjectDatabase()
    : mCollisionDetector(std::make_unique<CollisionDetector>(*this, kCollisionWorldExtent)) {
    mCellGrid.SetQuadrantsPerSide(mTerrain->GetQuadrantsPerSide());
}

ObjectDatabase::~ObjectDatabase() {
    mCollisionDetector.reset();
    DeleteAllObjects();
    mCellGrid.Clear();
}

void ObjectDatabase::SetTerrain(const WorldTerrain* terrain) {
    mTerrain = terrain ? terrain : &mFlatTerrain;
    mCellGrid.SetQuadrantsPerSide(mTerrain->GetQuadrantsPerSide());
}

void ObjectDatabase::SetCollisionDetector(std::unique_ptr<CollisionDetector> detector) {
    mCollisionDetector = detector
                             ? std::move(detector)
                             : std::make_unique<CollisionDetector>(*this, kCollisionWorldExtent);
}

void ObjectDatabase::DeleteAllObjects() {
    mTemplates.clear();
    // Unlinked quietly: the whole world goes, there is nobody to tell about each object.
    while (GameThing* object = mIdHash.GetAll().GetHead()) {
        Unlink(object);
        delete object;
    }
    // Objects queued for removal are gone with the rest.
    mRemovalList.RemoveAll();
}

bool ObjectDatabase::AddObject(GameThing* object) {
    if (!mIdHash.Insert(object))
        return false;
    if (mCollisionDetector)
        mCollisionDetector->NoteArrival(*object);
    NoteComingOrGoing(*object);
    mCellGrid.Insert(mTerrain->WorldToQuadrant(object->s.mPosition.x),
                     mTerrain->WorldToQuadrant(object->s.mPosition.y), object->s.mId);
    const uint32_t bits = object->ObjectTypeBits;
    if (bits & type_bits::kVObject)
        mVisibleObjects.Prepend(object);
    if (bits & type_bits::kFountain)
        mFountains.Prepend(object);
    if (bits & type_bits::kCreature)
        mCreatures.Prepend(object);
    if (bits & type_bits::kActor)
        mActors.Prepend(object);
    if (object->HearsSecondPass())
        mSecondPassHearers.Prepend(object);
    if (!IsSpectre(*object)) {
        if (object->IsCollidable())
            mCollidables.Prepend(object);
        if (object->s.mCollisionType & collision_bits::kActiveCollider)
            mColliders.Prepend(object);
    }
    return true;
}

void ObjectDatabase::MarkForRemoval(GameThing* object) {
    // Only objects of this database: a template or a stranger must never reach the purge.
    if (!object || !object->s.mbActive || !mIdHash.GetAll().Contains(object))
        return;
    object->s.mbActive = 0;
    mRemovalList.Append(object);
}

void ObjectDatabase::PurgeRemoved(bool sendRemovedMessage) {
    // Handlers of 137 may queue further objects; they go in the same purge.
    while (GameThing* object = mRemovalList.GetHead()) {
        mRemovalList.Remove(object);
        if (sendRemovedMessage)
            object->HandleMessage(MsgRemoved, 0, 0);
        RemoveObject(object);
        delete object;
    }
}

uint32_t ObjectDatabase::GetStructureRevision() {
    return gStructureRevision;
}

void ObjectDatabase::NoteResized(const GameThing& object, float oldRadius, float newRadius) {
    constexpr float kResizeStep = 4.0f;
    if (std::floor(oldRadius / kResizeStep) != std::floor(newRadius / kResizeStep))
        NoteComingOrGoing(object);
}

void ObjectDatabase::NoteStandingChanged(const GameThing& object) {
    NoteComingOrGoing(object);
}

bool ObjectDatabase::StandsInTheWay(const GameThing& object) {
    return MayStandInTheWay(object) &&
           ((object.ObjectTypeBits & type_bits::kBuilding) || object.IsCollidable());
}

bool ObjectDatabase::Unlink(GameThing* object) {
    const bool wasHere = mIdHash.Remove(object);
    if (mCollisionDetector)
        mCollisionDetector->NoteDeparture(*object);
    if (wasHere)
        NoteComingOrGoing(*object);
    mVisibleObjects.Remove(object);
    mFountains.Remove(object);
    mCreatures.Remove(object);
    mActors.Remove(object);
    mCollidables.Remove(object);
    mColliders.Remove(object);
    mRemovalList.Remove(object);
    for (GameThing*& next : mSecondPassNext)
        if (next == object)
            next = mSecondPassHearers.GetNext(object);
    mSecondPassHearers.Remove(object);
    return wasHere;
}

void ObjectDatabase::RemoveObject(GameThing* object) {
    if (!object)
        return;
    const bool wasHere = Unlink(object);
    WorldServerFront& server = GetServerFront();
    if (!wasHere || object->s.mId < 1 || server.GetNumPlayers() < 1 || !server.IsServer() ||
        !server.IsNetworked())
        return;
    auto message = std::make_unique<Buffer>(kObjectRemovedSize);
    message->WriteU8(kObjectRemovedMessage);
    message->WriteU32(uint32_t(object->s.mId));
    message->WriteU8(0);
    server.Broadcast(std::move(message));
}

void ObjectDatabase::Update(float elapsedSeconds) {
    PurgeRemoved(true);
    mPeriodicTime += elapsedSeconds;
    if (mPeriodicTime > kGridRebuildSeconds) {
        RebuildCellGrid();
        mPeriodicTime = 0.0f;
    }
}

void ObjectDatabase::RebuildCellGrid() {
    mCellGrid.Rebuild(mIdHash.GetAll(), *mTerrain);
}

void ObjectDatabase::SendToAll(int id, intptr_t arg1, intptr_t arg2) {
    // An object a handler purges (a hive replaced during its own tick) is not visited after.
    const auto send = [&](GameThing* object) { object->HandleMessage(id, arg1, arg2); };
    // A tick reads lines all over the object and what it links to: asked for a few ticks
    // ahead, they have come by its turn, where a fetch at its start waits for them.
    if (id == MsgTick || id == MsgClientTick)
        mIdHash.ForEachNewestFirstAhead<GameThing::kTickFetchStages>(
            send, [](GameThing& next, int stage) { next.FetchAheadOfTick(stage); });
    else
        mIdHash.ForEachNewestFirst(send);
}

void ObjectDatabase::SendSecondPass(int id, intptr_t arg1, intptr_t arg2) {
    // The list is newest first, as the walk of all objects: those added meanwhile go in ahead of
    // the walk.
    const std::size_t walk = mSecondPassNext.size();
    mSecondPassNext.push_back(mSecondPassHearers.GetHead());
    struct Finish {
        std::vector<GameThing*>& walks;
        ~Finish() { walks.pop_back(); }
    } finish{mSecondPassNext};
    while (GameThing* object = mSecondPassNext[walk]) {
        mSecondPassNext[walk] = mSecondPassHearers.GetNext(object);
        object->HandleMessage(id, arg1, arg2);
    }
}

void ObjectDatabase::DumpObjects() {
    DumpObjects(gDebugger);
}

void ObjectDatabase::DumpObjects(Debugger& log) {
    for (GameThing* object : mIdHash.GetAll()) {
        log << '\n' << "********** Object : " << object->mName << "  *************" << '\n';
        object->HandleMessage(MsgDump, reinterpret_cast<intptr_t>(&log), 0);
        log << std::flush;
    }
    log << '\n' << '\n' << std::flush;
    log.Flush();
}

void ObjectDatabase::UpdateNextId() {
    int32_t largest = 0;
    for (const GameThing* object : mIdHash.GetAll())
        largest = std::max(largest, object->s.mId);
    mNextId = largest < INT32_MAX ? largest + 1 : INT32_MAX;
}
