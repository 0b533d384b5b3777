/*
 * Runs a patrol from one walk task per way point and at most one engagement. Each Update drives
 * the engagement while there is one, else looks for a new one, and moves the current walk along
 * only when neither holds it up. Side trips that have to come before the patrol go to the front of
 * the owner's tasks instead; without an owner the patrol looks for nothing to engage. Saves hold
 * the route, the place on it and the engagement, but not the two flags that keep a crawler from
 * turning to a fountain or processor again while one stays in contact.
 */
#include "ai/Patrol.h"

#include "ai/AnimaAccounts.h"
#include "ai/CrystalTasks.h"
#include "ai/EventMsg.h"
#include "ai/HealTask.h"
#include "ai/MissileAttack.h"
#include "ai/MoveToObject.h"
#include "ai/RuneEffectTasks.h"
#include "ai/UnitAI.h"
#include "common/math/Geometry2.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"

namespace {

// The least remainder after paying that still counts as payable: 50 in the account against
// 50.00005 required leaves about -0.00005 and passes, so a small rounding error does not refuse a
// heal.
constexpr float kCanPay = -0.0001f;

Vector2 Flat(const Vector3& v) {
    return {v.x, v.y};
}

} // namespace

Patrol::Patrol() : Task(kPatrol, 0) {}

Patrol::Patrol(int32_t unitId, const std::vector<Vector3>& points, bool loop)
    : Task(kPatrol, unitId), mLoop(loop ? 1 : 0), mFlag(loop ? 1 : 0) {
    for (const Vector3& point : points)
        AddWaypoint(point);
}

// The creature bit is tested before the cast, since the engineer question is asked of a Creature.
// A unit that cannot be found, or is neither crawler nor engineer, counts as a fighter.
Patrol::Manner Patrol::MannerOf(const GameThing* unit) {
    if (!unit)
        return kFighter;
    if (unit->ObjectTypeBits & type_bits::kCrawler)
        return kCrawler;
    const bool engineer = (unit->ObjectTypeBits & type_bits::kCreature) &&
                          static_cast<const Creature*>(unit)->IsEngineer();
    return engineer ? kGatherer : kFighter;
}

// The arrival radius is worked out once, from the unit as it is now: a collision radius of 40
// gives 50, a unit that cannot be found gives 0. An owner set later reaches the walk through
// SetOwner.
void Patrol::AddWaypoint(const Vector3& point) {
    const GameThing* unit = GetUnit();
    auto walk = std::make_unique<MoveToPosition>(mUnitId, point, true);
    walk->SetArrivalRadius(kArrivalFactor * (unit ? unit->GetCollisionRadius() : 0.0f));
    walk->SetOwner(mOwner);
    mWaypoints.push_back(std::move(walk));
}

void Patrol::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    for (auto& walk : mWaypoints)
        walk->SetOwner(owner);
    if (mEngagement)
        mEngagement->SetOwner(owner);
}

Vector3 Patrol::WaypointAt(int32_t index) const {
    Vector3 point = Vector3::Zero();
    if (index >= 0 && index < GetWaypointCount())
        mWaypoints[std::size_t(index)]->GetTargetPosition(point);
    return point;
}

// Takes one step and leaves the direction ready for the next call. Back and forth over 3 points
// from 0, current goes 1, 2, 1, 0: arriving at 2 turns direction to 1, arriving at 0 turns it to
// 0. As a ring it goes 1, 2, 0 and direction is left alone. A single point without a loop changes
// neither current nor previous.
void Patrol::NextWaypoint(int32_t count, bool loop, int32_t& current, int32_t& previous,
                          int32_t& direction) {
    if (count <= 0)
        return;
    if (loop) {
        previous = current;
        current = current + 1 < count ? current + 1 : 0;
        return;
    }
    if (direction == 0 && current < count - 1) {
        previous = current;
        ++current;
    } else if (direction == 1 && current > 0) {
        previous = current;
        --current;
    }
    if (current == 0 || current == count - 1)
        direction = current == 0 ? 0 : 1;
}

