/*
 * Gives anima to drawers and runs the eruption cycle on one shared countdown, mTimer. Ticks,
 * damage, records and 'D' messages come in through HandleMessage, while drawers call DrawAnima;
 * both ways of using up a finite pool end in TakePool or Collapse. Changes of state go through
 * SetState, which starts the motion, tremor and effects and broadcasts the result. SetState may
 * overwrite mTimer, so code that wants another value must set it afterwards. On the host
 * EndSpellIfDue picks the next state when the timer runs out; a client only counts down and takes
 * its states from ReadState.
 */
#include "world/Fountain.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "world/BufferFields.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <istream>

namespace {

constexpr int32_t kEruptAnimation = 10;
constexpr int32_t kCollapseAnimation = 8;
constexpr int32_t kHurtAnimation = 6;
constexpr int32_t kDrainDamageType = 8;
constexpr float kMaxDrainFraction = 0.9f;
constexpr float kSpentPool = 0.0001f;
constexpr float kRingHeight = 3.0f;
constexpr uint16_t kMessageCapacity = 64;

void LogFountain(int32_t id, const char* what) {
    gDebugger << "Fountain " << id << ": " << what << '\n' << std::flush;
    gDebugger.Flush();
}

// The names stand in the order of the StateId values, which index them directly, so a new state
// needs its name at the same position.
const char* StateName(uint32_t state) {
    static constexpr const char* kNames[] = {"active", "dormant", "erupting", "collapsing"};
    return state <= Fountain::Collapsing ? kNames[state] : "unknown";
}

// A negative id stands for no spawn point and must not reach the unsigned lookup, where -1 would
// become a huge id. An id that now belongs to another kind of object gives null through the cast.
SpawnPoint* FindSpawnPointObject(int32_t id) {
    return id >= 0 ? dynamic_cast<SpawnPoint*>(FindWorldObject(uint32_t(id))) : nullptr;
}

// A state byte beyond the four states is read as active.
uint32_t CheckedState(uint32_t state, int32_t id) {
    if (state <= Fountain::Collapsing)
        return state;
    LogFountain(id, "unknown state in a record, taken as active");
    return Fountain::Active;
}

} // namespace

// With base 100 and spread 20, a remainder of 0 gives 90 and one of 19 gives 128, in steps of 2,
// so the range reaches further above the base than below it. A zero spread must return early, as
// the remainder would divide by zero.
int32_t FountainSpell(int32_t base, int32_t spread) {
    if (spread == 0)
        return base;
    // The times come from scenario and save records: summed wide, so that no record can overflow.
    const int64_t spell = 2 * int64_t(Random::Next() % spread) + base - spread / 2;
    return int32_t(std::clamp<int64_t>(spell, INT32_MIN, INT32_MAX));
}

Fountain::Fountain() {
    ObjectTypeBits |= type_bits::kFountain;
}

// The spray and debris ids and mStateFromSave are left at their defaults. A clone that shared the
// effect ids would count the other fountain's spray as its own and remove it when it goes dormant.
Fountain::Fountain(const Fountain& other)
    : Scenery(other), mFountainFlags(other.mFountainFlags), mSprayColour(other.mSprayColour),
      mFountainValue(other.mFountainValue), mPoolSize(other.mPoolSize),
      mDormantTime(other.mDormantTime), mDormantSpread(other.mDormantSpread),
      mActiveTime(other.mActiveTime), mActiveSpread(other.mActiveSpread),
      mAnimTime(other.mAnimTime), mPool(other.mPool), mTimer(other.mTimer), mState(other.mState),
      mSpawnPointId(other.mSpawnPointId), mEruptSound(other.mEruptSound) {
    ObjectTypeBits |= type_bits::kFountain;
    std::copy(std::begin(other.mDrawers), std::end(other.mDrawers), mDrawers);
}

// A fountain can go away in mid-eruption or mid-collapse, before the end of the animation has
// taken its tremor off, so the tremor is removed here as well.
Fountain::~Fountain() {
    GetWorldGame().RemoveTremor(s.mId);
    if (mEruptSound)
        GetWorldSound().UnloadSound(mEruptSound);
}

