#include "units/Creature.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/ServerMessages.h"
#include "units/Halo.h"
#include "units/UnitSounds.h"
#include "world/BufferFields.h"
#include "world/FetchObject.h"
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
#include <limits>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t kAnimIdle = 4;
constexpr int32_t kAnimRareIdle = 5;
constexpr float kAtRestSpeedSquared = 0.005f;
constexpr float kRunSpeedFraction = 0.36f; // of the squared top speed
constexpr float kTurningAtRest = 0.05f;
constexpr float kAnimationFramesPerSecond = 35.0f;
constexpr int32_t kHumanPlayer = 5;
constexpr int32_t kMoveOrderKind = 9;

// Per level gained; a level lost applies the inverse.
constexpr float kHitPointStep = 1.1f, kDamageStep = 1.05f, kSizeStep = 1.07f;
constexpr float kResistanceStep = 0.95f;
constexpr float kHitPointStepDown = 0.9090909f, kDamageStepDown = 0.952381f;
constexpr float kSizeStepDown = 0.9345794f, kResistanceStepDown = 1.0526316f;

// The order the state record lists the sounds in.
constexpr Creature::SoundSlot kStateSoundOrder[Creature::kSoundCount] = {
    Creature::kGoryDeathSound, Creature::kIdleLoopSound,  Creature::kMoveLoopSound,
    Creature::kHurtSound,      Creature::kDeathSound,     Creature::kAttack1Sound,
    Creature::kAttack2Sound,   Creature::kInterfaceSound, Creature::kAcknowledgeSound,
    Creature::kVictorySound,
};

template <typename T>
bool ReadRaw(std::istream& file, T& value) {
    return bool(file.read(reinterpret_cast<char*>(&value), sizeof value));
}

// Every parameter in block order; the block is padded with zeros to its full size.
template <typename Params, typename Visit>
void VisitParameters(Params& p, Visit&& visit) {
    for (auto& cost : p.mRequiredAnima)
        visit(cost);
    visit(p.mExperiencePts);
    visit(p.mLevel);
    visit(p.mMeleeMinDamage[0]), visit(p.mMeleeMinDamage[1]);
    visit(p.mMeleeMaxDamage[0]), visit(p.mMeleeMaxDamage[1]);
    visit(p.mMissileTimer);
    visit(p.mMeleeTimer);
    visit(p.mAiModeFlag);
    visit(p.mAiParam1), visit(p.mAiParam2);
    visit(p.mFloatAttribute);
    visit(p.mAttackTarget);
    visit(p.mAttackMode);
    visit(p.mSpareParam);
    visit(p.mRunAnimFactor);
    visit(p.mIntAttribute);
}
constexpr int kParameterFieldBytes = 80;

template <typename Saved, typename Visit>
void VisitSaveOnly(Saved& c, Visit&& visit) {
    visit(c.mRuneDoses);
    visit(c.mFleeParamA), visit(c.mFleeParamB);
    visit(c.mIsTraitor);
    visit(c.mWastingTimer);
    visit(c.mCarriedRune);
    visit(c.mIsTerrified);
    visit(c.mSelfDestructTimer);
    visit(c.mTerrifyTimer);
    visit(c.mGoryDeath);
    visit(c.mStuckChecks);
}

} // namespace

Creature::Creature() {
    ObjectTypeBits |= type_bits::kCreature;
}

Creature::Creature(const Creature& other)
    : Actor(other), p(other.p), mProjectileName(other.mProjectileName), mSounds(other.mSounds),
      mIsArmyKind(other.mIsArmyKind),
      mMissileDamageFactor(other.mMissileDamageFactor), mAttackRate{other.mAttackRate[0],
                                                                    other.mAttackRate[1]},
      mProjectilePrototype(other.mProjectilePrototype) {
    ObjectTypeBits |= type_bits::kCreature; // a copy is made from a template: a new creature
    sv.mFleeParamA = other.sv.mFleeParamA;
    sv.mFleeParamB = other.sv.mFleeParamB;
    sv.mIsTerrified = other.sv.mIsTerrified;
    sv.mGoryDeath = other.sv.mGoryDeath;
    HoldSounds(mSounds); // each creature holds its own reference
}

