/*
 * Carries a death from the dead object's last look to what remains of it. MsgInitVisuals finds the
 * dead object by mDeadId and StartFrom copies its look, starts the animation and chooses between
 * shrinking, hiding and bursting. Ticks run ShrinkStep, which holds the duration still while
 * mDying is set. The finished animation clears mDying, makes the leftover and sets off the burst.
 * The state messages carry the record that lets another copy pick up the same death.
 */
#include "world/DyingThing.h"

#include "foundation/Buffer.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/Scenery.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <istream>

namespace {

constexpr int32_t kBurstGoreKind = 3;
constexpr float kExplosionSizePerRadius = 0.08f;
constexpr float kBloodSizePerRadius = 3.0f;
constexpr uint32_t kLeftoverAtStart =
    type_bits::kCrawler | type_bits::kFloater | type_bits::kStrider;

// Clamped before the cast, because converting a float outside the range of int16_t is undefined:
// 40000 becomes 32767.
int16_t ClampToI16(float value) {
    return int16_t(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace

DyingThing::DyingThing() {
    ObjectTypeBits |= type_bits::kDyingThing;
}

// Only the base part and mSpawnClass are copied. The other members take their defaults, so a clone
// begins with no death under way and its leftover still to make.
DyingThing::DyingThing(const DyingThing& other) : VObject(other), mSpawnClass(other.mSpawnClass) {
    ObjectTypeBits |= type_bits::kDyingThing;
}

int DyingThing::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        // The record goes ahead of the base class's part, which follows after the break; reading
        // keeps the same order.
        if (arg1)
            WriteDyingRecord(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        // A record that cannot be read ends the message here, before the base class reads from the
        // same buffer.
        if (arg1 && !ReadDyingRecord(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgInitVisuals:
        // The base class goes first, so that StartFrom's changes are made on top of its set-up.
        VObject::HandleMessage(id, arg1, arg2);
        StartFrom(FindWorldObject(mDeadId));
        return 0;
    case MsgTick:
    case MsgClientTick:
        ShrinkStep();
        break;
    case MsgRead:
        if (!arg1)
            return 0;
        // Here the base class's fields come first and the spawn class last, the reverse of the
        // state records.
        return VObject::HandleMessage(id, arg1, arg2) &&
                       ReadNameField(*reinterpret_cast<std::istream*>(arg1), kExtraPartSize,
                                     mSpawnClass)
                   ? 1
                   : 0;
    case MsgAnimationFinished:
        AnimationEnded();
        break;
    default:
        break;
    }
    return VObject::HandleMessage(id, arg1, arg2);
}

void DyingThing::Render() {
    if (!mHidden)
        VObject::Render();
}

void DyingThing::StartFrom(GameThing* dead) {
    if (!dead) {
        GameThing::HandleMessage(MsgRemoveSelf, 0, 0);
        return;
    }
    TakeOverLook(*dead);
    mDying = 1;
    // Taken after TakeOverLook, so that the shrinking starts from the dead object's scale.
    mStartDuration = s.mDuration;
    mStartScale = vs.mScale;
    mDeadId = uint32_t(dead->s.mId);
    const bool creature = (dead->ObjectTypeBits & type_bits::kCreature) &&
                          (dead->ObjectTypeBits & type_bits::kVObject);
    CreatureDeath death;
    if (creature) {
        death = GetWorldGame().GetCreatureDeath(static_cast<const VObject&>(*dead));
        mLeftoverAnima = ClampToI16(death.experience);
    }
    // With no animation to finish, mDying would go on holding the duration, so the dying phase
    // ends at once and the leftover is made now.
    if (!SetAnimation(kDeathAnimation, false, false)) {
        mDying = 0;
        SpawnLeftoverOnce();
    }
    if (!creature) {
        mHidden = 0;
        mShrink = 0;
        mExplode = 0;
    } else {
        const bool human = dead->mName == "Human";
        if (death.hidden)
            mHidden = 1;
        if (death.bloodKind == 3 || human)
            mShrink = 0;
        // Must follow the two choices above: only a body that neither shrinks nor is hidden
        // bursts. A visible human gets mShrink 0 and mExplode 1.
        mExplode = !mShrink && !mHidden;
        if ((dead->ObjectTypeBits & kLeftoverAtStart) || human || dead->mName == "Probe")
            SpawnLeftoverOnce();
    }
    SetInvulnerableTime(kInvulnerableSeconds);
}

void DyingThing::TakeOverLook(const GameThing& dead) {
    SetPosition(dead.s.mPosition);
    if (dead.ObjectTypeBits & type_bits::kVObject) {
        const auto& body = static_cast<const VObject&>(dead);
        vs.mHeading = body.vs.mHeading;
        vs.mOrientation = body.vs.mOrientation;
        SetScale(body.vs.mScale);
        mHasMotion4 = body.mHasMotion4;
        mHasMotion5 = body.mHasMotion5;
        // Only the float-on-water bit comes from the body; the other placement bits stay as they
        // were.
        vs.mPlacement = (vs.mPlacement & ~kFloatOnWater) | (body.vs.mPlacement & kFloatOnWater);
    }
    UpdateCollisionCenter();
}

void DyingThing::ShrinkStep() {
    if (mDying) {
        s.mDuration = mStartDuration;
    } else if (mShrink && mStartDuration != 0.0f) {
        // t runs from 1 down to 0 as the duration runs out. At half the duration the body is 1.25
        // times as wide and half as high; at the end it is 1.5 times as wide and flat.
        const float t = std::clamp(s.mDuration / mStartDuration, 0.0f, 1.0f);
        const float k = (1.0f - t) * 0.5f + 1.0f;
        SetScale(Vector3(mStartScale.x * k, mStartScale.y * k, mStartScale.z * t));
    } else if (!mShrink) {
        mHidden = 1;
    }
}

void DyingThing::AnimationEnded() {
    mDying = 0;
    mAnimPlaying = false;
    SpawnLeftoverOnce();
    if (!mExplode)
        return;
    // A radius of 25 gives an explosion size of 2 and a blood size of 75.
    const float radius = GetCollisionRadius();
    WorldGame& game = GetWorldGame();
    if (GameThing* explosion = SpawnEffect("Explosion1", s.mPosition))
        game.SetUpExplosion(*explosion, radius * kExplosionSizePerRadius);
    if (GameThing* blood = SpawnEffect("BloodyBits", s.mPosition))
        game.SetUpBloodyBits(*blood, kBurstGoreKind, radius * kBloodSizePerRadius);
}

void DyingThing::SpawnLeftoverOnce() {
    if (mSpawned)
        return;
    // Set before the attempt, so a leftover that could not be made is not tried again.
    mSpawned = 1;
    SpawnLeftover();
}

void DyingThing::SpawnLeftover() {
    if (IsEmptyName(mSpawnClass) || !GetServerFront().IsServer())
        return;
    const GameThing* leftoverTemplate = FindNamedTemplate(mSpawnClass, "DyingThing leftover");
    if (!leftoverTemplate)
        return;
    WorldGame& game = GetWorldGame();
    GameThing* leftover = game.SpawnObjectForArmy(*leftoverTemplate, 0, s.mPosition);
    if (!leftover)
        return;
    if ((leftover->ObjectTypeBits & type_bits::kAnimaCrystal) && mLeftoverAnima > 0)
        static_cast<AnimaCrystal*>(leftover)->mAnimaAmount = mLeftoverAnima;
    // Sent last, when the crystal already holds its amount.
    game.BroadcastObjectCreated(*leftover);
}

// The order must match ReadDyingRecord. The fields before the text fill kStateBlockSize: 4 + 12 +
// 4 + 4 = 24 bytes.
void DyingThing::WriteDyingRecord(Buffer& buffer) const {
    buffer.WriteF32(mStartDuration);
    WriteField(buffer, mStartScale);
    buffer.WriteU32(mDying);
    buffer.WriteU32(mDeadId);
    buffer.WriteText(mSpawnClass);
    WriteField(buffer, mLeftoverAnima);
}

bool DyingThing::ReadDyingRecord(Buffer& buffer) {
    if (!CheckRecordRoom(buffer, kStateBlockSize, "DyingThing state", s.mId))
        return false;
    uint32_t dying = 0;
    buffer.ReadF32(mStartDuration);
    ReadField(buffer, mStartScale);
    buffer.ReadU32(dying);
    buffer.ReadU32(mDeadId);
    mDying = dying != 0;
    // The text varies in length, so the room for the last field can be checked only after it. On
    // failure the fields read so far keep their new values.
    if (!buffer.ReadText(mSpawnClass) ||
        !CheckRecordRoom(buffer, sizeof mLeftoverAnima, "DyingThing state", s.mId))
        return false;
    ReadField(buffer, mLeftoverAnima);
    return true;
}
