/*
 * Runs the shared life of a world object: reading and writing its state, ticking its timers,
 * taking damage, dying into remains and sitting on the ground. Nearly everything arrives through
 * HandleMessage, which answers contacts and ticks at once and passes the rest to HandleOwnMessage,
 * whose unfinished cases go on to GameThing. Damage, including drowning, ends in TakeDamage, where
 * the server decides on death, asks for the remains and then removes the object. The resistance
 * bytes hold the share of damage let through, not the share stopped, and the scenario reader, the
 * wear code and the damage sum all rely on that.
 */
#include "world/VObject.h"

#include "common/math/ArcCosineBound.h"
#include "common/renderer/ImageStream.h"
#include "common/renderer/ShadowSprite.h"
#include "common/renderer/TerrainDecal.h"
#include "common/renderer/WorldSprite.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/DyingThing.h"
#include "world/GameThingArena.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/Scenery.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <istream>

namespace {

constexpr float kTwoPi = 6.283185307178f;
// The most of a blow that gets through: even a pass byte of 255 counts as 0.9 when damage is
// worked out.
constexpr float kMaxPassFraction = 0.9f;
// Floor for a scaled pass fraction, so an object that stopped everything lets about a tenth
// through once its armour has been worn.
constexpr float kMinResistance = 0.100000024f;
constexpr float kDrownSeconds = 1.0f;
constexpr int32_t kDrownDamage = 0x5000; // type 0, 80 points
constexpr int32_t kHitPointsMessage = 'm';
constexpr uint16_t kHitPointsMessageSize = 100;
constexpr int32_t kSilentPlayer = 5;
constexpr int kCollisionTrigger = 4;
constexpr int kDamageTrigger = 5;
constexpr int kDestroyedTrigger = 6;

// The bit is only ever set here: a zero in the file leaves placement as it was and does not clear
// a bit that was already on. False means the read failed, not that the flag was off.
bool ReadFlag(std::istream& file, uint32_t& placement, uint32_t bit) {
    int32_t value;
    if (!ReadI32(file, value))
        return false;
    if (value)
        placement |= bit;
    return true;
}

void WriteVector(Buffer& buffer, const Vector3& v) {
    buffer.WriteF32(v.x), buffer.WriteF32(v.y), buffer.WriteF32(v.z);
}

void ReadVector(Buffer& buffer, Vector3& v) {
    buffer.ReadF32(v.x), buffer.ReadF32(v.y), buffer.ReadF32(v.z);
}

// Severity indexes the tables unchecked and must be 0, 1 or 2. The silent player's test comes
// first, so it wins over the creature flag.
const char* HitSoundName(int severity, bool silentPlayersThing, bool creature) {
    static const char* const kObject[] = {"creaturehithobj1", "creaturehithobj2",
                                          "creaturehithobj3"};
    static const char* const kCreature[] = {"creaturehitcreat1", "creaturehitcreat2",
                                            "creaturehitcreat3"};
    static const char* const kHive[] = {"creaturehithive1", "creaturehithive2", "creaturehithive3"};
    if (silentPlayersThing)
        return kObject[severity];
    return creature ? kCreature[severity] : kHive[severity];
}

} // namespace

// Turns a resistance percentage into the byte share that passes: 25 percent resisted gives 0.75,
// times 255 is 191.25, kept as 191. 0 percent gives 255 and 100 percent gives 0; values outside
// that range end at the nearer limit.
uint8_t ResistanceFromPercent(float percent) {
    float passes = (100.0f - percent) * 0.01f;
    if (!(passes >= 0.0f)) // negative or NaN
        passes = 0.0f;
    if (passes >= 1.0f)
        passes = 1.0f;
    return uint8_t(int(passes * 255.0f));
}

VObject::VObject() {
    ObjectTypeBits |= type_bits::kVObject;
    // Objects start on a line, so the memo's line is a line of the cache; it is the last field,
    // and the rest of its line is left to a subclass's first.
    static_assert(GameThingArena::kBlockAlignment % kContactLineBytes == 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(VObject, mOffsetMemo) + sizeof(OffsetMemo) ==
                  sizeof(VObject) - kContactLineRest);
    // A contact compares the orientation with the memo's: the pass asks for it as one line.
    static_assert((offsetof(VObject, vs) + offsetof(State, mOrientation)) % kContactLineBytes +
                      sizeof(Quat) <=
                  kContactLineBytes);
#pragma GCC diagnostic pop
}

