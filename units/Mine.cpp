/*
 * Runs a mine from its first disturbance to its blast. Damage or a collision calls Trigger, which
 * starts the trigger animation; when that ends, Detonate deals the damage, spawns the impact
 * effect and removes the mine. These steps are started on the server alone. The mine's values come
 * from the template record or from a state record, and in both cases the effect arrives as a name
 * that ResolveEffect later turns into a template pointer.
 */
#include "units/Mine.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/ServerFront.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <istream>

Mine::Mine() {
    ObjectTypeBits |= type_bits::kMine;
}

// The effect pointer is copied as it is, so clones share one effect template.
Mine::Mine(const Mine& other)
    : Building(other), mMineType(other.mMineType), mDamageType(other.mDamageType),
      mDamage(other.mDamage), mBlastRadius(other.mBlastRadius),
      mImpactEffectName(other.mImpactEffectName), mImpactEffect(other.mImpactEffect) {
    ObjectTypeBits |= type_bits::kMine;
}

int Mine::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            buffer.WriteI32(mMineType);
            buffer.WriteI32(mDamageType);
            buffer.WriteI32(mDamage);
            buffer.WriteF32(mBlastRadius);
            buffer.WriteU8(mImpactEffect ? 1 : 0);
            // The effect is sent by name, because a pointer means nothing on another machine or in
            // a later session.
            if (mImpactEffect)
                buffer.WriteText(mImpactEffect->mName);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadMineState(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgDamage:
    case MsgCollision:
        if (GetServerFront().IsServer())
            Trigger();
        break;
    case MsgRead:
        // The building's part comes first in the record, so it must be read before the mine's own
        // fields.
        if (!Building::HandleMessage(id, arg1, arg2) || !arg1)
            return 0;
        return ReadMineRecord(*reinterpret_cast<std::istream*>(arg1)) ? 1 : 0;
    case MsgAnimationFinished:
        if (mAnimation == kAnimTrigger && GetServerFront().IsServer())
            Detonate();
        break;
    case MsgVisualsAfterLoad:
        ResolveEffect();
        break;
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}

// Numbers are read into locals and stored after both range checks, so a bad record leaves the old
// values in place. The effect name is the exception: it is filled as soon as it is read.
bool Mine::ReadMineRecord(std::istream& file) {
    int32_t damage = 0, type = 0, damageType = 0;
    float radius = 0.0f;
    char ignored[4];
    if (!ReadNameField(file, kNameFieldSize, mImpactEffectName) ||
        !file.read(reinterpret_cast<char*>(&damage), 4) || !ReadRecordF32(file, radius) ||
        !file.read(ignored, 4) || !file.read(reinterpret_cast<char*>(&type), 4))
        return false;
    if (type < 0 || type > kMaxMineType) {
        LogLine("Mine::Read() - Got bad type!");
        return false;
    }
    if (!file.read(reinterpret_cast<char*>(&damageType), 4))
        return false;
    if (damageType < 0 || damageType > kMaxDamageType) {
        LogLine("Mine::Read() - Got bad damage type!");
        return false;
    }
    mDamage = damage;
    mBlastRadius = radius;
    mMineType = type;
    mDamageType = damageType;
    return true;
}

bool Mine::ReadMineState(Buffer& buffer) {
    if (!buffer.GetCursor())
        return true;
    // Room for the fixed part is checked once here; the number reads below do not test their
    // results and depend on it.
    if (!CheckRecordRoom(buffer, kStateFixedSize + 1, "Mine state", s.mId))
        return false;
    int32_t type = 0, damageType = 0, damage = 0;
    float radius = 0.0f;
    uint8_t hasEffect = 0;
    String effect;
    buffer.ReadI32(type);
    buffer.ReadI32(damageType);
    buffer.ReadI32(damage);
    buffer.ReadF32(radius);
    buffer.ReadU8(hasEffect);
    if (hasEffect && !buffer.ReadText(effect)) {
        // Asks for one byte more than is left, for example 7 when 6 remain, so the check cannot
        // pass. Its result is ignored because the read has already failed.
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "Mine state", s.mId);
        return false;
    }
    if (type < 0 || type > kMaxMineType || damageType < 0 || damageType > kMaxDamageType) {
        gDebugger << "Mine " << s.mId << ": bad type in state record\n" << std::flush;
        gDebugger.Flush();
        return false;
    }
    mMineType = type;
    mDamageType = damageType;
    mDamage = damage;
    mBlastRadius = radius;
    mImpactEffectName = hasEffect ? effect : String("");
    // Must follow the new name, or the pointer would still belong to the previous one.
    ResolveEffect();
    return true;
}

// Leaves null when there is no name, no database or no such template; Detonate then blows without
// an effect.
void Mine::ResolveEffect() {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    mImpactEffect = !IsEmptyName(mImpactEffectName) && objects
                        ? objects->FindTemplate(mImpactEffectName)
                        : nullptr;
}

void Mine::Trigger() {
    // Further hits while the trigger animation plays do not restart it, so they cannot delay the
    // blast.
    if (mDetonated || (mAnimation == kAnimTrigger && mAnimPlaying))
        return;
    // A model without a trigger animation cannot say when it ends: the mine blows at once.
    if (!SetAnimation(kAnimTrigger, false, false))
        Detonate();
}

void Mine::Detonate() {
    if (mDetonated)
        return;
    // Set before the damage goes out. If the blast sets off a neighbouring mine whose own blast
    // reaches back here, the flag ends that second call at once.
    mDetonated = 1;
    const Vector3 at = s.mPosition;
    PlaySound(kDeathSound); // the blast: a mine that blows is gone for good
    SendToObjectsInRadiusEverywhere(at, mBlastRadius, MsgDamage, GetDamageValue(), s.mId);
    if (mImpactEffect)
        SpawnObjectForArmy(s.mPlayerId, mImpactEffect, &at, true);
    WorldServerFront& server = GetServerFront();
    // Removal comes last because the steps above still need the mine's id, owner and effect.
    server.RemoveObject(server.GetLocalPlayer(), s.mId);
}
