// The timed states rune effects put on a creature: it terrifies others, is terrified, blows
// itself up, pulses damage around it, wastes away, and grows sick of rune doses.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "server/Order.h"
#include "server/ServerFront.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "units/UnitSounds.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTimerOff = -1.0f;
constexpr int32_t kTerrifiedOrderKind = 17;
constexpr float kSelfDestructInner = 50.0f, kSelfDestructOuter = 250.0f;
constexpr int32_t kSelfDestructHitPointFactor = 10;
constexpr float kPulseInner = 64.0f, kPulseOuter = 512.0f;
constexpr int32_t kPulseDamagePerSecond = 50;
constexpr float kWastingJitter = 30.0f;
constexpr float kWastingShare = 0.2f;
constexpr float kMaxWastingPassThrough = 0.9f;
constexpr int32_t kDosesBeforeDanger = 5;
constexpr int32_t kMaxAmount = 0x7FFFFF; // the most a damage value's 24 bits carry
constexpr float kDoseDeathChances[] = {0.05f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f};

// Ids, not pointers, so an entry can't dangle when a creature is deleted. StartPulseDamage adds an
// id at most once and LeavePulsingList takes it out.
std::vector<int32_t> gPulsingCreatures;

uint16_t TerrifySound() {
    return GetWorldSound().RegisterSound("scary$50$500");
}

uint16_t PulseSound() {
    return GetWorldSound().RegisterSound("quake$250$3000");
}

// Packs amount and type as MsgDamage expects. Clamping keeps the shifted amount out of the sign
// bit, since a negative value would be read as healing; 50 with type 0 gives 12800.
int32_t DamageValue(int32_t amount, int32_t type) {
    return int32_t(uint32_t(std::clamp(amount, 0, kMaxAmount)) << 8) | type;
}

} // namespace

const std::vector<int32_t>& Creature::GetPulsingCreatures() {
    return gPulsingCreatures;
}

// Doses past the end of the table keep its last chance: 0 gives 0.05, 3 gives 0.4, and 5 or more
// gives 0.8.
float Creature::DoseDeathChance(int32_t overdose) {
    if (overdose < 0)
        return 0.0f;
    return kDoseDeathChances[std::min<int32_t>(overdose, std::size(kDoseDeathChances) - 1)];
}

// Puts one state sound in both loop slots, so it plays whether the unit stands or moves. Calling
// it again with the same sound does nothing, which keeps a restarted state from saving its own
// sound as the unit's.
void Creature::SwapLoopSounds(uint16_t sound) {
    const uint16_t idle = mSounds[kIdleLoopSound];
    WorldSound& sounds = GetWorldSound();
    if (idle == sound)
        return;
    // Only the unit's own loops are kept to come back; another state's sound gives way.
    if (idle != TerrifySound() && idle != PulseSound())
        mSavedLoopSounds = {idle, mSounds[kMoveLoopSound]};
    else
        ReleaseSounds(std::span<uint16_t>(&mSounds[kIdleLoopSound], 2));
    sounds.StopObjectSound(idle, s.mId);
    sounds.StopObjectSound(mSounds[kMoveLoopSound], s.mId);
    mSounds[kIdleLoopSound] = mSounds[kMoveLoopSound] = sound;
    HoldSounds(std::span<const uint16_t>(&mSounds[kIdleLoopSound], 2));
    mIdleLoopPlaying = true;
    sounds.PlayObjectSound(sound, s.mId);
}

// Does nothing when another state has taken the slots since. If terrifying is followed by a pulse,
// the end of terrifying leaves the pulse's sound alone, and the end of the pulse brings the unit's
// own loops back.
void Creature::RestoreLoopSounds(uint16_t sound) {
    if (mSounds[kIdleLoopSound] != sound)
        return;
    WorldSound& sounds = GetWorldSound();
    sounds.StopObjectSound(sound, s.mId);
    ReleaseSounds(std::span<uint16_t>(&mSounds[kIdleLoopSound], 2));
    mSounds[kIdleLoopSound] = mSavedLoopSounds[0];
    mSounds[kMoveLoopSound] = mSavedLoopSounds[1];
    // The loops were held all along by the saved copy; the slots take that reference back.
    mSavedLoopSounds = {};
    // The loop that fits the unit's speed starts at the next tick.
    mIdleLoopPlaying = GetVelocity()->LengthSquared() > 1.0f;
}

void Creature::StartTerrifying(float seconds) {
    sv.mTerrifyTimer = seconds;
    SwapLoopSounds(TerrifySound());
}