Creature::~Creature() {
    mAI.reset(); // before the unit is half gone
    WorldSound& sound = GetWorldSound();
    sound.StopObjectSound(mSounds[kHurtSound], s.mId);
    sound.StopObjectSound(mSounds[kIdleLoopSound], s.mId);
    sound.StopObjectSound(mSounds[kMoveLoopSound], s.mId);
    UnloadSounds();
    ReleaseSounds(mSavedLoopSounds); // the unit's own loops while a state's sound plays
    LeavePulsingList();
}

void Creature::AcknowledgeOrder(const Order* order) {
    if (mSounds[kAcknowledgeSound])
        GetWorldSound().PlaySoundAt(mSounds[kAcknowledgeSound], s.mPosition);
    // A client sets off at once; the host's walk follows when its controller thinks.
    if (order && order->mKind == kMoveOrderKind && !GetServerFront().IsServer())
        DriveTo(order->mPoint, true);
}

void Creature::TakeController(std::unique_ptr<UnitController> controller) {
    mAI = std::move(controller); // the old one empties the shortcut as it goes
    if (mAI)
        mAI->KeepCollisionShortcut(&mCollisionShortcut);
}

void Creature::UnloadSounds() {
    ReleaseSounds(mSounds);
}

void Creature::SetPlayerId(int32_t player) {
    Actor::SetPlayerId(player);
    if (GetServerFront().IsServer()) {
        mAI.reset();
        TakeController(MakeController(*this));
    }
}

float Creature::GetRequiredAnima(int index) const {
    return index >= 0 && index < 3 ? p.mRequiredAnima[index] : 0.0f;
}

int Creature::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    // Every contact of a frame sends two of these: they are answered without the set-up of the
    // switch, and the bases add nothing of their own on the way down.
    if (id == MsgCollision) {
        if (mCollisionShortcut.take)
            return AnswerCollisionByShortcut(arg1);
        if (mAI)
            mAI->OnUnitMessage(id, arg1, arg2);
        return AnswerCollision(arg1);
    }
    // Nothing in a creature or its bases answers the frame's second pass: it ends here rather
    // than walking down every base's switch, once a frame for every creature.
    if (id == kMsgSecondTick)
        return 0;
    return HandleOwnMessage(id, arg1, arg2);
}

void Creature::FetchAheadOfTick(int stage) const {
    switch (stage) {
    case 2:
        // A tick reads lines all over the creature: asked for together, they come in together
        // rather than one miss after another. Those it never reads are left where they are.
        FetchObjectBodyBut<sizeof(Creature), TickColdLines()>(this);
        break;
    case 1:
        FetchObjectHead(mAI.get());
        FetchObjectHead(mTargetHint);
        FetchAnimatorAhead();
        break;
    default:
        if (mAI) { // what its current task reads first
            FetchObjectHead(mAI->GetUpdateHint());
            __builtin_prefetch(mAI->GetDataHint());
            // A walk's checks read its every line, each tick; a chase's walk lies apart from
            // the task.
            FetchObjectBody<UnitController::kWalkHintBytes>(mAI->GetWalkHint());
            for (int link = 0; link < UnitController::kChainHints; ++link)
                FetchObjectHead(mAI->GetChainHint(link));
        }
        // The animator's lines were asked for at stage 1: the model they lead to now.
        FetchAnimatedModelAhead();
        break;
    }
}