bool Patrol::Start() {
    mStarted = 1;
    if (!mWaypoints.empty()) {
        MoveToPosition& walk = *mWaypoints[std::size_t(mCurrent)];
        // A patrol can be started again after its walk has begun; the walk then gets a fresh route
        // to the same point instead of a second start.
        if (walk.HasStarted())
            walk.RequestRoute(WaypointAt(mCurrent), true);
        else
            walk.Start();
    }
    if (mEngagement)
        mEngagement->Start();
    return true;
}

bool Patrol::HasStrayed() const {
    const GameThing* unit = GetUnit();
    if (!unit || mWaypoints.empty())
        return false;
    // With no leg walked yet, or a single post, the distance to the current point decides.
    if (GetWaypointCount() == 1 || mPrevious < 0)
        return DistanceSquared(unit->s.mPosition, WaypointAt(mCurrent)) > kStraySquared;
    // Measured to the leg, not its ends: midway along a leg 3000 long the unit is 1500 from either
    // point, yet on its route. Height is left out here.
    return PointSegmentDistanceSquared(Flat(unit->s.mPosition), Flat(WaypointAt(mPrevious)),
                                       Flat(WaypointAt(mCurrent))) > kStraySquared;
}

void Patrol::Engage(std::unique_ptr<Task> task) {
    mEngagement = std::move(task);
    if (mEngagement)
        mEngagement->SetOwner(mOwner);
}

int Patrol::Update() {
    if (IsAborted())
        return kAborted;
    if (mEngagement) {
        // Checked before the engagement is updated, so a chase cannot pull the unit on once it is
        // too far out. The engagement is dropped for good, and the patrol itself stays running
        // behind the walk back.
        if (HasStrayed()) {
            mEngagement.reset();
            if (mOwner)
                mOwner->PushTaskFront(
                    std::make_unique<MoveToPosition>(mUnitId, WaypointAt(mCurrent), true));
            return kRunning;
        }
        if (!mEngagement->HasStarted())
            mEngagement->Start();
        // Any result but running ends the engagement, whether it succeeded or not. The walk is
        // then routed anew, because the unit may stand far from where it left its route, and goes
        // on within this same update.
        if (mEngagement->Update() == kRunning)
            return kRunning;
        mEngagement.reset();
        if (!mWaypoints.empty())
            mWaypoints[std::size_t(mCurrent)]->RequestRoute(WaypointAt(mCurrent), true);
    } else if (LookForEngagement()) {
        // The new engagement is only stored by now; the next update starts it.
        return kRunning;
    }
    if (mWaypoints.empty())
        return kRunning;
    MoveToPosition& walk = *mWaypoints[std::size_t(mCurrent)];
    if (!walk.HasStarted())
        walk.Start();
    if (walk.Update() == kRunning)
        return kRunning;
    // A single way point is a post: the unit stays there (and routes again only after an
    // engagement took it away).
    if (GetWaypointCount() == 1)
        return kRunning;
    int32_t direction = mDirection;
    NextWaypoint(GetWaypointCount(), mLoop != 0, mCurrent, mPrevious, direction);
    mDirection = direction;
    // The walks are used again on every round, so the one coming up needs a new route even if it
    // was finished before.
    mWaypoints[std::size_t(mCurrent)]->RequestRoute(WaypointAt(mCurrent), true);
    return kRunning;
}

bool Patrol::LookForEngagement() {
    const GameThing* unit = GetUnit();
    if (!unit || !mOwner)
        return false;
    switch (MannerOf(unit)) {
    case kFighter: {
        const ContactInfo& contacts = mOwner->GetContacts();
        if (!contacts.Has(ContactInfo::kHostileTargetsFlag))
            return false;
        // An id of 0 means none, here and in the other searches.
        const int32_t enemy = contacts.NearestHostileTarget(unit->s.mPosition);
        if (!enemy)
            return false;
        Engage(UnitAI::MakeAttack(mUnitId, enemy, 1));
        // MakeAttack may give no task; the answer is then false and the unit walks on.
        return mEngagement != nullptr;
    }
    case kGatherer:
        return EngageAsGatherer(*unit);
    case kCrawler:
        return EngageAsCrawler(*unit);
    }
    return false;
}

