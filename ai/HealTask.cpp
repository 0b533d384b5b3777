/*
 * Walks a healer to its patient and then restores hit points in chunks. Each update moves the walk
 * first; while that is not done, mHealing stays clear, so time spent walking heals nothing. Once
 * there, ChunkToHeal turns the time since mTimer.start into hit points, CostOf prices them, and
 * after payment the patient is sent a negative damage message. The start time moves on only when a
 * chunk is due, which lets short spans add up.
 */
#include "ai/HealTask.h"

#include "ai/AnimaAccounts.h"
#include "foundation/Buffer.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

namespace {

VObject* FindPatient(int32_t id) {
    GameThing* object = FindUnitObject(id);
    return object && (object->ObjectTypeBits & type_bits::kVObject) ? static_cast<VObject*>(object)
                                                                    : nullptr;
}

bool IsUnderConstruction(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kBuilding) &&
           static_cast<const Building&>(object).GetBuildProgress() < Building::kCompleteProgress;
}

// A healer that is missing or not a creature has rate 0, for which ChunkToHeal always gives 0.
float HealRateOf(const GameThing* healer) {
    return healer && (healer->ObjectTypeBits & type_bits::kCreature)
               ? static_cast<const Creature*>(healer)->p.mAiParam1
               : 0.0f;
}

} // namespace

HealTask::HealTask() : Task(kHeal, 0) {}

HealTask::HealTask(int32_t unitId, int32_t patientId, bool stopWhenUnaffordable)
    : Task(kHeal, unitId), mPatientId(patientId),
      mStopWhenUnaffordable(stopWhenUnaffordable ? 1 : 0) {}

int32_t HealTask::ChunkToHeal(float rate, uint32_t elapsedMs, int32_t missing) {
    // Written as a negation so that a rate that is not a number is turned away too.
    if (missing <= 0 || !(rate > 0.0f))
        return 0;
    const double healed = std::trunc(double(rate) * double(elapsedMs) * 0.001);
    // At rate 2.5, 1000 ms give 2 points, which is held back as 0 if 50 are missing but returned
    // if just 2 are; 1800 ms give 4, enough for a chunk. The cap is applied before the cast, so a
    // very long span cannot overflow the integer.
    const int32_t amount = int32_t(std::min<double>(healed, missing));
    return amount < kLeastChunk && amount != missing ? 0 : amount;
}

std::array<float, 3> HealTask::CostOf(const std::array<float, 3>& required, int32_t total,
                                      int32_t amount) {
    std::array<float, 3> cost{};
    if (total <= 0) // nothing to share the cost over: healing such a patient is free
        return cost;
    // A patient that cost 100 of a kind and has 200 hit points pays 100 / 200 * 10 * 0.5 = 2.5 of
    // it for 10 points. Kinds at or below kNoCost stay at 0.
    for (int kind = 0; kind < 3; ++kind)
        if (required[kind] > kNoCost)
            cost[kind] = required[kind] / float(total) * float(amount) * kCostShare;
    return cost;
}

void HealTask::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mWalk)
        mWalk->SetOwner(owner);
}

// The walk is set up and started even when the result is false. Update ignores the result, as it
// has already checked for both a missing patient and one under construction.
bool HealTask::Start() {
    mStarted = 1;
    mTimer.start = GetTaskClock();
    const GameThing* patient = FindUnitObject(mPatientId);
    if (!mWalk) {
        const GameThing* unit = GetUnit();
        mWalk = std::make_unique<MoveToObject>(mUnitId, mPatientId);
        mWalk->SetOwner(mOwner);
        // Collision radii of 5 and 7 give an arrival distance of 24. It is set only when the walk
        // is made, not on later starts.
        mWalk->SetArrivalDistance(
            patient && unit
                ? (patient->GetCollisionRadius() + unit->GetCollisionRadius()) * kArrivalFactor
                : 0.0f);
    }
    mWalk->Start();
    return patient && !IsUnderConstruction(*patient);
}