int Creature::HandleOwnMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteState(*reinterpret_cast<Buffer*>(arg1), id == MsgWriteState);
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadState(*reinterpret_cast<Buffer*>(arg1), id == MsgReadState))
            return 0;
        break;
    case MsgRead:
        if (!Actor::HandleMessage(id, arg1, arg2))
            return 0;
        if (!ReadCreatureRecord(*reinterpret_cast<std::istream*>(arg1)))
            return 0;
        UpdateAnimation();
        return 1;
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad: {
        const int result = Actor::HandleMessage(id, arg1, arg2);
        if (strcasecmp(mName.GetText(), "Human") == 0)
            mIsArmyKind = true;
        if (id != MsgInitVisuals && !mAI)
            TakeController(MakeController(*this));
        AddExperience(0);
        RecomputeAttackRates();
        UpdateAnimation();
        SpawnCreatureHalo(*this);
        return result;
    }
    case MsgSetId: {
        const int result = Actor::HandleMessage(id, arg1, arg2);
        if (!mAI)
            TakeController(MakeController(*this));
        else if (GetServerFront().IsServer())
            mAI->SetUnitId(s.mId);
        return result;
    }
    case MsgTick:
    case MsgClientTick: {
        // The creature's lines and what its controller reads first were asked for ahead of
        // its tick (FetchAheadOfTick). The controller thinks after the move.
        // The controller's tasks look the unit, the target and a held walker's touched unit and
        // blocker up by id: the buckets now, the objects they compare once the buckets have come.
        const ObjectDatabase* objects = mAI ? GetWorldGame().GetObjects() : nullptr;
        ObjectIdHash::BucketAhead buckets[4] = {};
        if (objects) {
            buckets[0] = objects->FetchFindAt(ObjectIdHash::FiledBucket(*this));
            buckets[1] = objects->FetchFindAt(mTargetBucketHint.Ahead());
            buckets[2] = objects->FetchFindAt(mTouchedBucketHint.For(mAI->GetTouchedIdHint()));
            buckets[3] = objects->FetchFindAt(mBlockerBucketHint.For(mAI->GetBlockerIdHint()));
        }
        const int result = Actor::HandleMessage(id, arg1, arg2);
        if (!arg1)
            return result;
        if (objects)
            for (const ObjectIdHash::BucketAhead bucket : buckets)
                objects->FetchFindObjects(bucket);
        const float dt = *reinterpret_cast<const float*>(arg1);
        // A client's copy neither checks, counts down nor thinks: the host decides.
        if (id == MsgTick) {
            CheckStuck(dt);
            p.mMissileTimer -= dt;
            p.mMeleeTimer -= dt;
            if (mPoseTimer > 0.0f)
                mPoseTimer -= dt;
            if (mAI)
                mAI->Update(dt);
        }
        UpdateTerrify(dt);
        UpdateLoopSounds();
        UpdateTimedStates(dt);
        UpdateAnimation();
        mTargetHint = mAI ? mAI->GetTargetHint() : nullptr;
        mTargetBucketHint.For(mAI ? mAI->GetTargetIdHint() : 0);
        return result;
    }
    case kMsgArrived:
        if (mAI)
            mAI->OnUnitMessage(id, arg1, arg2);
        break;
    // An animation's end and its triggers come every few frames from every creature: no base
    // answers them, and they end here rather than walking down every base's switch.
    case MsgAnimationFinished:
        if (mAI)
            mAI->OnUnitMessage(id, mAnimation, 0);
        UpdateAnimation();
        return 0;
    case MsgDamageDone:
        if (mAI)
            mAI->OnUnitMessage(id, arg1, arg2);
        // What it dealt counts as experience, decided by the host; the humans gain none.
        if (arg2 && GetServerFront().IsServer() && s.mPlayerId != kHumanPlayer)
            GetWorldGame().SendMessageToObject(this, kMsgExperience, arg2, 0);
        break;
    case kMsgQueuedOrder:
    case kMsgOrder:
        AcknowledgeOrder(reinterpret_cast<const Order*>(arg1));
        break;
    case kMsgSelected:
        if (s.mPlayerId == GetServerFront().GetLocalPlayer() && mSounds[kInterfaceSound])
            GetWorldSound().PlaySoundAt(mSounds[kInterfaceSound], s.mPosition);
        break;
    case kMsgTaskChanged:
        GetWorldShell().OnTaskChanged(s.mId);
        break;
    case kMsgExperience:
        AddExperience(int32_t(arg1));
        return 1;
    case kMsgWasting:
        SetWasting(arg1 != 0);
        return 0;
    case kMsgAttackStart:
        StartAttack(int32_t(arg1), int(arg2));
        break;
    case MsgAnimationTrigger:
        if (mAI)
            mAI->OnUnitMessage(id, arg1, arg2);
        LandAttack(int32_t(arg1), int32_t(arg2));
        return 0;
    case MsgDamage:
        if (vs.mCurHitPoints >= 0)
            ReactToDamage(int32_t(arg1), int32_t(arg2));
        break;
    case MsgSpawnRemains:
        Die();
        break;
    case MsgDump:
        if (arg1)
            Dump(*reinterpret_cast<Debugger*>(arg1));
        break;
    default:
        break;
    }
    return Actor::HandleMessage(id, arg1, arg2);
}