// The order to the controller goes out only on the change from calm to terrified, so repeated
// calls don't pile up orders. The flag is set and broadcast on every call.
void Creature::SetTerrified(bool terrified, int32_t terrifierId) {
    if (terrified && !sv.mIsTerrified && mAI) {
        auto order = std::make_unique<Order>();
        order->mKind = kTerrifiedOrderKind;
        order->mTargetId = terrifierId;
        mAI->PostOrder(std::move(order));
    }
    sv.mIsTerrified = terrified ? 1 : 0;
    WorldServerFront& server = GetServerFront();
    if (server.IsServer() && server.IsNetworked()) {
        // Six bytes: message id, state and a four-byte creature id. ApplyStateMessage reads them
        // in this order.
        auto message = std::make_unique<Buffer>(6);
        message->WriteU8(kTerrifiedMessage);
        message->WriteU8(sv.mIsTerrified);
        message->WriteU32(uint32_t(s.mId));
        server.Broadcast(std::move(message));
    }
}

// Only the server spreads terror, but the timer and the sound run on every machine.
void Creature::RunTerrify(float seconds) {
    if (GetServerFront().IsServer() && mAI) {
        if (const std::vector<int32_t>* creatures = mAI->GetContactCreatures()) {
            const std::vector<int32_t> seen = *creatures; // setting one terrified may change it
            for (int32_t id : seen) {
                GameThing* other = FindUnitObject(id);
                // An id in the contact list may belong to something already gone, so it is looked
                // up and its type checked before the cast.
                if (!other || other == this || !(other->ObjectTypeBits & type_bits::kCreature))
                    continue;
                auto& creature = static_cast<Creature&>(*other);
                if (!creature.IsTerrified() && DistanceSquared(s.mPosition, other->s.mPosition) <
                                                   kTerrifyReach * kTerrifyReach)
                    creature.SetTerrified(true, s.mId);
            }
        }
    }
    sv.mTerrifyTimer -= seconds;
    if (sv.mTerrifyTimer > 0.0f)
        return;
    sv.mTerrifyTimer = 0.0f;
    RestoreLoopSounds(TerrifySound());
}

void Creature::StartSelfDestruct() {
    sv.mSelfDestructTimer = kSelfDestructSeconds;
    if (mSounds[kHurtSound])
        GetWorldSound().PlayObjectSound(mSounds[kHurtSound], s.mId);
}

// Starting again while pulsing only winds the timer back up; the sound and the list entry stay
// single.
void Creature::StartPulseDamage() {
    mPulseTimer = kPulseSeconds;
    SwapLoopSounds(PulseSound());
    if (std::find(gPulsingCreatures.begin(), gPulsingCreatures.end(), s.mId) ==
        gPulsingCreatures.end())
        gPulsingCreatures.push_back(s.mId);
}

// Unlike the other states, which end at 0, wasting is switched off with a negative timer and
// otherwise winds itself up again until this is called with false.
void Creature::SetWasting(bool wasting) {
    sv.mWastingTimer = wasting ? kWastingInterval : kTimerOff;
}

void Creature::HurtItself(int32_t amount, bool gory) {
    // Must be set before the damage is sent, because a death that follows asks IsDeathGory, which
    // reads this flag.
    if (gory)
        sv.mGoryDeath = 1;
    HandleMessage(MsgDamage, DamageValue(amount, kSelfDamageType), 0);
}

// Each state has its own timer and they can run side by side. Wasting goes first, so a blast or
// pulse in the same tick starts from the jittered position.
void Creature::RunTimedStates(float seconds) {
    if (sv.mWastingTimer > kTimerThreshold)
        UpdateWasting(seconds);
    if (sv.mSelfDestructTimer > kTimerThreshold)
        UpdateSelfDestruct(seconds);
    if (mPulseTimer > kTimerThreshold)
        UpdatePulse(seconds);
}

void Creature::UpdateWasting(float seconds) {
    sv.mWastingTimer -= seconds;
    // Taking half off the draw lets the creature shake both ways, and the factor of seconds ties
    // the step to the length of the tick.
    s.mPosition.x += (Random::Unit() - 0.5f) * seconds * kWastingJitter;
    s.mPosition.y += (Random::Unit() - 0.5f) * seconds * kWastingJitter;
    NoteMoved();
    if (sv.mWastingTimer > kTimerThreshold)
        return;
    sv.mWastingTimer = kWastingInterval;
    if (!GetServerFront().IsServer())
        return;
    // The resistance byte is used as the share of damage that gets through: 51 gives 0.2, and 255
    // gives 1.0, which is capped at 0.9.
    const float passThrough =
        std::min(float(vs.mResistance[kSelfDamageType]) / 255.0f, kMaxWastingPassThrough);
    // An immune creature does not waste away.
    if (passThrough <= 0.0f)
        return;
    // Dividing by the share raises the damage for creatures that let less through. With 100 total
    // hit points and a share of 0.5 it is 0.2 x 100 / 0.5 = 40; with a share of 0.2 it is 100. The
    // added 0.5 rounds to the nearest whole.
    HurtItself(int32_t(0.5f + kWastingShare * float(vs.mTotalHitPoints) / passThrough), true);
}