int Fountain::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    WorldSound& sound = GetWorldSound();
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            // The fountain's block comes first, then the sound names or the drawer ids, and last
            // the scenery's own record, written by the call at the end. The read case below must
            // take them in the same order.
            WriteBlock(*buffer);
            if (id == MsgWriteNetworkState)
                for (uint16_t sound_id : {mAmbientSound, mOwnerSound, mEruptSound})
                    buffer->WriteText(sound.GetSoundName(sound_id));
            else
                for (uint32_t drawer : mDrawers)
                    buffer->WriteU32(drawer);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            // A block that is too short stops the whole read: the scenery's part is not tried,
            // since the buffer would not stand at its beginning.
            if (!ReadBlock(*buffer))
                return 0;
            if (id == MsgReadNetworkState) {
                for (uint16_t* sound_id : {&mAmbientSound, &mOwnerSound, &mEruptSound})
                    ReadSoundName(*buffer, *sound_id);
            } else {
                if (!CheckRecordRoom(*buffer, sizeof mDrawers, "Fountain drawers", s.mId))
                    return 0;
                for (uint32_t& drawer : mDrawers)
                    buffer->ReadU32(drawer);
                RestoreState();
                mStateFromSave = true;
            }
        }
        break;
    case MsgInitVisualsOnCreate:
        if (mEruptSound)
            sound.PlaySoundAt(mEruptSound, s.mPosition);
        [[fallthrough]];
    case MsgInitVisuals:
    case MsgInitVisualsAfterLoad: {
        // The ambient and owner sounds are loaded by the scenery's own handling.
        const int result = Scenery::HandleMessage(id, arg1, arg2);
        if (mEruptSound)
            sound.LoadSound(mEruptSound);
        // The set-up of a made game reaches a saved fountain too: that one goes on where the
        // save left it; a fountain new to the game erupts.
        if (id == MsgInitVisualsAfterLoad && mStateFromSave)
            RestoreState();
        else
            SetState(Erupting);
        return result;
    }
    case MsgTick:
        if (arg1)
            Tick(*reinterpret_cast<const float*>(arg1), true);
        break;
    case MsgClientTick:
        // A client only runs the timer and the spray; a dormant fountain keeps its spray off,
        // as on the host.
        if (arg1)
            StepTimerAndSpray(*reinterpret_cast<const float*>(arg1));
        break;
    case MsgDamage:
        // The low byte of arg1 is the damage type and the bits above it are the amount: 0x6408 is
        // 100 points of type 8. Damage of this type ends here; other types go on to the scenery.
        if ((arg1 & 0xff) == kDrainDamageType)
            return DrainByDamage(arg1, arg2);
        break;
    case kReadStateMessage:
        if (arg1)
            ReadState(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgRead: {
        if (!arg1)
            return 0;
        // The scenery's part stands first in the file, and the fountain's part is read only if
        // that succeeded, so the stream is at the right place for it.
        return Scenery::HandleMessage(id, arg1, arg2) &&
                       ReadFountainPart(*reinterpret_cast<std::istream*>(arg1))
                   ? 1
                   : 0;
    }
    case MsgAnimationFinished:
        if (mAnimation == kEruptAnimation || mAnimation == kCollapseAnimation)
            GetWorldGame().RemoveTremor(s.mId);
        if (mAnimation == kEruptAnimation)
            StopDebris();
        break;
    // The spawn point is given back so that another fountain can take it; left marked, it would be
    // refused by MoveToNewPlace from then on.
    case MsgRemoved:
        RemoveEffect(mSprayId);
        RemoveEffect(mDebrisId);
        if (SpawnPoint* point = FindSpawnPointObject(mSpawnPointId))
            point->mTaken = 0;
        mSpawnPointId = -1;
        break;
    default:
        break;
    }
    return Scenery::HandleMessage(id, arg1, arg2);
}

// During an eruption or collapse the clock is worked out from the timer instead of being added up:
// with mAnimTime 4 and mTimer 3 the motion is 1 second past its start. A timer taken from a save
// or a 'D' message thus puts the motion at the right frame.
void Fountain::AdvanceAnimation(float seconds) {
    if (mState == Erupting || mState == Collapsing)
        mAnimClock = mAnimStart + mAnimTime - mTimer;
    else
        mAnimClock += seconds;
}