bool Creature::ReadCreatureRecord(std::istream& file) {
    for (float& cost : p.mRequiredAnima)
        if (!ReadRecordF32(file, cost))
            return false;
    WorldSound& sound = GetWorldSound();
    for (uint16_t& id : mSounds) {
        if (!ReadSoundSpec(file, id))
            return false;
        if (id)
            sound.LoadSound(id); // released by the destructor
    }
    uint32_t engineer = 0;
    if (!ReadRaw(file, engineer) || !ReadRaw(file, p.mExperiencePts) ||
        !ReadRaw(file, p.mMeleeMinDamage) || !ReadRaw(file, p.mMeleeMaxDamage) ||
        !ReadNameField(file, kNameFieldSize, mProjectileName) ||
        !ReadRecordF32(file, mMissileDamageFactor) || !ReadRecordF32(file, p.mAiParam1) ||
        !ReadRecordF32(file, p.mAiParam2) || !ReadRecordF32(file, p.mFloatAttribute) ||
        !ReadRecordF32(file, mAttackRate[0]) || !ReadRecordF32(file, mAttackRate[1]) ||
        !ReadRecordF32(file, sv.mFleeParamA) || !ReadRecordF32(file, sv.mFleeParamB) ||
        !ReadRecordF32(file, p.mSpareParam) || !ReadRecordF32(file, p.mRunAnimFactor) ||
        !ReadRaw(file, p.mIntAttribute))
        return false;
    p.mAiModeFlag = engineer != 0 ? 1 : 0;
    return true;
}

void Creature::WriteState(Buffer& buffer, bool saved) const {
    auto write = [&buffer](const auto& value) { WriteField(buffer, value); };
    if (saved)
        VisitSaveOnly(sv, write);
    VisitParameters(p, write);
    const uint8_t padding[kParameterBlockSize - kParameterFieldBytes] = {};
    buffer.Write(sizeof padding, padding);
    buffer.WriteText(mProjectileName);
    WorldSound& sound = GetWorldSound();
    for (SoundSlot slot : kStateSoundOrder)
        buffer.WriteText(mSounds[slot] ? sound.GetSoundName(mSounds[slot]) : "");
    buffer.WriteF32(mAttackRate[0]);
    buffer.WriteF32(mAttackRate[1]);
    buffer.WriteF32(mProjPerSecond);
    if (mAI)
        mAI->Save(buffer);
}