int HealTask::Update() {
    if (IsAborted())
        return kAborted;
    VObject* patient = FindPatient(mPatientId);
    // A healer cannot be its own patient.
    if (!patient || mPatientId == mUnitId)
        return kAborted;
    // A building still going up is finished by its owner's payments, not healed.
    if (IsUnderConstruction(*patient))
        return kFailed;
    if (!mWalk)
        Start();
    const int walking = mWalk->Update();
    if (walking != kDone) {
        mHealing = 0;
        return walking;
    }
    const uint32_t now = GetTaskClock();
    // The first update after arrival starts the clock, so no time has passed yet and the first
    // chunk is 0 unless the patient needs nothing.
    if (!mHealing) {
        mHealing = 1;
        mTimer.start = now;
    }
    const int32_t total = patient->vs.mTotalHitPoints;
    const int32_t missing = total - patient->vs.mCurHitPoints;
    if (missing > 0) {
        GameThing* healer = GetUnit();
        const int32_t amount = ChunkToHeal(HealRateOf(healer), now - mTimer.start, missing);
        if (amount == 0)
            return kRunning;
        const std::array<float, 3> required = {patient->GetRequiredAnima(0),
                                               patient->GetRequiredAnima(1),
                                               patient->GetRequiredAnima(2)};
        const int32_t player = healer ? healer->s.mPlayerId : 0;
        if (GetAnimaAccounts().Spend(player, CostOf(required, total, amount))) {
            // An amount of 5 becomes -5 * 256 = -1280, which leaves the low byte 0 for the type.
            // The shift is done unsigned because shifting a negative value left is undefined in
            // older C++.
            const int32_t value = int32_t(uint32_t(-amount) << 8); // type 0: a negative amount
            SendUnitMessage(patient, MsgDamage, value, mUnitId);
            if (healer)
                SendUnitMessage(healer, Creature::kMsgExperience, amount, 0);
        } else if (mStopWhenUnaffordable) {
            return kDone;
        }
        // Also reached when the payment failed and the task is to go on: that span is forfeited,
        // and the next try comes after a new chunk has built up.
        mTimer.start = now;
    }
    // The hit points are read again, so healing that has already been applied can end the task in
    // this same update.
    return patient->vs.mCurHitPoints < patient->vs.mTotalHitPoints ? kRunning : kDone;
}

int HealTask::HandleEvent(const EventMsg& event) {
    return mWalk ? mWalk->HandleEvent(event) : 0;
}

void HealTask::Abort() {
    if (mWalk)
        mWalk->Abort();
    mAborted = 1;
}

bool HealTask::GetTargetPosition(Vector3& position) const {
    const GameThing* patient = FindUnitObject(mPatientId);
    if (!patient)
        return false;
    position = patient->s.mPosition;
    return true;
}

void HealTask::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveSubTask(buffer, mWalk.get());
    buffer.WriteU32(uint32_t(mPatientId));
    buffer.WriteU32(mTimer.start);
    buffer.WriteU32(mTimer.duration);
    buffer.WriteU8(mHealing);
    buffer.WriteU8(mStopWhenUnaffordable);
}

bool HealTask::Load(Buffer& buffer) {
    // The walk comes first in this record, ahead of the 14 bytes of plain fields: three values of
    // four bytes and two single bytes.
    if (!Task::Load(buffer) || !LoadSubTaskAs(buffer, kMoveToObject, mWalk, "Heal", mUnitId) ||
        !CheckRecordRoom(buffer, 14, "Heal", mUnitId))
        return false;
    uint32_t patient = 0;
    buffer.ReadU32(patient);
    buffer.ReadU32(mTimer.start);
    buffer.ReadU32(mTimer.duration);
    buffer.ReadU8(mHealing);
    buffer.ReadU8(mStopWhenUnaffordable);
    mPatientId = int32_t(patient);
    SetOwner(mOwner);
    return true;
}
