// The kinds of scenery with behaviour of their own: plants, relics, crystals and the mother
// ship.

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/Scenery.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <bit>
#include <istream>

namespace {

constexpr float kSmokeValue = 0.8f;

bool IsTick(int id) {
    return id == MsgTick || id == MsgClientTick;
}

void RemoveSelf(const GameThing& object) {
    WorldServerFront& server = GetServerFront();
    server.RemoveObject(server.GetLocalPlayer(), object.s.mId);
}

} // namespace

Foliage::Foliage() {
    ObjectTypeBits |= type_bits::kFoliage;
}

Foliage::Foliage(const Foliage& other) : Scenery(other) {
    ObjectTypeBits |= type_bits::kFoliage;
}

int Foliage::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // The first tick that finds nothing playing starts the idle animation; the tick still goes on
    // to Scenery.
    if (IsTick(id) && HasIdleAnimation() && !mAnimPlaying)
        PlayIdleAnimation();
    // The removal's smoke comes here and again from Scenery's handling: two puffs.
    if (id == MsgRemoved)
        SpawnGibs();
    return Scenery::HandleMessage(id, arg1, arg2);
}

// Scenery's removal code reaches this through the virtual call; without an "Explosion1" effect
// template no smoke is made.
void Foliage::SpawnGibs() {
    if (GameThing* smoke = SpawnEffect("Explosion1", s.mPosition))
        GetWorldGame().SetUpSmoke(*smoke, kSmokeValue);
}

MarkerRelic::MarkerRelic() {
    ObjectTypeBits |= type_bits::kMarkerRelic;
}

MarkerRelic::MarkerRelic(const MarkerRelic& other)
    : Scenery(other), mRelicSound(other.mRelicSound) {
    ObjectTypeBits |= type_bits::kMarkerRelic;
}

int MarkerRelic::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (IsTick(id) && HasIdleAnimation() && !mAnimPlaying)
        PlayIdleAnimation();
    if (id == MsgRead) {
        if (!arg1)
            return 0;
        // Scenery has to consume its part first, since the relic's sound name follows it in the
        // same stream.
        const int read = Scenery::HandleMessage(id, arg1, arg2);
        return read && ReadSoundFileName(*reinterpret_cast<std::istream*>(arg1), mRelicSound) ? 1
                                                                                              : 0;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}

AnimaCrystal::AnimaCrystal() {
    ObjectTypeBits |= type_bits::kAnimaCrystal;
}

AnimaCrystal::AnimaCrystal(const AnimaCrystal& other)
    : Scenery(other), mAnimaAmount(other.mAnimaAmount), mAnimaKind(other.mAnimaKind) {
    ObjectTypeBits |= type_bits::kAnimaCrystal;
}

// The top of the bounds is what counts: at z 2 with max.z 3 the top is 5, which is submerged at
// water level 5 but not at 4.9. An object placed with kFloatOnWater never counts as submerged.
bool AnimaCrystal::IsSubmerged() const {
    return !(vs.mPlacement & kFloatOnWater) &&
           s.mPosition.z + mBounds.max.z <= GetWorldGround().GetWaterLevel();
}

int AnimaCrystal::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            // State buffers hold the kind before the amount, the reverse of the scenario record;
            // the write and read cases must keep the same order.
            buffer->WriteI16(mAnimaKind);
            buffer->WriteI16(mAnimaAmount);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            buffer->ReadI16(mAnimaKind);
            buffer->ReadI16(mAnimaAmount);
        }
        break;
    case MsgRead: {
        if (!arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        int32_t amount = 0, kind = 0;
        // Both values are read before either is stored, so a short record leaves the fields as
        // they were. The file holds 32 bits for each and the fields 16, so an amount must not
        // exceed 32767.
        if (!Scenery::HandleMessage(id, arg1, arg2) || !ReadI32(file, amount) ||
            !ReadI32(file, kind))
            return 0;
        mAnimaAmount = int16_t(amount);
        mAnimaKind = int16_t(kind);
        return 1;
    }
    case MsgTick:
    case MsgClientTick:
        // Once the removal is requested the tick ends here, and Scenery does not see it.
        if (IsSubmerged()) {
            RemoveSelf(*this);
            return 0;
        }
        break;
    default:
        break;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}

MotherShip::MotherShip() {
    mTypeBits2 |= type_bits::kMotherShip;
}