// Crystals come before healing, and hurt creatures before hurt buildings, however near the later
// ones are. The owner has been checked by LookForEngagement.
bool Patrol::EngageAsGatherer(const GameThing& unit) {
    const ContactInfo& contacts = mOwner->GetContacts();
    if (const int32_t crystal = contacts.NearestCrystal(unit.s.mPosition)) {
        Engage(std::make_unique<CollectCrystal>(mUnitId, crystal));
        return true;
    }
    int32_t patient = FindPatient(unit, contacts.Creatures(), false);
    if (!patient)
        patient = FindPatient(unit, contacts.Buildings(), true);
    if (!patient)
        return false;
    Engage(std::make_unique<HealTask>(mUnitId, patient));
    return true;
}

int32_t Patrol::FindPatient(const GameThing& unit, const std::vector<int32_t>& ids,
                            bool buildings) const {
    // The balance is read once for the whole search, and a patient must be payable in all three
    // kinds at once: enough of two does not make up for a lack of the third.
    const std::array<float, 3> anima = GetAnimaAccounts().Balance(unit.s.mPlayerId);
    int32_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t id : ids) {
        const GameThing* object = FindUnitObject(id);
        if (!object || object->s.mPlayerId != unit.s.mPlayerId ||
            !(object->ObjectTypeBits & type_bits::kVObject))
            continue;
        // The type bit tested above is what allows this cast; the building and creature casts
        // below rest on their own bits in the same way.
        const auto& patient = static_cast<const VObject&>(*object);
        if (patient.vs.mCurHitPoints >= patient.vs.mTotalHitPoints)
            continue;
        bool affordable = true;
        for (int kind = 0; kind < 3; ++kind)
            affordable =
                affordable && anima[std::size_t(kind)] - patient.GetRequiredAnima(kind) >= kCanPay;
        if (!affordable)
            continue;
        if (buildings) {
            if (!(object->ObjectTypeBits & type_bits::kBuilding))
                continue;
            const auto& building = static_cast<const Building&>(*object);
            if (!building.IsComplete() || building.mWastingTimer > 0.0f)
                continue;
        } else {
            if (!(object->ObjectTypeBits & type_bits::kCreature) || id == mUnitId ||
                static_cast<const Creature&>(*object).sv.mWastingTimer > 0.0f)
                continue;
        }
        const float d = DistanceSquared(object->s.mPosition, unit.s.mPosition);
        // Only a strictly nearer patient replaces the best, so of two at the same distance the
        // earlier id stays.
        if (!best || d < bestDistance)
            best = id, bestDistance = d;
    }
    return best;
}

bool Patrol::EngageAsCrawler(const GameThing& unit) {
    const ContactInfo& contacts = mOwner->GetContacts();
    const int32_t fountain = contacts.NearestFountain(unit.s.mPosition);
    if (!fountain) {
        // The flag is cleared only when no fountain is in contact. Until then a fountain already
        // visited, or left by straying, does not draw the crawler back, and it can go on to look
        // for processors.
        mAtFountain = 0;
    } else if (!mAtFountain) {
        mAtFountain = 1;
        Engage(std::make_unique<SuckFountain>(mUnitId, fountain, true));
        return true;
    }
    // The nearest processor of the human side.
    std::vector<int32_t> processors;
    for (int32_t id : contacts.HumanSide())
        if (const GameThing* object = FindUnitObject(id); object && object->mName == kProcessorName)
            processors.push_back(id);
    const int32_t processor = ContactInfo::Nearest(processors, unit.s.mPosition);
    if (!processor) {
        mAtProcessor = 0;
        return false;
    }
    if (mAtProcessor)
        return false;
    // Set before the trip, so that the patrol, once its turn comes again, does not set out for the
    // processor still in contact.
    mAtProcessor = 1;
    // Walk there, then stand a moment at the processor before the patrol goes on.
    mOwner->PushTaskFront(std::make_unique<Frozen>(mUnitId, kProcessorPauseMs));
    // Pushed last and therefore in front: the walk comes first and the pause after it. The
    // processor can be dereferenced because the loop above kept only ids whose object was found.
    mOwner->PushTaskFront(MoveToObject::UntilTouching(unit, *FindUnitObject(processor)));
    return true;
}

