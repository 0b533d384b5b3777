/*
 * Takes a builder through walking, facing, waiting for a free site and throwing a seed that
 * carries the building's template index. Start makes the walk; Update moves on through the phases
 * kept in mBegun, mAnimFinished and mLaunched, the last two set by way of HandleEvent when the
 * throw's animation ends or triggers. The build is done once that animation has ended and a launch
 * was made; without a launch it starts over. The record holds template, site and walk but no
 * phase, so a loaded build goes through facing and throwing again.
 */
#include "ai/BuildObject.h"

#include "ai/CrystalTasks.h"
#include "ai/EventMsg.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/BuildingProj.h"
#include "units/UnitActions.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectClassInfo.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

namespace {

constexpr const char* kSeedTemplate = "BuildingProj";
constexpr const char* kThrowSound = "plantseed.wav";

const GameThing* TemplateAt(int32_t index) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // Null covers a negative index as well as a missing database, so callers need only one test.
    return objects && index >= 0 ? objects->GetTemplateAt(index) : nullptr;
}

} // namespace

BuildObject::BuildObject() : Task(kBuildObject, 0) {}

BuildObject::BuildObject(int32_t unitId, int32_t templateIndex, const Vector3& site)
    : Task(kBuildObject, unitId), mTemplateIndex(templateIndex), mSite(site) {}

bool BuildObject::IsStandingGround(int32_t templateIndex, const Vector3& site) {
    const GameThing* prototype = TemplateAt(templateIndex);
    return prototype && GetWorldGround().IsPassable(site, prototype->GetSecondRadius());
}

bool BuildObject::IsBuildableTemplate(int32_t templateIndex) {
    const GameThing* prototype = TemplateAt(templateIndex);
    return prototype && (prototype->ObjectTypeBits & type_bits::kVObject);
}

String BuildObject::GetTargetIcon() const {
    // dynamic_cast hands null through, so a missing template and one that is no visible object
    // both give an empty name.
    const auto* prototype = dynamic_cast<const VObject*>(TemplateAt(mTemplateIndex));
    return prototype ? prototype->mIconName : String();
}

float BuildObject::StopDistance(float templateRadius, float unitRadius) {
    // For a template radius of 2 and a unit radius of 4 this is (2 + 1.25 * 4) * 3 = 21.
    return (templateRadius + kUnitRadiusShare * unitRadius) * kStopFactor;
}

void BuildObject::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mMove)
        mMove->SetOwner(owner);
}

bool BuildObject::Start() {
    mStarted = 1;
    const GameThing* prototype = TemplateAt(mTemplateIndex);
    // True is returned although no walk was made; Update finds mMove null and reports kFailed.
    if (!prototype || !(prototype->ObjectTypeBits & type_bits::kVObject))
        return true;
    if (mMove && !mBegun) // back after a step aside: the same walk, which knows how it went
        return mMove->Start();
    const GameThing* unit = GetUnit();
    mMove = std::make_unique<MoveToPosition>(mUnitId, mSite, true);
    mMove->SetOwner(mOwner);
    mMove->SetArrivalRadius(
        StopDistance(prototype->GetCollisionRadius(), unit ? unit->GetCollisionRadius() : 0.0f));
    // A new walk clears every phase, so a retry can play the throw and launch again.
    mBegun = mAnimFinished = mLaunched = 0;
    mBlockedSince = 0;
    return mMove->Start();
}

bool BuildObject::SiteIsFree(uint32_t now) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (objects && objects->CanPlaceTemplateAt(mTemplateIndex, mSite)) {
        mBlockedSince = 0;
        return true;
    }
    // Only the first blocked check in a row sets the time, and one free check clears it, so
    // separate short blockages do not add up.
    if (!mBlockedSince)
        mBlockedSince = now ? now : 1;
    return false;
}