// Countdowns such as mCloakTime and mDrownTime are not in the list, so a copy does not inherit the
// running timers of its source.
VObject::VObject(const VObject& other)
    : GameThing(other), vs(other.vs), mIconName(other.mIconName),
      mMotionSetName(other.mMotionSetName), mRemainsName(other.mRemainsName),
      mDisplayName(other.mDisplayName), mVisible(other.mVisible), mShadowName(other.mShadowName),
      mShadowMode(other.mShadowMode), mShadowScale(other.mShadowScale),
      mLightMode(other.mLightMode) {
    ObjectTypeBits |= type_bits::kVObject;
    // The state was copied whole, with the source's ready mark in it; the copy has yet to set up
    // its own visuals.
    vs.mVisualsReady = 0;
}

VObject::~VObject() = default;

void VObject::TurnCollisionOffset() {
    KeepCollisionOffset(ComputeRotationRowsOrIdentity(vs.mOrientation));
}

int VObject::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Every contact of a frame sends two of these: they are answered without the set-up of the
    // switch.
    if (id == MsgCollision)
        return AnswerCollision(arg1);
    // Every object ticks every frame: the tick is answered without the switch too.
    if (id == MsgTick) {
        // The elapsed time comes as a pointer to a float, so a tick without one is dropped before
        // it is read.
        if (!arg1)
            return 0;
        const float elapsedSeconds = *reinterpret_cast<const float*>(arg1);
        // Drowning is handled in this tick alone; MsgClientTick calls UpdateTick without it.
        Drown(elapsedSeconds);
        UpdateTick(elapsedSeconds);
        // GameThing's answer to the tick, without its switch.
        return Tick(elapsedSeconds);
    }
    return HandleOwnMessage(id, arg1, arg2);
}

// A negative trigger id means no script waits for collisions, and nothing is queued.
void VObject::QueueCollisionEvent(intptr_t other) {
    if (const int32_t trigger = GetTriggerId(kCollisionTrigger); trigger >= 0)
        GetWorldGame().QueueScriptEvent(trigger, s.mId, int32_t(other));
}

// A case that breaks still reaches GameThing's handler at the end, while one that returns keeps
// the message from it. For the state messages this puts the object's own record ahead of anything
// GameThing does with the same buffer, in writing and reading alike.
int VObject::HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Ids outside 1 to 137 are refused here, without asking GameThing.
    if (id < 1 || id > 137)
        return 0;
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgWriteState);
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1)
            ReadRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgReadState);
        break;
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        InitVisuals();
        PlaceOnGround();
        break;
    case MsgSpawnRemains:
        SpawnRemains();
        break;
    case MsgClientTick:
        if (arg1)
            UpdateTick(*reinterpret_cast<const float*>(arg1));
        break;
    // An object naming itself as the attacker is not hurt, nor is an inactive one. Drown passes 0
    // as the attacker instead of the object's own id.
    case MsgDamage:
        if (int32_t(arg2) != s.mId && s.mbActive)
            TakeDamage(int32_t(arg1), int32_t(arg2));
        return 0;
    // GameThing must read its part first, because the fields of ReadScenarioPart follow it in the
    // stream; if it fails, the rest is not read. Returning here keeps GameThing from reading a
    // second time below.
    case MsgRead: {
        if (!arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        return GameThing::HandleMessage(id, arg1, arg2) && ReadScenarioPart(file) ? 1 : 0;
    }
    case MsgUncloak:
        // It has to be below zero: IsVisibleToLocalPlayer still treats a cloak time of exactly 0
        // as cloaked.
        mCloakTime = -1.0f;
        break;
    case MsgPlayAnimation:
        if (arg1 && arg2)
            SetAnimation(*reinterpret_cast<const int32_t*>(arg1) % 14,
                         *reinterpret_cast<const uint8_t*>(arg2) != 0, false);
        break;
    case MsgVisualsAfterLoad:
        // Sprites already present are kept, so a repeated message does not load them again.
        if ((s.mRsrcType == 1 || s.mRsrcType == 2) && !mSprites && vs.mNumRsrc > 0 &&
            !IsEmptyName(mRsrcName))
            LoadSprites(mRsrcName, s.mRsrcType == 1);
        if (s.mbAvailable)
            InitVisuals();
        break;
    case MsgDump:
        if (arg1) {
            Debugger& log = *reinterpret_cast<Debugger*>(arg1);
            log << "s.mHeading : " << vs.mHeading << '\n';
            log << "s.mOrientation : " << vs.mOrientation << '\n';
            log << "s.mScale : " << vs.mScale << '\n';
            log << "s.mBBoxScale : " << vs.mBBoxScale << '\n';
            log << "s.mTotalHitPoints : " << vs.mTotalHitPoints << '\n';
            log << "s.mNumRsrc : " << vs.mNumRsrc << '\n';
            log << "s.mCurHitPoints : " << vs.mCurHitPoints << '\n' << std::flush;
            log.Flush();
        }
        break;
    case MsgRemoved:
        GetWorldShell().OnTaskChanged(s.mId);
        break;
    default:
        break;
    }
    return GameThing::HandleMessage(id, arg1, arg2);
}

