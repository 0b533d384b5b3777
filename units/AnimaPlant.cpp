/*
 * Runs two buildings: one draws anima from a fountain in reach and pays it to its player, the
 * other scales a model part with how full its store is. HandleMessage is the entry to both and
 * hands most messages on to Building. The host's tick runs Collect, which finds a fountain, draws
 * from it and sends kMsgPlantState when the outcome changes; clients take that message in
 * ApplyState to match sound and spray. Both test the old mCollecting before setting it, so the
 * sound starts and stops once per change.
 */
#include "units/AnimaPlant.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/ServerFront.h"
#include "units/Sprays.h"
#include "world/BufferFields.h"
#include "world/Fountain.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace {

// The kind of anima a fountain gives (its colour) and how fast it is drawn.
int32_t FountainKind(const Fountain& fountain) {
    return int32_t(std::min<uint32_t>(fountain.mSprayColour, kAnimaKinds - 1));
}

float FountainRate(const Fountain& fountain) {
    return fountain.mFountainValue > 0 ? float(fountain.mFountainValue)
                                       : AnimaPlant::kDefaultDrawRate;
}

// Height is left out, so a fountain on a slope counts by its distance on the map.
float GroundDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

bool ScaleModelPart(VObject& object, const String& part, float scale) {
    ObjectAnimator* animator = object.GetAnimator();
    return animator && !IsEmptyName(part) && animator->SetPartScale(part, scale);
}

AnimaPlant::AnimaPlant() {
    ObjectTypeBits |= type_bits::kAnimaPlant;
}

// Takes over the settings read by MsgRead but not the running state, such as the fountain id. The
// sound is loaded once more because each plant's destructor unloads it.
AnimaPlant::AnimaPlant(const AnimaPlant& other)
    : Building(other), mTapRadius(other.mTapRadius), mNodeStartScale(other.mNodeStartScale),
      mNodeEndScale(other.mNodeEndScale), mNodeName(other.mNodeName),
      mCollectSound(other.mCollectSound) {
    ObjectTypeBits |= type_bits::kAnimaPlant;
    if (mCollectSound)
        GetWorldSound().LoadSound(mCollectSound);
}

AnimaPlant::~AnimaPlant() {
    if (mCollectSound) {
        WorldSound& sound = GetWorldSound();
        sound.StopObjectSound(mCollectSound, s.mId);
        sound.UnloadSound(mCollectSound);
    }
}

int AnimaPlant::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            // MsgReadState reads these five fields in the same order and widths, 12 bytes
            // together; Building's handler runs after them.
            buffer.WriteF32(mDrawAccumulator);
            buffer.WriteI32(mFountainId);
            buffer.WriteI16(int16_t(mAnimaKind));
            buffer.WriteU8(mBursting);
            buffer.WriteU8(mCollecting);
        }
        break;
    case MsgReadState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            if (!buffer.GetCursor())
                break;
            if (!CheckRecordRoom(buffer, kSaveRecordSize, "Anima plant state", s.mId))
                return 0;
            int16_t kind = 0;
            buffer.ReadF32(mDrawAccumulator);
            buffer.ReadI32(mFountainId);
            buffer.ReadI16(kind);
            buffer.ReadU8(mBursting);
            buffer.ReadU8(mCollecting);
            // -1 stands for no kind. Values out of range are pulled in, and a NaN accumulator is
            // zeroed below, as it would never reach 1 and the plant would pay nothing.
            mAnimaKind = std::clamp<int32_t>(kind, -1, kAnimaKinds - 1);
            if (!std::isfinite(mDrawAccumulator) || mDrawAccumulator < 0.0f)
                mDrawAccumulator = 0.0f;
        }
        break;
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        mBurstId = 0;
        break;
    case MsgTick:
    case MsgClientTick:
        if (arg1) {
            const float seconds = *reinterpret_cast<const float*>(arg1);
            if (!IsComplete())
                UpdateGrowingPart();
            else if (id == MsgTick)
                Collect(seconds); // clients follow the host's state messages
        }
        break;
    case MsgRead: {
        mBurstId = 0;
        // Building's part of the record comes first in the stream, so it is read before these
        // fields; returning from here keeps Building from reading twice.
        if (!Building::HandleMessage(id, arg1, arg2) || !arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        if (!ReadRecordF32(file, mTapRadius) || !ReadRecordF32(file, mNodeStartScale) ||
            !ReadRecordF32(file, mNodeEndScale) ||
            !ReadNameField(file, kNameFieldSize, mNodeName) || !ReadSoundSpec(file, mCollectSound))
            return 0;
        if (mCollectSound)
            GetWorldSound().LoadSound(mCollectSound); // released by the destructor
        return 1;
    }
    case MsgDump:
        if (arg1) {
            Debugger& log = *reinterpret_cast<Debugger*>(arg1);
            log << "mFountainId : " << mFountainId << '\n';
            log << "mCollecting : " << int(mCollecting) << '\n';
            log << "mDrawAccumulator : " << mDrawAccumulator << '\n' << std::flush;
        }
        break;
    case kMsgPlantState:
        // The server has set these values in Collect already.
        if (!GetServerFront().IsServer())
            ApplyState(arg1, arg2);
        return 0;
    case MsgRemoved:
        mBursting = 0;
        StopBurst();
        break;
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}