void Fountain::Render() {
    Scenery::Render();
    WorldGame& game = GetWorldGame();
    const float radius = game.GetFountainRingRadius();
    if (radius > 0.0f)
        game.DrawSelectionRing(s.mPosition + Vector3(0.0f, 0.0f, kRingHeight), radius);
}

// A drawer keeps its slot from one call to the next and takes a free one, marked by 0, on its
// first. The slot is claimed before the pool is looked at, so an unlimited fountain also serves no
// more than three.
float Fountain::DrawAnima(float amount, uint32_t drawerId) {
    if (mState != Active)
        return 0.0f;
    uint32_t* slot = std::find(std::begin(mDrawers), std::end(mDrawers), drawerId);
    if (slot == std::end(mDrawers)) {
        slot = std::find(std::begin(mDrawers), std::end(mDrawers), 0u);
        if (slot == std::end(mDrawers))
            return 0.0f;
        *slot = drawerId;
    }
    if (!(mFountainFlags & kFinitePool))
        return amount;
    // A request for 50 from a pool of 30 gets 30 and starts the collapse. A request for exactly 30
    // is served in full and leaves 0; the collapse then comes with the next positive request.
    if (amount > mPool) {
        // Kept before the call, because Collapse sets the pool to zero.
        const float rest = mPool;
        Collapse();
        // SetState has already sent a message inside Collapse, but before Collapse set the timer;
        // this one carries the final value.
        SendState();
        return rest;
    }
    TakePool(amount);
    return amount;
}

int Fountain::CountDrawersOfPlayer(int player) const {
    int count = 0;
    for (uint32_t drawer : mDrawers)
        if (const GameThing* object = FindWorldObject(drawer))
            count += object->s.mPlayerId == player;
    return count;
}

bool Fountain::HasFreeDrawerSlot() const {
    return std::find(std::begin(mDrawers), std::end(mDrawers), 0u) != std::end(mDrawers);
}

// Leaving the old state comes first and needs the old mState, so the assignment must stay below
// these tests. Calling this with the current state is allowed and starts its animation again,
// which RestoreState relies on.
void Fountain::SetState(uint32_t state) {
    // A change of spell is worth a line; a saved state taken up again is not.
    if (state != mState)
        LogFountain(s.mId, StateName(state));
    // A basin without an eruption animation ends its eruption at once: the debris stops with
    // the spell, as it stops with the animation.
    if (mState == Erupting && state != Erupting)
        StopDebris();
    // The spell's timer measured its motion: when it runs out the motion ends with it, even when
    // a long tick (a cycling fountain's timer runs twice as fast) would carry the motion's clock
    // past its last frame and start it over.
    if ((mState == Erupting || mState == Collapsing) && state != mState &&
        (mAnimation == kEruptAnimation || mAnimation == kCollapseAnimation))
        FinishAnimation();
    mState = state;
    WorldGame& game = GetWorldGame();
    if (state == Erupting) {
        // Only an animation that really starts brings a tremor and sets the two times. Otherwise
        // both keep their old values, and the callers that need a running timer set it from
        // mAnimTime.
        if (SetAnimation(kEruptAnimation, true, false)) {
            game.AddTremor(s.mId, false);
            mAnimTime = mTimer = mAnimLength;
        }
        MakeDebrisIfMissing();
        MakeSprayIfMissing();
        if (mEruptSound)
            GetWorldSound().PlaySoundAt(mEruptSound, s.mPosition);
    } else if (state == Collapsing) {
        if (SetAnimation(kCollapseAnimation, true, false)) {
            game.AddTremor(s.mId, true);
            mAnimTime = mTimer = mAnimLength;
        }
    }
    // The message holds the timer as it is now. The lengths of active and dormant spells are drawn
    // after this call; a client can do without them, since it does not end spells by its own
    // timer.
    SendState();
}

// SetState starts the motion with its full length, so both times are put back after it. A 4-second
// eruption saved with 1.5 seconds left goes on 2.5 seconds into its motion.
void Fountain::RestoreState() {
    const float timer = mTimer, animTime = mAnimTime;
    SetState(mState);
    mTimer = timer;
    mAnimTime = animTime;
}