// The order of the reads is the file's layout, so a field cannot be moved or skipped. The first
// failed read or refused mode returns 0, and the fields read before it keep their new values.
int VObject::ReadScenarioPart(std::istream& file) {
    int32_t current = 0, total = 0;
    if (!ReadRecordF32(file, vs.mHeading) || !ReadRecordVector(file, vs.mScale) ||
        !ReadRecordVector(file, vs.mBBoxScale) || !ReadI32(file, current) || !ReadI32(file, total))
        return 0;
    vs.mTotalHitPoints = total;
    // Hit points outside 1 to total mean full health: with a total of 50, a current of 0 or 80
    // becomes 50, while 30 stays 30.
    vs.mCurHitPoints = (current < 1 || current > total) ? total : current;
    if (!ReadI32(file, vs.mNumRsrc) || !ReadRecordF32(file, vs.mHeightOffset) ||
        !ReadFlag(file, vs.mPlacement, kFollowTerrain) ||
        !ReadFlag(file, vs.mPlacement, kOrientToTerrain) ||
        !ReadFlag(file, vs.mPlacement, kFloatOnWater) ||
        !ReadNameField(file, kNameFieldSize, mShadowName) || !ReadRecordF32(file, mShadowScale))
        return 0;
    int32_t lightMode = 0, shadowMode = 0;
    // Checked in a local first, so a refused value does not reach mLightMode. ReadRecord treats
    // the same range differently and clamps.
    if (!ReadI32(file, lightMode) || lightMode < 0 || lightMode > 3)
        return 0;
    mLightMode = lightMode;
    if (!ReadI32(file, shadowMode) || shadowMode < 0 || shadowMode > 2)
        return 0;
    mShadowMode = shadowMode;
    if (!ReadNameField(file, kNameFieldSize, mIconName) || !ReadI32(file, vs.mKillClass) ||
        !ReadNameField(file, kNameFieldSize, mDisplayName) ||
        !ReadNameField(file, kNameFieldSize, mRemainsName) ||
        !ReadNameField(file, kNameFieldSize, mMotionSetName) || !ReadI32(file, vs.mParam))
        return 0;
    for (float& distance : vs.mLodDistance)
        if (!ReadRecordF32(file, distance))
            return 0;
    // The file holds percentages resisted; the bytes kept hold the share that passes.
    for (uint8_t& resistance : vs.mResistance) {
        float percent;
        if (!ReadRecordF32(file, percent))
            return 0;
        resistance = ResistanceFromPercent(percent);
    }
    return ReadFlag(file, vs.mPlacement, kSelectable) ? 1 : 0;
}