void Creature::UpdateSelfDestruct(float seconds) {
    sv.mSelfDestructTimer -= seconds;
    if (sv.mSelfDestructTimer > kTimerThreshold)
        return;
    sv.mSelfDestructTimer = 0.0f;
    GetWorldSound().StopObjectSound(mSounds[kHurtSound], s.mId);
    if (!GetServerFront().IsServer())
        return;
    const int32_t blast =
        DamageValue(kSelfDestructHitPointFactor * vs.mTotalHitPoints, kSelfDamageType);
    SendScaledDamageToObjects(s.mPosition, kSelfDestructInner, kSelfDestructOuter, &blast, s.mId,
                              true);
    // The blast may not have finished its own maker, so a creature still at zero or more hit
    // points is killed outright.
    if (vs.mCurHitPoints >= 0)
        HurtItself(kFatalAmount, true);
}

// Sends damage whenever the timer passes a whole second. From 3.2 to 2.8 the whole part drops from
// 3 to 2, giving one pulse of 50. A long tick from 3.2 to 0.9 drops it by 3 and sends 150 at once,
// so slow ticks lose no damage.
void Creature::UpdatePulse(float seconds) {
    const float before = mPulseTimer;
    mPulseTimer -= seconds;
    // Held at zero so that a tick running far past the end counts no seconds beyond it.
    const float wholeBefore = std::trunc(before),
                wholeAfter = std::trunc(std::max(mPulseTimer, 0.0f));
    if (GetServerFront().IsServer() && wholeBefore > wholeAfter) {
        const int32_t pulse =
            DamageValue(kPulseDamagePerSecond * int32_t(wholeBefore - wholeAfter), 0);
        SendScaledDamageToObjects(s.mPosition, kPulseInner, kPulseOuter, &pulse, s.mId, false);
    }
    if (mPulseTimer > kTimerThreshold)
        return;
    mPulseTimer = 0.0f;
    RestoreLoopSounds(PulseSound());
    LeavePulsingList();
}

void Creature::LeavePulsingList() {
    std::erase(gPulsingCreatures, s.mId);
}

// The fourth dose gives -1, a warning sound only. The fifth gives 0 and a 5 percent chance of
// death, the tenth gives 5 and 80 percent. The index is capped at 5, but the returned count is
// not: twelve doses return 7.
int32_t Creature::AddRuneDose(int32_t doses) {
    sv.mRuneDoses += doses;
    const int32_t overdose = std::min(sv.mRuneDoses - kDosesBeforeDanger, 5);
    if (overdose == -1) {
        if (mSounds[kAcknowledgeSound])
            GetWorldSound().PlaySoundAt(mSounds[kAcknowledgeSound], s.mPosition);
    } else if (overdose >= 0) {
        // Only the host rolls: a death drawn on every machine would differ between them.
        if (!GetServerFront().IsServer())
            return sv.mRuneDoses - kDosesBeforeDanger;
        if (Random::Unit() < DoseDeathChance(overdose)) {
            HurtItself(kFatalAmount, true);
        } else {
            if (mSounds[kHurtSound])
                GetWorldSound().PlaySoundAt(mSounds[kHurtSound], s.mPosition);
            SpawnBlood(false);
        }
    }
    return sv.mRuneDoses - kDosesBeforeDanger;
}

// True means the message id belongs here, even when the content was bad and dropped; false leaves
// it to another handler.
bool Creature::ApplyStateMessage(GameThing& object, uint8_t id, Buffer& message) {
    if (id != kTraitorMessage && id != kTerrifiedMessage)
        return false;
    uint8_t read = 0, state = 0;
    uint32_t unit = 0;
    // The reads below start with the id byte again, so the cursor must go back to the beginning.
    message.Rewind();
    if (!message.ReadU8(read) || !message.ReadU8(state) || !message.ReadU32(unit) ||
        !(object.ObjectTypeBits & type_bits::kCreature)) {
        LogLine("A creature state message is short or names no creature: dropped");
        return true;
    }
    // The flag is written directly instead of through SetTerrified, so that applying the message
    // posts no order. Any nonzero state is stored as 1.
    auto& creature = static_cast<Creature&>(object);
    (id == kTraitorMessage ? creature.sv.mIsTraitor : creature.sv.mIsTerrified) = state ? 1 : 0;
    return true;
}