// Does nothing on a client or in a game without a network, so ReadState can go through SetState
// without sending the message on again.
void Fountain::SendState() {
    WorldServerFront& server = GetServerFront();
    if (server.IsNetworked() && server.IsServer())
        server.Broadcast(MakeStateMessage());
}

// Type 1, id 4, state 1, timer 4, position 12 and pool 4 bytes make the 26 of kStateMessageSize.
// ReadState takes the fields in this order, so the two and the size must change together.
std::unique_ptr<Buffer> Fountain::MakeStateMessage() const {
    auto message = std::make_unique<Buffer>(kMessageCapacity);
    message->WriteU8(kStateMessageType);
    message->WriteI32(s.mId);
    message->WriteU8(uint8_t(mState));
    message->WriteF32(mTimer);
    WriteField(*message, s.mPosition);
    message->WriteF32(mPool);
    return message;
}

// All fields go into locals first, so that a message refused for its state has changed nothing.
// The type and id are read only to get past them.
bool Fountain::ReadState(Buffer& message) {
    if (!CheckRecordRoom(message, kStateMessageSize, "Fountain 'D' message", s.mId))
        return false;
    uint8_t type = 0, state = 0;
    int32_t id = 0;
    float timer = 0.0f, pool = 0.0f;
    Vector3 position;
    message.ReadU8(type);
    message.ReadI32(id);
    message.ReadU8(state);
    message.ReadF32(timer);
    ReadField(message, position);
    message.ReadF32(pool);
    if (state > Collapsing) {
        LogFountain(s.mId, "'D' message with an unknown state ignored");
        return false;
    }
    // The state goes first: for an eruption or collapse SetState resets the timer to the full
    // length, and the host's timer must replace that.
    SetState(state);
    mTimer = timer;
    SetPosition(position);
    mPool = pool;
    return true;
}

// The drawers are checked last, so a spell that ends in this tick frees their slots in the same
// tick.
void Fountain::Tick(float seconds, bool host) {
    StepTimerAndSpray(seconds);
    if (host)
        EndSpellIfDue(seconds);
    CheckDrawers();
}

void Fountain::StepTimerAndSpray(float seconds) {
    mTimer -= seconds;
    if (mState == Dormant)
        RemoveEffect(mSprayId);
    else
        MakeSprayIfMissing();
}

// A cycling fountain goes from active to collapsing, dormant, erupting and back to active. One
// without the flag only ends its eruption and then stays active until Collapse sets the flag.
void Fountain::EndSpellIfDue(float seconds) {
    WorldSound& sound = GetWorldSound();
    if (!(mFountainFlags & kCycling)) {
        if (mState == Erupting && mTimer < 0.0f) {
            SetState(Active);
            if (mAmbientSound)
                sound.PlayObjectSound(mAmbientSound, s.mId);
            MakeSprayIfMissing();
        }
        return;
    }
    // A cycling fountain's timer runs down twice per tick.
    mTimer -= seconds;
    // StepTimerAndSpray has already taken the tick off once, so 0.5 seconds cost 1.0 here and a
    // spell of 60 lasts about 30 seconds.
    if (mTimer > 0.0f)
        return;
    switch (mState) {
    case Active:
        if (mAmbientSound)
            sound.StopObjectSound(mAmbientSound, s.mId);
        // Selection is switched off for as long as the fountain is not active; the end of the next
        // eruption switches it on again.
        vs.mPlacement &= ~kSelectable;
        GetWorldShell().OnTaskChanged(s.mId);
        SetState(Collapsing);
        mTimer = mAnimTime;
        break;
    case Collapsing:
        SetState(Dormant);
        // A finite fountain whose pool is used up is removed at the end of its collapse and gets
        // neither a new place nor a dormant spell.
        if ((mFountainFlags & kFinitePool) && mPool < kSpentPool) {
            GetServerFront().RemoveObject(s.mPlayerId, s.mId);
            return;
        }
        // The move comes at the start of the dormant spell, so the next eruption and its new spray
        // are already at the new place.
        if (mFountainFlags & kMoves)
            MoveToNewPlace();
        mTimer = float(FountainSpell(mDormantTime, mDormantSpread));
        break;
    case Dormant:
        SetState(Erupting);
        mTimer = mAnimTime;
        break;
    case Erupting:
        SetState(Active);
        if (mAmbientSound)
            sound.PlayObjectSound(mAmbientSound, s.mId);
        vs.mPlacement |= kSelectable;
        mTimer = float(FountainSpell(mActiveTime, mActiveSpread));
        break;
    default:
        break;
    }
}