// ReadRecord must take the same fields in the same order and widths, since nothing in the record
// marks where a field starts. A saved record opens with the icon name, the group and the
// countdowns, which a network record lacks, so both sides must also agree on the saved flag.
void VObject::WriteRecord(Buffer& buffer, bool saved) const {
    if (saved) {
        buffer.WriteText(mIconName);
        buffer.WriteU8(mGroupNumber);
        for (float countdown :
             {mCloakTime, mInvulnerableTime, mSpookyTime, mImmobileTime, mDrownTime})
            buffer.WriteF32(countdown);
    }
    buffer.WriteF32(vs.mHeading);
    WriteVector(buffer, vs.mScale);
    WriteVector(buffer, vs.mBBoxScale);
    buffer.WriteI32(vs.mTotalHitPoints);
    buffer.WriteI32(vs.mNumRsrc);
    for (float q : {vs.mOrientation.x, vs.mOrientation.y, vs.mOrientation.z, vs.mOrientation.w})
        buffer.WriteF32(q);
    buffer.WriteI32(vs.mCurHitPoints);
    buffer.WriteI32(vs.mSpare);
    buffer.WriteF32(vs.mHeightOffset);
    buffer.WriteI32(vs.mVisualsReady);
    buffer.WriteU32(vs.mPlacement);
    buffer.WriteI32(vs.mKillClass);
    buffer.Write(uint16_t(kDamageTypes), vs.mResistance.data());
    buffer.WriteU8(0); // padding of the resistance bytes
    buffer.WriteI32(vs.mParam);
    for (float distance : vs.mLodDistance)
        buffer.WriteF32(distance);
    buffer.WriteText(mShadowName);
    buffer.WriteF32(mShadowScale);
    buffer.WriteI32(mLightMode);
    buffer.WriteI32(mShadowMode);
    buffer.WriteText(mMotionSetName);
    buffer.WriteText(mRemainsName);
    buffer.WriteText(mDisplayName);
}

void VObject::ReadRecord(Buffer& buffer, bool saved) {
    if (saved) {
        buffer.ReadText(mIconName);
        buffer.ReadU8(mGroupNumber);
        for (float* countdown :
             {&mCloakTime, &mInvulnerableTime, &mSpookyTime, &mImmobileTime, &mDrownTime})
            buffer.ReadF32(*countdown);
        // UpdateTick notices only a spooky time that runs across zero during a tick. One that was
        // just replaced by loading can change collidability without that, so it is reported here.
        NoteCollidabilityChanged();
    }
    buffer.ReadF32(vs.mHeading);
    ReadVector(buffer, vs.mScale);
    ReadVector(buffer, vs.mBBoxScale);
    buffer.ReadI32(vs.mTotalHitPoints);
    buffer.ReadI32(vs.mNumRsrc);
    for (float* q :
         {&vs.mOrientation.x, &vs.mOrientation.y, &vs.mOrientation.z, &vs.mOrientation.w})
        buffer.ReadF32(*q);
    buffer.ReadI32(vs.mCurHitPoints);
    buffer.ReadI32(vs.mSpare);
    buffer.ReadF32(vs.mHeightOffset);
    buffer.ReadI32(vs.mVisualsReady);
    buffer.ReadU32(vs.mPlacement);
    buffer.ReadI32(vs.mKillClass);
    buffer.Read(uint16_t(kDamageTypes), vs.mResistance.data());
    // This byte must be consumed although its value is unused; otherwise mParam and everything
    // after it would be read one byte early.
    uint8_t padding = 0;
    buffer.ReadU8(padding);
    buffer.ReadI32(vs.mParam);
    for (float& distance : vs.mLodDistance)
        buffer.ReadF32(distance);
    buffer.ReadText(mShadowName);
    buffer.ReadF32(mShadowScale);
    buffer.ReadI32(mLightMode);
    buffer.ReadI32(mShadowMode);
    buffer.ReadText(mMotionSetName);
    buffer.ReadText(mRemainsName);
    buffer.ReadText(mDisplayName);
    // The visuals are set up again by the next set-up message.
    vs.mVisualsReady = 0;
    // The modes in a record are taken as they come, so they are brought into the ranges the
    // scenario reader enforces.
    mLightMode = std::clamp(mLightMode, 0, 3);
    mShadowMode = std::clamp(mShadowMode, 0, 2);
}

// A factor above 1 lets more damage through. With 1.5, a byte of 101 is 0.396, becomes 0.594 and
// is stored as 151; a byte of 0 rises to the floor and is stored as 25. The cap comes before the
// factor, so even a factor of 1 would turn 255 into 229.
void VObject::ScaleResistances(float factor) {
    for (uint8_t& resistance : vs.mResistance) {
        float r = std::min(float(resistance) / 255.0f, kMaxPassFraction) * factor;
        r = std::clamp(r, kMinResistance, 1.0f);
        resistance = uint8_t(int(r * 255.0f));
    }
}