// mLeaving and mLeaveTimer are not copied, so a clone starts with no countdown running, whatever
// the original was doing.
MotherShip::MotherShip(const MotherShip& other)
    : Scenery(other), mLeaveDelay(other.mLeaveDelay), mLeaveRatio(other.mLeaveRatio),
      mShipSound1(other.mShipSound1), mShipSound2(other.mShipSound2),
      mShipSound3(other.mShipSound3) {
    mTypeBits2 |= type_bits::kMotherShip;
}

MotherShip::~MotherShip() {
    for (uint16_t id : {mShipSound1, mShipSound2, mShipSound3})
        if (id)
            GetWorldSound().UnloadSound(id);
}

// The countdown step stands before the test that starts it, so a countdown begun in this tick
// first loses time in the next. With a ratio of 0.25 and 1000 total points, 250 points do nothing
// and 249 set the timer to mLeaveDelay; a delay of 10 with ticks of 4 seconds then gives 6, 2 and
// -2, where the departure animation is tried. Regained hit points do not stop a running countdown,
// since only the start looks at them.
void MotherShip::TickDeparture(float elapsedSeconds) {
    WorldSound& sound = GetWorldSound();
    if (mLeaveTimer >= 0.0f) {
        mLeaveTimer -= elapsedSeconds;
        // Once under way the ship leaves once, even when the countdown stopped exactly at 0.
        if (mLeaveTimer <= 0.0f && !mLeaving && SetAnimation(kDepartureAnimation, true, false)) {
            mLeaving = 1;
            SetInvulnerableTime(kDepartureInvulnerability);
            if (mShipSound2)
                sound.PlaySoundAt(mShipSound2, s.mPosition);
            if (!HasIdleAnimation())
                GetWorldGame().FollowObject(*this);
        }
    }
    // The timer is also negative here when SetAnimation has just refused, so a ship still below
    // the ratio starts its countdown over. Testing the total first avoids a division by zero.
    if (mLeaveTimer < 0.0f && !mLeaving && vs.mTotalHitPoints > 0 &&
        float(vs.mCurHitPoints) / float(vs.mTotalHitPoints) < mLeaveRatio)
        mLeaveTimer = mLeaveDelay;
}

int MotherShip::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    WorldSound& sound = GetWorldSound();
    WorldServerFront& server = GetServerFront();
    switch (id) {
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            // Only the saved state carries the countdown; the network messages go to Scenery
            // without it. MsgReadState must take these four in the same order, before Scenery's
            // part.
            buffer->WriteF32(mLeaveTimer);
            buffer->WriteF32(mLeaveDelay);
            buffer->WriteF32(mLeaveRatio);
            buffer->WriteU8(mLeaving);
        }
        break;
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            buffer->ReadF32(mLeaveTimer);
            buffer->ReadF32(mLeaveDelay);
            buffer->ReadF32(mLeaveRatio);
            buffer->ReadU8(mLeaving);
        }
        break;
    case MsgRead: {
        if (!arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        if (!Scenery::HandleMessage(id, arg1, arg2))
            return 0;
        // Three 32-byte sound fields and two floats make up the 104 bytes of kExtraPartSize. The
        // ratio comes before the delay here, unlike in the state buffer.
        for (uint16_t* ship : {&mShipSound1, &mShipSound2, &mShipSound3})
            if (!ReadSoundSpec(file, *ship))
                return 0;
        return ReadRecordF32(file, mLeaveRatio) && ReadRecordF32(file, mLeaveDelay) ? 1 : 0;
    }
    case MsgTick:
        // The elapsed seconds arrive by pointer. MsgClientTick has no case here, so it does not
        // advance the countdown.
        if (arg1)
            TickDeparture(*reinterpret_cast<const float*>(arg1));
        break;
    case MsgDamage: {
        // The base handles the hit first, so that mbActive is read as the hit left it.
        const int result = Scenery::HandleMessage(id, arg1, arg2);
        if (!s.mbActive)
            GetWorldGame().RequestScreen(kWonCampaignScreen);
        return result;
    }
    case MsgAnimationFinished:
        // Without this test the end of another animation would remove the ship and eliminate the
        // local player.
        if (mLeaving) {
            RemoveSelf(*this);
            GetWorldGame().EliminatePlayer(server.GetLocalPlayer());
        }
        break;
    case MsgAnimationTrigger:
        if (mLeaving && mShipSound3)
            sound.PlaySoundAt(mShipSound3, s.mPosition);
        break;
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        for (uint16_t ship : {mShipSound1, mShipSound2, mShipSound3})
            if (ship)
                sound.LoadSound(ship);
        break;
    default:
        break;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}