bool Creature::ReadState(Buffer& buffer, bool saved) {
    if (!buffer.GetCursor())
        return true; // a buffer without data skips the record
    const std::size_t fixed = (saved ? kSaveOnlySize : 0) + kParameterBlockSize;
    if (!CheckRecordRoom(buffer, fixed, "Creature state", s.mId))
        return false;
    auto read = [&buffer](auto& value) { ReadField(buffer, value); };
    SavedState savedState = sv;
    if (saved)
        VisitSaveOnly(savedState, read);
    Parameters loaded;
    VisitParameters(loaded, read);
    uint8_t padding[kParameterBlockSize - kParameterFieldBytes];
    buffer.Read(sizeof padding, padding);
    String projectile;
    String names[kSoundCount];
    bool complete = buffer.ReadText(projectile);
    for (String& name : names)
        complete = complete && buffer.ReadText(name);
    // A name running off the end counts as a record cut short, like the fixed fields.
    if (!complete && !CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "Creature state", s.mId))
        return false;
    if (!CheckRecordRoom(buffer, 12, "Creature state", s.mId))
        return false;
    p = loaded;
    sv = savedState;
    p.mAiModeFlag = p.mAiModeFlag ? 1 : 0;
    sv.mIsTraitor = sv.mIsTraitor ? 1 : 0;
    sv.mIsTerrified = sv.mIsTerrified ? 1 : 0;
    sv.mGoryDeath = sv.mGoryDeath ? 1 : 0;
    if (!(mProjectileName == projectile))
        mProjectilePrototype = nullptr;
    mProjectileName = projectile;
    UnloadSounds();
    WorldSound& sound = GetWorldSound();
    for (int i = 0; i < kSoundCount; ++i) {
        const uint16_t id = names[i].GetText()[0] ? sound.RegisterSound(names[i].GetText()) : 0;
        if (id)
            sound.LoadSound(id);
        mSounds[kStateSoundOrder[i]] = id;
    }
    buffer.ReadF32(mAttackRate[0]);
    buffer.ReadF32(mAttackRate[1]);
    buffer.ReadF32(mProjPerSecond);
    // The record carries a controller when the units have controllers at all.
    std::unique_ptr<UnitController> controller = MakeController(*this);
    if (controller && !controller->Load(buffer))
        return false;
    if (controller)
        TakeController(std::move(controller));
    return !buffer.HasFailed();
}

int32_t Creature::LevelThreshold(int level) {
    return level <= 0 ? 0 : 100 << (std::min(level, kMaxLevel) - 1);
}

int Creature::LevelForPoints(int32_t points) {
    int level = 0;
    while (level < kMaxLevel && points >= LevelThreshold(level + 1))
        ++level;
    return level;
}

void Creature::AddExperience(int32_t amount) {
    if (amount < 0 || mIsArmyKind)
        return;
    const float costs = p.mRequiredAnima[0] + p.mRequiredAnima[1] + p.mRequiredAnima[2];
    if (!(costs >= 1.0f))
        return;
    const double points = std::trunc(double(amount) * 30.0 / double(costs) + p.mExperiencePts);
    p.mExperiencePts =
        int32_t(std::clamp(points, 0.0, double(std::numeric_limits<int32_t>::max())));
    const int level = LevelForPoints(p.mExperiencePts);
    if (level != p.mLevel)
        ChangeLevel(level - p.mLevel);
}

void Creature::ChangeLevel(int delta) {
    const int target = std::clamp(p.mLevel + delta, 0, kMaxLevel);
    if (target == p.mLevel)
        return;
    float hitPoints = 1.0f, damage = 1.0f, size = 1.0f, resistance = 1.0f;
    const bool gain = target > p.mLevel;
    for (int step = std::abs(target - p.mLevel); step > 0; --step) {
        hitPoints *= gain ? kHitPointStep : kHitPointStepDown;
        damage *= gain ? kDamageStep : kDamageStepDown;
        size *= gain ? kSizeStep : kSizeStepDown;
        resistance *= gain ? kResistanceStep : kResistanceStepDown;
    }
    vs.mTotalHitPoints = int32_t(float(vs.mTotalHitPoints) * hitPoints);
    if (vs.mCurHitPoints != kNoHitPoints)
        vs.mCurHitPoints = int32_t(float(vs.mCurHitPoints) * hitPoints);
    for (int i = 0; i < 2; ++i) {
        p.mMeleeMinDamage[i] = int32_t(float(p.mMeleeMinDamage[i]) * damage);
        p.mMeleeMaxDamage[i] = int32_t(float(p.mMeleeMaxDamage[i]) * damage);
    }
    mMissileDamageFactor *= damage;
    ScaleResistances(resistance);
    p.mLevel = target;
    p.mExperiencePts = LevelThreshold(target);
    if (mIsArmyKind)
        return;
    SetScale(vs.mScale * size);
    ms.mMaxSpeed = std::min(GetMaxSpeed() * size, kTopSpeedCap);
    ms.mCurSpeed *= size;
}