// The value packs the damage type in its low byte and a signed amount above it: 0x5000 is type 0
// with 80 points. A negative amount heals. The steps below run in a fixed order: factor and
// resistance, wear, reports to the attacker, subtraction, and on the server either a broadcast or
// the death.
void VObject::TakeDamage(int32_t value, int32_t attackerId) {
    if (vs.mCurHitPoints < 0)
        return;
    // The type byte comes from the network and scripts. The last type (shots and mines may deal
    // it) has no resistance byte and passes unresisted; a byte beyond it is no damage type at
    // all and counts as plain damage (type 0).
    int type = value & 0xFF;
    if (type > kUnresistedDamageType) {
        gDebugger << "Damage of unknown type " << type << " to object " << s.mId
                  << " counted as plain damage\n";
        gDebugger.Flush();
        type = 0;
    }
    const int32_t amount = value >> 8; // signed upper 24 bits
    WorldShell& shell = GetWorldShell();
    WorldGame& game = GetWorldGame();
    if (amount < 0) {
        // Subtracting a negative amount adds it, in 64 bits so that the sum cannot overflow before
        // it is capped at the total. Healing skips resistance, wear and invulnerability: 40 of 50
        // healed by 30 gives 50.
        vs.mCurHitPoints =
            int32_t(std::min<int64_t>(int64_t(vs.mCurHitPoints) - amount, vs.mTotalHitPoints));
        shell.OnTaskChanged(s.mId);
        return;
    }
    ObjectDatabase* objects = game.GetObjects();
    GameThing* attacker = objects ? objects->Find(attackerId) : nullptr;
    // For a projectile the shooter answers for the damage and gets the credit, while attacker
    // stays the projectile for the hit sound. Either may be null, so both are tested before use.
    GameThing* responsible = attacker;
    if (attacker && (attacker->ObjectTypeBits & type_bits::kProjectile))
        responsible = objects->Find(game.GetProjectileShooter(*attacker));
    float f = 1.0f;
    if (responsible) {
        const int32_t owner = responsible->s.mPlayerId;
        const bool enemy = owner != s.mPlayerId && game.AreAllied(owner, s.mPlayerId, 1);
        if (!enemy) {
            const bool traitor = (responsible->ObjectTypeBits & type_bits::kCreature) &&
                                 game.GetCreatureMood(static_cast<VObject&>(*responsible)).traitor;
            f = traitor ? 1.0f : 0.1f;
        }
    }
    const float r = type == kUnresistedDamageType
                        ? kMaxPassFraction
                        : std::min(float(vs.mResistance[size_t(type)]) / 255.0f, kMaxPassFraction);
    // The fraction is cut off: 80 points at factor 1 against a pass byte of 127 give 39.8, dealt
    // as 39.
    const int32_t dealt = int32_t(float(amount) * f * r);
    game.OnObjectDamaged(*this);
    if (type == 3) {
        // Wear: heavy blows of this type leave the armour weaker.
        const float g = float(dealt) / 600.0f + 1.0f;
        // A blow of 300 gives 1.5. One that dealt nothing gives exactly 1 and must not reach
        // ScaleResistances, which would lower a byte of 255 even then. The pass fraction was taken
        // earlier, so a blow gains nothing from the wear it causes.
        if (g > 1.0f)
            ScaleResistances(g);
    }
    if (dealt < 0 || mInvulnerableTime > 0.0f)
        return;
    // The hurt animation needs a blow of more than a fifth of the present hit points: with 100
    // left, 20 does not play it and 21 does.
    if (float(vs.mCurHitPoints) * 0.2f < float(dealt))
        PlayHurtAnimation();
    shell.OnTaskChanged(s.mId);
    if (attacker)
        PlayHitSound(dealt, attacker);
    // Must come before the subtraction, as the credit is limited to the hit points still there: a
    // blow of 50 against 30 reports 30.
    if (responsible && vs.mCurHitPoints > 0)
        responsible->HandleMessage(MsgDamageDone, s.mId, std::min(dealt, vs.mCurHitPoints));
    vs.mCurHitPoints -= dealt;
    WorldServerFront& server = GetServerFront();
    if (!server.IsServer()) {
        // A client never destroys an object; the host's removal reaches it.
        if (vs.mCurHitPoints <= 0)
            vs.mCurHitPoints = 1;
        return;
    }
    if (GetTriggerId(kDamageTrigger) >= 0)
        game.QueueScriptEvent(GetTriggerId(kDamageTrigger), s.mId, s.mPlayerId);
    if (vs.mCurHitPoints > 0) {
        // The remaining hit points are sent, not the damage. Only survivors get this far; a death
        // goes out through RemoveObject.
        if (server.IsNetworked()) {
            auto message = std::make_unique<Buffer>(kHitPointsMessageSize);
            message->WriteU8(uint8_t(kHitPointsMessage));
            message->WriteI32(s.mId);
            message->WriteI32(vs.mCurHitPoints);
            server.Broadcast(std::move(message));
        }
        return;
    }
    if (GetTriggerId(kDestroyedTrigger) >= 0)
        game.QueueScriptEvent(GetTriggerId(kDestroyedTrigger), s.mId, s.mPlayerId);
    if (responsible) {
        // Kills count only for damage at the full factor, so those made at a tenth are left out.
        // The killer is still sent MsgKilled in both cases.
        if ((ObjectTypeBits & type_bits::kCreature) && f > 0.99f)
            game.CountCreatureKill(responsible->s.mPlayerId);
        else if (vs.mKillClass == 1 && f > 0.99f)
            game.CountStructureKill(responsible->s.mPlayerId);
        game.SendMessageToObject(responsible, MsgKilled, s.mId, 0);
    }
    // Asked for ahead of the removal, because SpawnRemains reads the position, player and remains
    // name from this object.
    game.SendMessageToObject(this, MsgSpawnRemains, attackerId, 0);
    server.RemoveObject(server.GetLocalPlayer(), s.mId);
}

