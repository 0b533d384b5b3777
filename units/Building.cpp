/*
 * Carries a building from placement through payment and construction to its working life and
 * removal. Messages enter through HandleMessage, which does the building's part and mostly passes
 * them on to Scenery. Each tick takes one of three paths: wasting, construction, or thinking and
 * production on the host. They meet in mBuildProgress, which sets the scale, the animation clock
 * and the hit points gained while building. The host decides payment and damage; a client follows
 * by messages and works out the same steps between them.
 */
#include "units/Building.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/ServerFront.h"
#include "units/UnitSounds.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWastingTimerOff = -1.0f;
constexpr float kWastingThreshold = 1e-5f;
constexpr float kMaxWastingPassThrough = 0.9f;
constexpr float kWastingShare = 0.2f;

} // namespace

Building::Building() {
    ObjectTypeBits |= type_bits::kBuilding;
}

// A copy is a new building: it keeps the record's values and sounds, not the running state.
Building::Building(const Building& other)
    : Scenery(other), mStore(other.mStore), mBuildProgress(kPlacedProgress),
      mFullScale(other.mFullScale), mStartScaleFraction(other.mStartScaleFraction),
      mAnimStartProgress(other.mAnimStartProgress), mFullScaleProgress(other.mFullScaleProgress),
      mBuildTime(other.mBuildTime), mIntAttribute(other.mIntAttribute),
      mBuildCostFactor(other.mBuildCostFactor), mProductionCostFactor(other.mProductionCostFactor),
      mRecordValue1(other.mRecordValue1), mRecordValue2(other.mRecordValue2),
      mFreeProduction(other.mFreeProduction), mNameKey(other.mNameKey), mSounds(other.mSounds),
      mZotsKind(other.mZotsKind) {
    ObjectTypeBits |= type_bits::kBuilding;
    std::copy(std::begin(other.mCost), std::end(other.mCost), std::begin(mCost));
    HoldSounds(mSounds); // each building holds its own reference
}

Building::~Building() {
    mAI.reset(); // before the building is half gone
    WorldSound& sound = GetWorldSound();
    // Both production sounds are stopped by this building's id before UnloadSounds gives up the
    // references to them.
    sound.StopObjectSound(mSounds[kProductionSound], s.mId);
    sound.StopObjectSound(mSounds[kProductionDoneSound], s.mId);
    UnloadSounds();
}

void Building::UnloadSounds() {
    ReleaseSounds(mSounds);
}

// The record's plain cost, without the owner's cost factor; an index outside the anima kinds costs
// nothing.
float Building::GetRequiredAnima(int index) const {
    return index >= 0 && index < kAnimaKinds ? mCost[index] : 0.0f;
}

void Building::PlaySound(SoundSlot slot) const {
    if (mSounds[slot])
        GetWorldSound().PlaySoundAt(mSounds[slot], s.mPosition);
}

void Building::MakeControllerIfMissing() {
    if (!mAI)
        mAI = MakeController(*this);
}