void Creature::ScaleAttackRates(float factor) {
    mAttackAnimRate *= factor;
    mAttackRate[0] *= factor;
    mAttackRate[1] *= factor;
    mProjPerSecond *= factor;
}

float Creature::GetExperienceValue() const {
    const float cost = std::max({p.mRequiredAnima[0], p.mRequiredAnima[1], p.mRequiredAnima[2]});
    return cost * (0.25f + 0.075f * float(p.mLevel + 1));
}

void Creature::RecomputeAttackRates() {
    const int32_t animations[2] = {kAnimAttack1, kAnimAttack2};
    for (int i = 0; i < 2; ++i) {
        const int32_t lastFrame = GetAnimationLastFrame(animations[i]);
        // Without a model there are no frames to go by; the record's rate stands.
        if (!HasAnimator())
            continue;
        const float natural =
            lastFrame < 1 ? 0.0f : mAttackAnimRate * kAnimationFramesPerSecond / float(lastFrame);
        mAttackRate[i] = std::min(mAttackRate[i], natural);
    }
    mProjPerSecond = mAttackRate[1];
}

float Creature::GetSpeed() const {
    if (GetServerFront().IsServer())
        return std::fabs(ms.mCurSpeed);
    return GetVelocity()->Length();
}

int32_t Creature::ChooseMovementAnimation() const {
    if (mPoseTimer > 0.0f)
        return kAnimHeldPose;
    const float speed = GetSpeed();
    const float top = GetMaxSpeed();
    if (speed * speed <= kAtRestSpeedSquared)
        return std::fabs(mTurnSpeed) <= kTurningAtRest ? kAnimIdle : kAnimWalk;
    return speed * speed > kRunSpeedFraction * top * top ? kAnimRun : kAnimWalk;
}

void Creature::UpdateAnimation() {
    // Attacks, deaths and other one-off animations run to their end.
    const bool moving = mAnimation == kAnimRun || mAnimation == kAnimWalk ||
                        mAnimation == kAnimIdle || mAnimation == kAnimRareIdle ||
                        mAnimation == kAnimHeldPose || !mAnimPlaying;
    if (!moving)
        return;
    const int32_t wanted = ChooseMovementAnimation();
    if (wanted == kAnimHeldPose) {
        if (mAnimation != kAnimHeldPose)
            SetAnimation(kAnimHeldPose, true, false);
    } else if (wanted == kAnimIdle) {
        if (mAnimation != kAnimIdle && mAnimation != kAnimRareIdle)
            PlayIdleAnimation();
    } else if (mAnimation != wanted || !mAnimPlaying) {
        SetAnimation(wanted, true, true);
    }
}

void Creature::AdvanceAnimation(float seconds) {
    if (!HasAnimator() || mImmobileTime > 0.0f || IsFalling())
        return;
    // The speed is asked only for the walk and the run, which go at the creature's pace.
    const float top = GetMaxSpeed();
    float step = seconds;
    if (top > 0.0f && mAnimation == kAnimWalk) {
        const float ratio = GetSpeed() / (0.5f * top);
        step = ratio < 0.5f ? seconds * 0.5f : ratio * seconds;
    } else if (top > 0.0f && mAnimation == kAnimRun) {
        step = GetSpeed() * p.mRunAnimFactor * seconds / top;
    } else if (mAnimation == kAnimAttack1 || mAnimation == kAnimAttack2) {
        step = mAttackAnimRate * seconds;
    }
    Actor::AdvanceAnimation(step);
}