void VObject::PlayHitSound(int32_t dealt, const GameThing* attacker) {
    if (attacker->s.mPlayerId == kSilentPlayer)
        return;
    const float total = float(vs.mTotalHitPoints);
    // With 200 total hit points, a blow under 20 is severity 0, one under 60 is 1 and anything
    // from 60 up is 2.
    const int severity = float(dealt) < 0.1f * total ? 0 : float(dealt) < 0.3f * total ? 1 : 2;
    const bool silentPlayersThing =
        s.mPlayerId == kSilentPlayer && mName != "Human" && mName != "HumanLord";
    const char* name =
        HitSoundName(severity, silentPlayersThing, (ObjectTypeBits & type_bits::kCreature) != 0);
    WorldSound& sound = GetWorldSound();
    sound.PlaySoundAt(sound.RegisterSound(name), s.mPosition);
}

// Runs on the server alone. An empty remains name ends it quietly, while a name without a template
// is logged.
void VObject::SpawnRemains() {
    if (!GetServerFront().IsServer() || IsEmptyName(mRemainsName))
        return;
    WorldGame& game = GetWorldGame();
    ObjectDatabase* objects = game.GetObjects();
    const GameThing* remainsTemplate = objects ? objects->FindTemplate(mRemainsName) : nullptr;
    if (!remainsTemplate) {
        gDebugger << "No remains template " << mRemainsName.GetText() << " for " << mName.GetText()
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    GameThing* remains = game.SpawnObjectForArmy(*remainsTemplate, 0, s.mPosition);
    if (!remains)
        return;
    // The remains are spawned for army 0; only a dying thing is then handed to this object's
    // player and started from its state.
    if (remains->ObjectTypeBits & type_bits::kDyingThing) {
        remains->SetPlayerId(s.mPlayerId);
        static_cast<DyingThing*>(remains)->StartFrom(this);
    }
    float value = 0.0f;
    // Adding a half rounds a positive value to the nearest whole: 12.6 is stored as 13.
    if ((remains->ObjectTypeBits & type_bits::kAnimaCrystal) && game.GetRemainsValue(*this, value))
        static_cast<AnimaCrystal*>(remains)->mAnimaAmount = int16_t(int32_t(value + 0.5f));
    // Announced last, once the player, the dying state and the anima amount are in place.
    game.BroadcastObjectCreated(*remains);
}

void VObject::Drown(float elapsedSeconds) {
    // An object is under water when the top of its bounds is at or below the water level; one that
    // floats does not drown.
    const bool underWater = !(vs.mPlacement & kFloatOnWater) &&
                            GetWorldGround().GetWaterLevel() >= s.mPosition.z + mBounds.max.z;
    if (!underWater) {
        mDrownTime = 0.0f;
        return;
    }
    mDrownTime += elapsedSeconds;
    // The time must pass one second, not just reach it: with ticks of 0.25 the fifth deals the
    // damage. The clock then restarts from zero without carrying the excess, and surfacing also
    // clears it.
    if (mDrownTime > kDrownSeconds) {
        mDrownTime = 0.0f;
        GetWorldGame().SendMessageToObject(this, MsgDamage, kDrownDamage, 0);
    }
}

void VObject::UpdateTick(float elapsedSeconds) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // Without an object database the object counts as visible.
    mVisible = objects ? objects->IsObjectInView(*this) : 1;
    UpkeepDecal();
    StepAnimation(elapsedSeconds);
    // The countdowns are not stopped at zero but run on below it, so users compare them with zero
    // instead of testing for equality.
    mInvulnerableTime -= elapsedSeconds;
    const bool spooky = mSpookyTime > 0.0f;
    mSpookyTime -= elapsedSeconds;
    // Reported only in the tick that crosses zero: 0.05 left and a tick of 0.1 gives -0.05 and one
    // report, and later ticks give none.
    if (spooky != (mSpookyTime > 0.0f)) // collidable again, or not yet
        NoteCollidabilityChanged();
    mCloakTime -= elapsedSeconds;
    mImmobileTime -= elapsedSeconds;
}