int Building::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    WorldServerFront& server = GetServerFront();
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        // The building's block goes before Scenery's turn here and in the read below, so the two
        // orders must stay matched.
        if (arg1)
            WriteState(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadState(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgInitVisuals:
    case MsgInitVisualsAfterLoad: {
        MakeControllerIfMissing();
        const int result = Scenery::HandleMessage(id, arg1, arg2);
        SetAnimation(kAnimConstruction, true, false);
        // Zero seconds still matters: for an unfinished building the clock is worked out from the
        // build progress, not from the time passed.
        AdvanceAnimation(0.0f);
        PlaySound(kBuildSound);
        return result;
    }
    case MsgInitVisualsOnCreate: {
        MakeControllerIfMissing();
        // Comes before Scenery's turn, so that the base already meets the starting scale and the
        // single hit point.
        BeginConstruction();
        PlaySound(kBuildSound);
        const int result = Scenery::HandleMessage(id, arg1, arg2);
        SetAnimation(kAnimConstruction, true, false);
        // AdvanceAnimation leaves the clock alone until progress passes mAnimStartProgress, so it
        // has to start from zero here.
        mAnimClock = 0.0f;
        return result;
    }
    case MsgSpawnRemains:
        PlaySound(kDeathSound);
        if (mAI)
            mAI->OnUnitMessage(kControllerDeath, arg1, 0);
        break;
    case MsgTick:
    case MsgClientTick:
        if (arg1)
            Tick(*reinterpret_cast<const float*>(arg1), id == MsgTick);
        break;
    case MsgDamage:
        // A hive cries out only to its own player; other buildings are heard whoever owns them.
        if (!(ObjectTypeBits & type_bits::kHiveBld) || s.mPlayerId == server.GetLocalPlayer())
            PlaySound(kHurtSound);
        break;
    case MsgVisualsAfterLoad:
        if (arg1)
            MakeControllerIfMissing(); // an instance read from the scenario
        break;
    case MsgSetId: {
        const int result = Scenery::HandleMessage(id, arg1, arg2);
        MakeControllerIfMissing(); // made with the new id
        return result;
    }
    case MsgRead:
        // Scenery reads its part of the record first, and the building's values are read from
        // where it leaves the stream.
        if (!Scenery::HandleMessage(id, arg1, arg2) || !arg1)
            return 0;
        return ReadBuildingRecord(*reinterpret_cast<std::istream*>(arg1)) ? 1 : 0;
    case kMsgConstructing:
    case kMsgConstructionPaused:
        // On a client this flag is what lets Tick run ConstructionStep; the host sets it again for
        // itself at each step.
        mConstructing = id == kMsgConstructing ? 1 : 0;
        break;
    case kMsgWasting:
        // Not the base's removal message for a building: it switches the wasting.
        if (server.IsServer())
            mWastingTimer = arg1 ? kWastingPeriod : kWastingTimerOff;
        return 0;
    case MsgRemoved:
        if (server.IsServer())
            RecalculatePlayerAnima(s.mPlayerId);
        // The effects are world objects of their own, known here only by id, so they must be taken
        // away with the building.
        RemoveDebris();
        StopZots();
        break;
    case kMsgSelected:
        if (s.mPlayerId == server.GetLocalPlayer() && mSounds[kInterfaceSound])
            PlaySound(kInterfaceSound);
        return 0;
    case MsgDump:
        if (arg1)
            Dump(*reinterpret_cast<Debugger*>(arg1));
        break;
    default:
        break;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}

void Building::BeginConstruction() {
    // Taken before SetScale shrinks the building, since every later construction scale is a
    // fraction of this one.
    mFullScale = vs.mScale;
    mBuildProgress = 0.0f;
    mHitPointCarry = 0.0f;
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    vs.mCurHitPoints = 1;
    SetScale(mFullScale * mStartScaleFraction);
    // Fixed for the whole construction, so a later change in the player's rate does not move the
    // price being paid. GetFullCost asks for the rate afresh.
    mBuildCostFactor = OwnersCostFactor();
}

// A player's rate raises what buildings cost, never what a hive costs.
float Building::OwnersCostFactor() const {
    return (ObjectTypeBits & type_bits::kHiveBld) ? 1.0f : GetPlayerRateFactor(s.mPlayerId);
}

void Building::Tick(float seconds, bool host) {
    // Wasting comes first: while its timer runs, the building neither rises, thinks nor produces.
    if (mWastingTimer > kWastingThreshold) {
        Waste(seconds, host);
    } else if (mBuildProgress < kCompleteProgress) {
        // A client follows the host's construction only while the host says it is paid for.
        if (host || mConstructing)
            ConstructionStep(seconds, host);
    } else if (host) {
        if (mAI)
            mAI->Update(seconds);
        if (mProductionPrototype)
            ProductionStep(seconds);
    }
    if (!mAnimPlaying && HasAnimator()) {
        if (mProductionPrototype)
            SetAnimation(kAnimProduction, true, true);
        else
            PlayIdleAnimation();
    }
    if (mProductionPrototype)
        StartZots();
    else
        StopZots();
}

void Building::Waste(float seconds, bool host) {
    mWastingTimer -= seconds;
    if (mWastingTimer > 0.0f)
        return;
    // Restarted before the host check, so a client's timer keeps running although it deals no
    // damage.
    mWastingTimer = kWastingPeriod;
    if (!host)
        return;
    const float passThrough =
        std::min(float(vs.mResistance[kWastingDamageType]) / 255.0f, kMaxWastingPassThrough);
    // An immune building does not waste away.
    if (passThrough <= 0.0f)
        return;
    // Dividing by the pass-through asks for more damage where less gets through. With 1000 hit
    // points, a resistance value of 255 is capped at 0.9 and gives 222, while 51 (a fifth) gives
    // 1000. The message carries the amount above the low byte, which holds the damage type.
    const int32_t amount = int32_t(0.5f + kWastingShare * float(vs.mTotalHitPoints) / passThrough);
    // Named attacker 0: damage from oneself would count a tenth only.
    HandleMessage(MsgDamage, kWastingDamageType | (amount << 8), 0);
}

void Building::ConstructionStep(float seconds, bool host) {
    const uint8_t wasConstructing = mConstructing;
    // Set hopefully at each host step and cleared below if payment fails, so a stalled building
    // tries again every tick and resumes once its owner can pay.
    if (host)
        mConstructing = mBuildProgress < kCompleteProgress ? 1 : 0;
    float cost[kAnimaKinds], due[kAnimaKinds];
    for (int i = 0; i < kAnimaKinds; ++i) {
        cost[i] = GetBuildCost(i);
        const float rest = std::max(0.0f, cost[i] - mPaid[i]);
        // No time to build in pays the rest at once.
        const float step = mBuildTime > 0.0f ? cost[i] / mBuildTime * seconds : rest;
        // A kind costing 300 with a build time of 60 takes 0.5 in a step of 0.1 seconds, but only
        // 0.2 if that is all that remains.
        due[i] = std::max(0.0f, std::min(rest, step));
    }
    const float total = SumOfKinds(cost);
    const bool paid =
        !host || mFreeProduction || SpendPlayerAnima(s.mPlayerId, due[0], due[1], due[2]);
    if (!paid) {
        mConstructing = 0;
        // Nothing is added to mPaid on a refused payment, so progress stands still.
        StopDebris();
    } else if (!(total > 0.0f)) {
        // A building without a price is finished at its first step, which also keeps the division
        // by total below from meeting zero.
        CompleteConstruction(kPlacedProgress);
    } else {
        for (int i = 0; i < kAnimaKinds; ++i)
            mPaid[i] += due[i];
        const float progress = std::min(SumOfKinds(mPaid) / total, 1.0f);
        // Hit points are whole, so the fraction is carried over. With 500 in total and 0.001
        // progress a step, the first step adds none and carries 0.5, and the second adds one.
        // Adding gains, rather than setting hit points from progress, keeps damage taken
        // meanwhile.
        const float gain = float(vs.mTotalHitPoints) * (progress - mBuildProgress) + mHitPointCarry;
        const float whole = std::floor(gain);
        mHitPointCarry = gain - whole;
        mBuildProgress = progress;
        bool allPaid = true;
        // The tolerance lets small rounding remainders in each kind count as paid.
        for (int i = 0; i < kAnimaKinds; ++i)
            allPaid = allPaid && cost[i] - mPaid[i] < kPaidTolerance;
        if (progress >= kCompleteProgress || allPaid) {
            CompleteConstruction(kConstructedProgress);
        } else {
            vs.mCurHitPoints =
                std::max(1, std::min(vs.mTotalHitPoints, vs.mCurHitPoints + int32_t(whole)));
            StartDebris();
        }
    }
    UpdateConstructionScale();
    // Sent only when the flag changes, not at every step.
    if (host && mConstructing != wasConstructing)
        GetWorldGame().SendMessageToObject(
            this, mConstructing ? kMsgConstructing : kMsgConstructionPaused, 0, 0);
}

// Fills the hit points whatever damage was taken, and leaves the scale alone: callers follow it
// with UpdateConstructionScale.
void Building::CompleteConstruction(float progress) {
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    vs.mCurHitPoints = vs.mTotalHitPoints;
    mHitPointCarry = 0.0f;
    mBuildProgress = progress;
    mConstructing = 0; // the pause message tells the clients the construction is over
    PlaySound(kCompleteSound);
    GetWorldShell().OnTaskChanged(s.mId);
    RemoveDebris();
}

// What building it from the start would cost its owner now.
void Building::GetFullCost(float cost[kAnimaKinds]) const {
    const float factor = OwnersCostFactor();
    for (int kind = 0; kind < kAnimaKinds; ++kind)
        cost[kind] = mCost[kind] * factor;
}

void Building::StandComplete(float healthShare) {
    CompleteConstruction(kConstructedProgress);
    UpdateConstructionScale();
    const float share = std::clamp(healthShare, 0.0f, 1.0f);
    // Must follow CompleteConstruction, which fills the hit points. A quarter of 350 rounds to 88,
    // and a share of zero still leaves one.
    vs.mCurHitPoints = std::max(1, int32_t(std::lround(float(vs.mTotalHitPoints) * share)));
}

void Building::UpdateConstructionScale() {
    float fraction = 1.0f;
    // Grows evenly from the starting fraction: from 0.2, with full scale due at progress 0.5,
    // progress 0.25 gives 0.6. A mFullScaleProgress of zero does not get here, so it is not
    // divided by.
    if (mBuildProgress < mFullScaleProgress)
        fraction = mStartScaleFraction +
                   (1.0f - mStartScaleFraction) * mBuildProgress / mFullScaleProgress;
    SetScale(mFullScale * fraction);
}

void Building::AdvanceAnimation(float seconds) {
    if (IsComplete()) {
        mAnimClock += seconds;
        return;
    }
    // The construction animation is spread over the progress left after its start: starting at 0.5
    // with length 4, progress 0.75 puts the clock at 2. It halts whenever payment does.
    if (mBuildProgress > mAnimStartProgress)
        mAnimClock =
            (mBuildProgress - mAnimStartProgress) * mAnimLength / (1.0f - mAnimStartProgress);
}

float Building::GetExperienceValue() const {
    // Half the dearest kind, scaled by progress: costs of 300, 100 and 0 give 75 at progress 0.5,
    // and 165 once construction has set progress to 1.1.
    return std::max({mCost[0], mCost[1], mCost[2]}) * mBuildProgress * 0.5f;
}

void Building::Dump(Debugger& log) const {
    log << "mCost : " << mCost[0] << ' ' << mCost[1] << ' ' << mCost[2] << '\n';
    log << "mAnimaCapacity : " << mStore.mCapacity[0] << ' ' << mStore.mCapacity[1] << ' '
        << mStore.mCapacity[2] << '\n';
    log << "mAnimaStored : " << mStore.mStored[0] << ' ' << mStore.mStored[1] << ' '
        << mStore.mStored[2] << '\n';
    log << "mBuildProgress : " << mBuildProgress << '\n';
    log << "mProductionIndex : " << mProductionIndex << '\n' << std::flush;
}

Fence::Fence() {
    ObjectTypeBits |= type_bits::kFence;
}

Fence::Fence(const Fence& other) : Building(other) {
    ObjectTypeBits |= type_bits::kFence;
}