void Fountain::StopDebris() {
    if (GameThing* debris = FindWorldObject(mDebrisId))
        GetWorldGame().StopDebris(*debris);
}

// The test is whether the object still exists, not whether an id is held: a spray that has gone by
// itself is replaced on the next tick. The id is cleared before spawning, so a failed attempt
// leaves no stale one.
void Fountain::MakeSprayIfMissing() {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects || FindWorldObject(mSprayId))
        return;
    mSprayId = 0;
    // Without the template the fountain simply has no spray; asked every tick, it stays quiet.
    if (!objects->FindTemplate(String("FountainSpray")))
        return;
    if (GameThing* spray = SpawnEffect("FountainSpray", s.mPosition)) {
        GetWorldGame().SetUpFountainSpray(*spray, mSprayColour);
        mSprayId = uint32_t(spray->s.mId);
    }
}

void Fountain::MakeDebrisIfMissing() {
    if (FindWorldObject(mDebrisId))
        return;
    mDebrisId = 0;
    if (GameThing* debris = SpawnEffect("Debris", s.mPosition)) {
        GetWorldGame().SetUpDebris(*debris);
        mDebrisId = uint32_t(debris->s.mId);
    }
}

void Fountain::RemoveEffect(uint32_t& id) {
    RemoveWorldEffect(id);
}

// Frees the slots of drawers that no longer exist or are immobile, and all slots outside the
// active state. The type bit must be tested before the cast, as mImmobileTime belongs to VObject.
void Fountain::CheckDrawers() {
    for (uint32_t& drawer : mDrawers) {
        if (drawer == 0)
            continue;
        const GameThing* object = FindWorldObject(drawer);
        const bool immobile = object && (object->ObjectTypeBits & type_bits::kVObject) &&
                              static_cast<const VObject*>(object)->mImmobileTime > 0.0f;
        if (mState != Active || !object || immobile)
            drawer = 0;
    }
}

// Both callers have a finite pool. The zero pool makes EndSpellIfDue remove the fountain when the
// collapse is over.
void Fountain::Collapse() {
    mPool = 0.0f;
    SetState(Collapsing);
    mTimer = mAnimTime;
    // Without this flag EndSpellIfDue would take its non-cycling branch, which does not end a
    // collapse, and the fountain would stay collapsing.
    mFountainFlags |= kCycling;
}

// A message goes out only when the tens of the pool change: from 45 to 41 nothing is sent, from 41
// to 39 it is. A client's pool may therefore lag by a few points.
void Fountain::TakePool(float amount) {
    const int32_t oldTens = int32_t(mPool) / 10;
    mPool -= amount;
    if (int32_t(mPool) / 10 != oldTens)
        SendState();
}

void Fountain::MoveToNewPlace() {
    const int32_t oldPoint = mSpawnPointId;
    mSpawnPointId = -1;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return;
    Vector3 position = s.mPosition;
    int32_t found = -1;
    SpawnPoint* point = objects->FindSpawnPoint(found, -1) ? FindSpawnPointObject(found) : nullptr;
    if (point && point->mTaken == 0) {
        point->mTaken = 1;
        position.x = point->s.mPosition.x;
        position.y = point->s.mPosition.y;
        mSpawnPointId = found;
    } else {
        float width = 0.0f, depth = 0.0f;
        // The sizes are tested as whole numbers because they become divisors below: a width of 0.5
        // would turn into 0.
        if (objects->GetTerrain().GetWorldSize(width, depth) && int32_t(width) > 0 &&
            int32_t(depth) > 0) {
            position.x = float(Random::Next() % int32_t(width));
            position.y = float(Random::Next() % int32_t(depth));
        } else {
            LogFountain(s.mId, "no spawn point and no world size: it stays where it is");
        }
    }
    position.z = GetWorldGround().GetHeight(position.x, position.y);
    SetPosition(position);
    // The walks' routes go round it where it now stands, no longer where it stood.
    ObjectDatabase::NoteStandingChanged(*this);
    // The old point is released only after the search. While it is still marked taken, the
    // fountain cannot be given the place it is leaving.
    if (SpawnPoint* old = FindSpawnPointObject(oldPoint))
        old->mTaken = 0;
}