bool VObject::IsVisibleToLocalPlayer() const {
    const int32_t local = GetServerFront().GetLocalPlayer();
    return mCloakTime < 0.0f || s.mPlayerId == local ||
           GetWorldGame().AreAllied(local, s.mPlayerId, 8);
}

// Keeps the heading from 0 to a full turn, both ends included: 7 becomes about 0.717 and -1 about
// 5.283. A NaN or infinite heading becomes 0.
void VObject::SetHeading(float radians) {
    // Wrapped by division, not by stepping: a huge or infinite heading must not hang.
    if (!std::isfinite(radians))
        radians = 0.0f;
    if (radians > kTwoPi)
        radians = std::fmod(radians, kTwoPi);
    if (radians < 0.0f) {
        radians = std::fmod(radians, kTwoPi) + kTwoPi;
        if (radians > kTwoPi) // rounding of a tiny negative value
            radians = kTwoPi;
    }
    vs.mHeading = radians;
}

bool VObject::IsFacing(const Vector3& point, float tolerance) const {
    const float dx = point.x - s.mPosition.x, dy = point.y - s.mPosition.y;
    const float lengthSquared = dx * dx + dy * dy;
    if (lengthSquared < 0.001f)
        return true;
    const float length = std::sqrt(lengthSquared);
    // The dot product of the heading's unit vector and the offset, divided by the offset's length,
    // is the cosine of the angle between them: heading 0 and an offset of (3, 4) give 0.6.
    const float c = (dx * std::cos(vs.mHeading) + dy * std::sin(vs.mHeading)) / length;
    // Rounding can carry the cosine just past 1 or -1, where no angle exists, so both ends are
    // settled before the bound is asked.
    if (c >= 1.0f)
        return true;
    if (c < -1.0f)
        return false;
    return ArcCosineBound::AtMost(c, tolerance + 0.01f);
}

// Built afresh from the heading and up, so an earlier tilt is replaced rather than added to. The
// collision centre follows the orientation and has to be updated after it.
void VObject::OrientToUp(const Vector3& up) {
    const Quat heading(Vector3(0.0f, 0.0f, 1.0f), vs.mHeading);
    vs.mOrientation = RotationBetween(Vector3(0.0f, 0.0f, 1.0f), up) * heading;
    UpdateCollisionCenter();
}

void VObject::OrientToTerrain() {
    OrientToUp(GetWorldGround().GetNormal(s.mPosition.x, s.mPosition.y));
}

// For a floating object the water surface stands in for lower ground: ground 5, water 8 and offset
// 0.5 give 8.5, while one that does not float gets 5.5.
float VObject::GroundedZ(float groundHeight) const {
    const float water = GetWorldGround().GetWaterLevel();
    if ((vs.mPlacement & kFloatOnWater) && groundHeight < water)
        groundHeight = water;
    return groundHeight + vs.mHeightOffset;
}

// The two placement flags act independently, so an object can tilt with the ground without being
// moved to its height, or the reverse.
void VObject::PlaceOnGround() {
    if (vs.mPlacement & kOrientToTerrain)
        OrientToTerrain();
    if (vs.mPlacement & kFollowTerrain) {
        s.mPosition.z = GroundedZ(GetWorldGround().GetFileHeight(s.mPosition.x, s.mPosition.y));
        // The centre was last computed, if at all, at the old height, so it is updated again after
        // z changes.
        UpdateCollisionCenter();
    }
}