void AnimaPlant::ApplyState(intptr_t state, intptr_t bursting) {
    WorldSound& sound = GetWorldSound();
    // State is the kind plus 1 while collecting, 0 or negative when not: kind 2 arrives as 3, and
    // its end as -3 or 0.
    if (state > 0) {
        mBursting = bursting == 1 ? 1 : 0;
        mAnimaKind = std::clamp<int32_t>(int32_t(state) - 1, 0, kAnimaKinds - 1);
        if (mCollectSound && !mCollecting)
            sound.PlayObjectSound(mCollectSound, s.mId);
        mCollecting = 1;
    } else {
        if (mCollectSound && mCollecting)
            sound.StopObjectSound(mCollectSound, s.mId);
        mCollecting = 0;
        mBursting = 0;
    }
    if (mBursting)
        StartBurst();
    else
        StopBurst();
}

Fountain* AnimaPlant::FindTappedFountain() {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return nullptr;
    // The remembered fountain is kept as long as it is found, without a look at its distance;
    // Collect checks that and clears the id through StopCollecting, so the next tick searches
    // anew.
    auto* fountain =
        dynamic_cast<Fountain*>(mFountainId > 0 ? objects->Find(mFountainId) : nullptr);
    if (!fountain) {
        fountain =
            dynamic_cast<Fountain*>(objects->FindNearestFreeFountain(s.mPosition, mTapRadius));
        if (fountain)
            mFountainId = fountain->s.mId;
    }
    return fountain;
}

void AnimaPlant::Collect(float seconds) {
    const uint8_t wasCollecting = mCollecting, wasBursting = mBursting;
    const int32_t oldKind = mAnimaKind;
    Fountain* fountain = FindTappedFountain();
    bool mayTap = false;
    if (fountain) {
        const uint32_t self = uint32_t(s.mId);
        const bool holdsSlot =
            std::find(std::begin(fountain->mDrawers), std::end(fountain->mDrawers), self) !=
            std::end(fountain->mDrawers);
        // A plant among the drawers may go on even when the fountain is dormant or full; a
        // newcomer needs one that isn't dormant and has a free slot.
        mayTap =
            holdsSlot || (fountain->mState != Fountain::Dormant && fountain->HasFreeDrawerSlot());
    }
    if (mayTap && !(mImmobileTime > 0.0f) &&
        GroundDistance(s.mPosition, fountain->s.mPosition) < mTapRadius) {
        if (mCollectSound && !mCollecting)
            GetWorldSound().PlayObjectSound(mCollectSound, s.mId);
        mCollecting = 1;
        mBursting = 1;
        mAnimaKind = FountainKind(*fountain);
        // At rate 5 and 0.3 s a tick, the first tick makes 1.5, asks 1 and keeps 0.5; the second
        // makes 2.0 and asks 2. That is 3 in 0.6 s.
        mDrawAccumulator += FountainRate(*fountain) * seconds;
        // Whole units only: what was asked leaves the accumulator, what was got is credited,
        // so the income is the rate times the time at any frame rate.
        if (mDrawAccumulator >= 1.0f) {
            const float asked = std::floor(mDrawAccumulator);
            const float got = fountain->DrawAnima(asked, uint32_t(s.mId));
            if (got > 0.0f)
                IncreasePlayerAnima(s.mPlayerId, got, mAnimaKind);
            else
                mBursting = 0;
            // The request is taken off even when the fountain gave less, so no backlog builds up
            // while it is dry.
            mDrawAccumulator -= asked;
        }
    } else {
        StopCollecting();
    }
    if (!mCollecting && mBursting) {
        mBursting = 0;
        mAnimaKind = -1;
    }
    if (mBursting && !FindWorldObject(mBurstId))
        StartBurst();
    else if (!mBursting)
        StopBurst();
    if (mCollecting != wasCollecting || mBursting != wasBursting || mAnimaKind != oldKind) {
        const intptr_t state = mCollecting ? mAnimaKind + 1 : -(mAnimaKind + 1);
        GetWorldGame().SendMessageToObject(this, kMsgPlantState, state, mBursting);
    }
}