void Creature::CheckStuck(float seconds) {
    // The controller is asked last: its answer is a wait on its memory, the rest the
    // creature's own lines, fetched ahead of the tick. A unit whose order waits for this tick's
    // think is not idle: a step pushed now would go before the order and hold it back.
    if (IsMoving() || !mAI || sv.mStuckChecks >= kMaxStuckChecks ||
        DistanceSquared(s.mPosition, mStuckCheckPos) <= 1.0f || mAI->HasTasks() ||
        mAI->HasOrderWaiting())
        return;
    if (mStuckTimer >= 0.0f) {
        mStuckTimer -= seconds;
        return;
    }
    mStuckTimer = kStuckCheckSeconds;
    const WorldGround& ground = GetWorldGround();
    if (ground.IsPassable(s.mPosition, s.mCollisionRadius)) {
        mStuckCheckPos = s.mPosition;
        sv.mStuckChecks = 0;
        return;
    }
    const Vector3 ahead =
        s.mPosition + Vector3(std::cos(vs.mHeading), std::sin(vs.mHeading), 0.0f) * kStuckLookAhead;
    std::vector<Vector3> path;
    if (ground.FindPath(s.mPosition, ahead, path, true) && !path.empty()) {
        const float dx = path[0].x - s.mPosition.x, dy = path[0].y - s.mPosition.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 > 1.0f) {
            const float d = std::sqrt(d2);
            const float reach = s.mCollisionRadius + d + 2.0f;
            mAI->PushMoveFront(
                Vector3(s.mPosition.x + dx / d * reach, s.mPosition.y + dy / d * reach, 0.0f));
        }
    }
    ++sv.mStuckChecks;
}

void Creature::SwapMoveLoop(bool moving) {
    const uint16_t idle = mSounds[kIdleLoopSound], move = mSounds[kMoveLoopSound];
    mIdleLoopPlaying = !moving;
    if (idle == move)
        return;
    WorldSound& sound = GetWorldSound();
    sound.StopObjectSound(moving ? idle : move, s.mId);
    if (const uint16_t start = moving ? move : idle)
        sound.PlayObjectSound(start, s.mId);
}

bool Creature::LoadProjectilePrototype() {
    if (mProjectilePrototype)
        return true;
    if (IsEmptyName(mProjectileName))
        return false;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    GameThing* found = objects ? objects->FindTemplate(mProjectileName) : nullptr;
    if (!found || !(found->ObjectTypeBits & type_bits::kProjectile)) {
        gDebugger << "Creature " << s.mId << ": no projectile template "
                  << mProjectileName.GetText() << '\n'
                  << std::flush;
        gDebugger.Flush();
        mProjectileName = String("");
        return false;
    }
    mProjectilePrototype = found;
    return true;
}

void Creature::Dump(Debugger& log) const {
    log << "s.mRequiredAnima : " << p.mRequiredAnima[0] << ' ' << p.mRequiredAnima[1] << ' '
        << p.mRequiredAnima[2] << '\n';
    log << "s.mExperiencePts : " << p.mExperiencePts << '\n';
    log << "mLevel : " << p.mLevel << '\n';
    log << "s.mMeleeMinDamage : " << p.mMeleeMinDamage[0] << ' ' << p.mMeleeMinDamage[1] << '\n';
    log << "s.mMeleeMaxDamage : " << p.mMeleeMaxDamage[0] << ' ' << p.mMeleeMaxDamage[1] << '\n';
    log << "mAiModeFlag : " << p.mAiModeFlag << '\n';
    log << "mAttackRate : " << mAttackRate[0] << ' ' << mAttackRate[1] << '\n';
    log << "mProjectileName : " << mProjectileName.GetText() << '\n' << std::flush;
}