// Here a higher resistance means a greater loss. 100 points at resistance 51 take 100 x 51/255 =
// 20 from the pool; at 255 the cap of 0.9 makes it 90.
int Fountain::DrainByDamage(intptr_t arg1, intptr_t arg2) {
    if (!(mFountainFlags & kFinitePool) || mState != Active)
        return 0;
    const float fraction =
        std::min(float(vs.mResistance[kDrainDamageType]) / 255.0f, kMaxDrainFraction);
    const float amount = float(arg1 >> 8) * fraction;
    if (amount <= 0.0f)
        return 0;
    if (amount <= mPool)
        TakePool(amount);
    else
        Collapse();
    SetAnimation(kHurtAnimation, true, false);
    // The damage is credited to whoever fired the projectile, not to the projectile. The amount
    // reported is the one worked out above, even when the pool held less.
    GameThing* attacker = FindWorldObject(uint32_t(arg2));
    if (attacker && (attacker->ObjectTypeBits & type_bits::kProjectile))
        attacker = FindWorldObject(uint32_t(GetWorldGame().GetProjectileShooter(*attacker)));
    if (attacker)
        attacker->HandleMessage(MsgDamageDone, s.mId, intptr_t(amount));
    return 0;
}

int Fountain::ReadFountainPart(std::istream& file) {
    uint32_t flag = 0, pool = 0;
    // Each flag is a whole 32-bit value in the file, and any non-zero one sets its bit, from 0x1
    // up to 0x10. A zero does not clear a bit that is already set.
    for (uint32_t bit = 0; bit < 5; ++bit) {
        if (!ReadU32(file, flag))
            return 0;
        if (flag)
            mFountainFlags |= 1u << bit;
    }
    if (!ReadU32(file, mSprayColour) || !ReadU32(file, mFountainValue) || !ReadU32(file, pool) ||
        !ReadI32(file, mDormantTime) || !ReadI32(file, mDormantSpread) ||
        !ReadI32(file, mActiveTime) || !ReadI32(file, mActiveSpread) ||
        !ReadSoundSpec(file, mEruptSound))
        return 0;
    // The pool size is stored as the bits of a float, so converting the integer by value would
    // give a wrong number. The fountain starts with a full pool.
    mPoolSize = std::bit_cast<float>(pool);
    mPool = mPoolSize;
    mTimer = 0.0f;
    std::fill(std::begin(mDrawers), std::end(mDrawers), 0u);
    return 1;
}

// Thirteen values of 4 bytes make the 52 of kBlockSize. ReadBlock repeats the order, so a new
// field needs a change in both and in the size.
void Fountain::WriteBlock(Buffer& buffer) const {
    for (uint32_t value : {mFountainFlags, mSprayColour, mFountainValue})
        buffer.WriteU32(value);
    buffer.WriteF32(mPoolSize);
    for (int32_t value : {mDormantTime, mDormantSpread, mActiveTime, mActiveSpread})
        buffer.WriteI32(value);
    for (float value : {mAnimTime, mPool, mTimer})
        buffer.WriteF32(value);
    buffer.WriteU32(mState);
    buffer.WriteI32(mSpawnPointId);
}

// The size is checked before the first field is touched, so a short record leaves the fountain as
// it was. The state is checked before SetState and the tick can act on it.
bool Fountain::ReadBlock(Buffer& buffer) {
    if (!CheckRecordRoom(buffer, kBlockSize, "Fountain state", s.mId))
        return false;
    for (uint32_t* value : {&mFountainFlags, &mSprayColour, &mFountainValue})
        buffer.ReadU32(*value);
    buffer.ReadF32(mPoolSize);
    for (int32_t* value : {&mDormantTime, &mDormantSpread, &mActiveTime, &mActiveSpread})
        buffer.ReadI32(*value);
    for (float* value : {&mAnimTime, &mPool, &mTimer})
        buffer.ReadF32(*value);
    buffer.ReadU32(mState);
    buffer.ReadI32(mSpawnPointId);
    mState = CheckedState(mState, s.mId);
    return true;
}