int BuildObject::Update() {
    if (IsAborted()) {
        if (mMove)
            mMove->Abort();
        return kAborted;
    }
    if (!mMove) // a template that is no visible object: nothing can be built
        return kFailed;
    // The walk is updated on every call, also after arrival, and nothing below runs unless it
    // reports kDone. A walk that fails makes the build fail with it.
    const int moving = mMove->Update();
    if (moving != kDone)
        return moving;
    GameThing* unit = GetUnit();
    if (!unit || !(unit->ObjectTypeBits & type_bits::kActor))
        return kFailed;
    auto& actor = static_cast<Actor&>(*unit);
    if (!mBegun) {
        // Facing comes before the site check, so time spent turning does not count as time
        // blocked.
        if (!actor.IsFacing(mSite, 0.0f)) {
            actor.DriveThrough(mSite, 0.0f);
            return kRunning;
        }
        actor.StopDriving();
        const uint32_t now = GetTaskClock();
        if (!SiteIsFree(now)) {
            // A site blocked since 5000 makes the build fail at the first update from 35000 on,
            // unless it was found free in between.
            if (now - mBlockedSince >= kBlockedGiveUpMs) {
                gDebugger << "BuildObject: the site of object " << mUnitId
                          << " stayed blocked; the build is given up\n"
                          << std::flush;
                gDebugger.Flush();
                return kFailed;
            }
            return kRunning;
        }
        // Set before the animation is played, because HandleEvent ignores animation events while
        // it is 0.
        mBegun = 1;
        PlayTaskAnimation(*this, kThrowAnimation);
        return kRunning;
    }
    if (!mAnimFinished)
        return kRunning;
    if (mLaunched)
        return kDone;
    // mBegun is still 1 here, so Start makes a new walk instead of resuming the finished one.
    Start(); // the throw ended without a seed: walk up and try again
    return kRunning;
}

int BuildObject::HandleEvent(const EventMsg& event) {
    if (mMove)
        mMove->HandleEvent(event);
    // Only the throw's own end and trigger count: the walk's animations end too.
    if (!mBegun)
        return 0;
    if (event.GetType() == EventMsg::kAnimationFinished)
        mAnimFinished = 1;
    else if (event.GetType() == EventMsg::kAnimationTrigger &&
             event.mValues[0] == uint32_t(kThrowAnimation) && !mLaunched)
        Throw();
    return 0;
}

void BuildObject::Throw() {
    // Set before the checks below, so a repeated trigger throws no second seed, and a seed that
    // cannot be made is not tried again.
    mLaunched = 1;
    GameThing* unit = GetUnit();
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const GameThing* seed = objects ? objects->FindTemplate(String(kSeedTemplate)) : nullptr;
    if (!unit || !seed) {
        gDebugger << "BuildObject: object " << mUnitId << " has no \"" << kSeedTemplate
                  << "\" to throw\n"
                  << std::flush;
        gDebugger.Flush();
        return;
    }
    // The unit's own position serves as the launch point unless it is a visible object, for which
    // GetLaunchPoint is asked.
    Vector3 launch = unit->s.mPosition;
    if (unit->ObjectTypeBits & type_bits::kVObject) {
        const auto& body = static_cast<const VObject&>(*unit);
        GetLaunchPoint(body.mName.GetText(), body.vs.mScale, body.vs.mOrientation, body.s.mPosition,
                       launch);
    }
    WorldSound& sound = GetWorldSound();
    sound.PlaySoundAt(sound.RegisterSound(kThrowSound), launch);
    GameThing* spawned = SpawnUnitObject(unit->s.mPlayerId, *seed, launch);
    if (!spawned || !(spawned->ObjectTypeBits & type_bits::kProjectile))
        return;
    auto& shot = static_cast<Projectile&>(*spawned);
    // The index goes in before the launch and the first tick, so the seed knows what to raise
    // before it moves.
    if (spawned->ObjectTypeBits & type_bits::kBuildingProj)
        static_cast<BuildingProj&>(shot).mBuildingIndex = uint32_t(mTemplateIndex);
    shot.LaunchAtPoint(mSite, mUnitId);
    const float firstTick = kFirstTickSeconds;
    // The message carries the address of a local, valid only during this call. The tick of 0.01 s
    // comes at once instead of with the next regular one.
    shot.HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&firstTick), 0);
}

void BuildObject::Abort() {
    mAborted = 1;
    if (mMove)
        mMove->Abort();
}

bool BuildObject::GetTargetPosition(Vector3& position) const {
    position = mSite;
    return true;
}

void BuildObject::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTemplateIndex));
    WriteField(buffer, mSite);
    SaveSubTask(buffer, mMove.get());
}

bool BuildObject::Load(Buffer& buffer) {
    // The 16 bytes are the index, 4, and the three coordinates of the site, 12.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 16, "BuildObject", mUnitId))
        return false;
    uint32_t index = 0;
    buffer.ReadU32(index);
    mTemplateIndex = int32_t(index);
    ReadField(buffer, mSite);
    if (!LoadSubTaskAs(buffer, kMoveToPosition, mMove, "BuildObject", mUnitId))
        return false;
    mBegun = mAnimFinished = mLaunched = 0;
    // Hands the owner on to the walk that was just read.
    SetOwner(mOwner);
    return true;
}