void AnimaPlant::StopCollecting() {
    if (mCollectSound && mCollecting)
        GetWorldSound().StopObjectSound(mCollectSound, s.mId);
    mCollecting = 0;
    mFountainId = -1;
}

void AnimaPlant::UpdateGrowingPart() {
    float scale = mNodeStartScale;
    // Grows in a straight line from mAnimStartProgress to completion. From scale 0.2 to 1.0 with a
    // start at 0.5, progress 0.75 gives 0.2 + 0.25 * 0.8 / 0.5 = 0.6.
    if (mBuildProgress >= mAnimStartProgress)
        scale += (mBuildProgress - mAnimStartProgress) * (mNodeEndScale - mNodeStartScale) /
                 (1.0f - mAnimStartProgress);
    if (scale != mNodeScale && !IsEmptyName(mNodeName)) {
        ScaleModelPart(*this, mNodeName, scale);
        mNodeScale = scale;
    }
}

// Unless it is hurt, a finished plant that isn't collecting gets no clock here, so its motion
// stands still until it taps again.
void AnimaPlant::AdvanceAnimation(float seconds) {
    if (mAnimation == kAnimHurt) {
        mAnimClock += seconds;
    } else if (IsComplete() && mCollecting) {
        mAnimClock += seconds;
        // The spray bursts again at four points of the working motion.
        const int32_t frame = int32_t((mAnimClock - mAnimStart) / kFrameSeconds);
        const int32_t last = frame < mLastFrame ? -1 : mLastFrame; // the motion began again
        // A pulse fires when the frame passes it, even if frames are skipped: going from 33 to 36
        // passes 35. After a wrap from 95 to 10, last is -1 and pulse 9 fires.
        for (int32_t pulse : {9, 35, 61, 88})
            if (last < pulse && frame >= pulse)
                if (auto* burst = dynamic_cast<AnimaBurst*>(FindWorldObject(mBurstId)))
                    burst->Restart(mAnimaKind);
        mLastFrame = frame;
    } else if (!IsComplete()) {
        Building::AdvanceAnimation(seconds);
    }
}

StorageBldg::StorageBldg() {
    ObjectTypeBits |= type_bits::kStorageBldg;
}

StorageBldg::StorageBldg(const StorageBldg& other)
    : Building(other), mMaxNodeScale(other.mMaxNodeScale), mNodeName(other.mNodeName) {
    ObjectTypeBits |= type_bits::kStorageBldg;
}

int StorageBldg::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgTick:
    case MsgClientTick:
        if (IsComplete())
            UpdateFill();
        break;
    case MsgRead: {
        if (!Building::HandleMessage(id, arg1, arg2) || !arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        return ReadRecordF32(file, mMaxNodeScale) && ReadNameField(file, kNameFieldSize, mNodeName)
                   ? 1
                   : 0;
    }
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}

float StorageBldg::FillScale() const {
    const float capacity = SumOfKinds(mStore.mCapacity);
    // Without capacity there is no fill to compute, and the part gets scale 1; the negated test
    // also catches NaN.
    if (!(capacity > 0.0f))
        return 1.0f;
    const float fill = std::clamp(SumOfKinds(mStore.mStored) / capacity, 0.0f, 1.0f);
    // Empty gives 1, full gives mMaxNodeScale: with a maximum of 3, half full is 0.5 * 2 + 1 = 2.
    return fill * (mMaxNodeScale - 1.0f) + 1.0f;
}

void StorageBldg::UpdateFill() {
    const float scale = FillScale();
    // Compared with the scale last set, so the model is touched only when the fill changes.
    if (scale != mNodeScale && !IsEmptyName(mNodeName)) {
        ScaleModelPart(*this, mNodeName, scale);
        mNodeScale = scale;
    }
}