// The running engagement hears of the event before an attack on a crawler may replace it. Such a
// counterattack keeps the event from the walk; otherwise the current walk gets it too.
int Patrol::HandleEvent(const EventMsg& event) {
    if (mEngagement)
        mEngagement->HandleEvent(event);
    const GameThing* unit = GetUnit();
    if (unit && MannerOf(unit) == kCrawler && event.GetType() == EventMsg::kAttacked) {
        const GameThing* attacker = FindUnitObject(event.mObject);
        if (attacker && attacker->s.mPlayerId != unit->s.mPlayerId) {
            Engage(UnitAI::MakeAttack(mUnitId, event.mObject, 1));
            return 0;
        }
    }
    if (!mWaypoints.empty())
        mWaypoints[std::size_t(mCurrent)]->HandleEvent(event);
    return 0;
}

bool Patrol::GetTargetPosition(Vector3& position) const {
    if (mWaypoints.empty())
        return false;
    position = WaypointAt(mCurrent);
    return true;
}

// Load reads these fields in this order. A previous of -1, for no leg yet, goes out as 4294967295
// and is turned back by the cast there.
void Patrol::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mCurrent));
    buffer.WriteU32(uint32_t(mPrevious));
    buffer.WriteU8(mLoop);
    buffer.WriteU32(uint32_t(mDirection));
    buffer.WriteU32(uint32_t(mWaypoints.size()));
    for (const auto& walk : mWaypoints)
        walk->Save(buffer);
    SaveSubTask(buffer, mEngagement.get());
}

bool Patrol::Load(Buffer& buffer) {
    // The 17 bytes are current, previous, loop, direction and count: 4 + 4 + 1 + 4 + 4.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 17, "Patrol", mUnitId))
        return false;
    uint32_t current = 0, previous = 0, direction = 0, count = 0;
    buffer.ReadU32(current);
    buffer.ReadU32(previous);
    buffer.ReadU8(mLoop);
    buffer.ReadU32(direction);
    buffer.ReadU32(count);
    // Each way point is a whole task record: a count the bytes left cannot hold is damage.
    if (!CheckRecordRoom(buffer, std::size_t(count) * kBaseRecordSize, "Patrol", mUnitId))
        return false;
    mWaypoints.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<Task> walk = Create(buffer);
        // The type must be known before the cast below, as Create makes whatever task the record
        // names.
        if (!walk || walk->GetType() != kMoveToPosition) {
            gDebugger << "Patrol of object " << mUnitId << ": way point " << i
                      << " is no walk; refused\n"
                      << std::flush;
            gDebugger.Flush();
            return false;
        }
        mWaypoints.emplace_back(static_cast<MoveToPosition*>(walk.release()));
    }
    // These indexes are later used on the way points unchecked, so a bad one is refused here. An
    // empty patrol passes with current 0 and previous -1; with 3 points current may be 0 to 2 and
    // previous -1 to 2.
    if (int32_t(current) < 0 || current >= std::max<uint32_t>(count, 1) || int32_t(previous) < -1 ||
        int32_t(previous) >= int32_t(count) || direction > 1) {
        gDebugger << "Patrol of object " << mUnitId << ": way point " << int32_t(current) << " of "
                  << count << " out of range; refused\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mCurrent = int32_t(current);
    mPrevious = int32_t(previous);
    mDirection = int32_t(direction);
    mLoop = mLoop ? 1 : 0;
    mFlag = mLoop;
    if (!LoadSubTask(buffer, kAnyType, mEngagement, "Patrol", mUnitId))
        return false;
    // The walks and the engagement were just made from the record, so the owner is handed down to
    // them again.
    SetOwner(mOwner);
    return true;
}
