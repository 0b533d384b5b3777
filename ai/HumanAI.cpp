/*
 * Decides at each think where a human walks. Think first checks the map edge, then lets Look sort
 * everything within the scan radius into an exit, a companion, a threat and a "MindLord", and acts
 * on the first of these that applies, mostly by dropping the queued tasks and queueing a new walk.
 * The wandering flag and the gathering target carry over from one think to the next and are saved
 * with the unit; the surroundings are gathered afresh each time.
 */
#include "ai/HumanAI.h"

#include "ai/MoveToObject.h"
#include "ai/MoveToPosition.h"
#include "foundation/Buffer.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "units/Creature.h"
#include "world/BufferFields.h"
#include "world/CollisionPool.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <limits>
#include <strings.h>

namespace {

constexpr int32_t kHumanPlayer = 5;
constexpr uint32_t kExitBits =
    type_bits::kCrawler | type_bits::kFloater | type_bits::kStrider | type_bits::kScenery;
constexpr uint32_t kGatheringBits = type_bits::kCreature | type_bits::kScenery;
constexpr uint8_t kReleaseEvent = 1;

bool NameIs(const GameThing& object, const char* name) {
    return strcasecmp(object.mName.GetText(), name) == 0;
}

// The point as far beyond the unit as the threat stands before it.
Vector3 MirroredAway(const GameThing& unit, const GameThing& threat) {
    // With the unit at x 10 and the threat at x 4, this gives x 16.
    return unit.s.mPosition + (unit.s.mPosition - threat.s.mPosition);
}

} // namespace

// The first renewal time matters only once there is a gathering target; without one,
// ChooseGatheringTarget searches whatever the clock says.
HumanAI::HumanAI(int32_t unitId, bool lord, const Vector3& home)
    : UnitAI(unitId), mLord(lord ? 1 : 0), mHome(home),
      mTargetRenewal(GetTaskClock() + kFirstRenewalMs) {}

bool HumanAI::IsHumanClass(const GameThing& unit, bool* lord) {
    const bool isLord = NameIs(unit, "HumanLord");
    if (lord)
        *lord = isLord;
    return isLord || NameIs(unit, "Human");
}

bool HumanAI::AcceptsOrder(const Order& order) const {
    // The range test relies on the order of the constants in order_kind: a kind placed between
    // these two is accepted as well.
    return order.mKind == order_kind::kAttack ||
           (order.mKind >= order_kind::kFrozen && order.mKind <= order_kind::kHoldPosition);
}

HumanAI::Surroundings HumanAI::Look(const GameThing& unit) {
    Surroundings seen;
    // Cleared before the early return, so that the flag never outlives the look that set it.
    mMindLordNear = 0;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return seen;
    CollisionHits hits;
    objects->GetCollisionDetector().CollectInRadius(hits, unit.s.mPosition, kScanRadius);
    float companionDistance = std::numeric_limits<float>::max();
    float threatDistance = std::numeric_limits<float>::max();
    hits.ForEach([&](GameThing* object) {
        // The first exit found settles the look: later hits are skipped, so companion and threat
        // may then be unset or not the nearest.
        if (seen.exit || object == &unit)
            return;
        const float distance = DistanceSquared(unit.s.mPosition, object->s.mPosition);
        const int32_t owner = object->s.mPlayerId;
        if (owner == kHumanPlayer) {
            // A lord never gets an exit, so for him such objects count as companions instead.
            if (!mLord && (object->ObjectTypeBits & kExitBits)) {
                seen.exit = object;
            } else if (distance < companionDistance) {
                companionDistance = distance;
                seen.companion = object;
            }
            return;
        }
        // Unowned things threaten only if they are creatures; what belongs to another player
        // counts whatever its kind.
        if (owner == 0 && !(object->ObjectTypeBits & type_bits::kCreature))
            return;
        if (distance < threatDistance) {
            threatDistance = distance;
            seen.threat = object;
        }
        // A MindLord is also weighed as a threat above, so Think must test mindLord before threat.
        // If several are in reach, the last one visited is kept.
        if (mLord && NameIs(*object, "MindLord") && distance < kMindLordReachSquared) {
            mMindLordNear = 1;
            seen.mindLord = object;
        }
    });
    return seen;
}

bool HumanAI::Leave(GameThing& unit, const GameThing& exit) {
    // Radii of 5 and 10 with the slack of 3 give a reach of 18, compared as 324 with the squared
    // distance.
    const float reach = unit.GetCollisionRadius() + exit.GetCollisionRadius() + kExitSlack;
    if (DistanceSquared(unit.s.mPosition, exit.s.mPosition) > reach * reach) {
        DropEverything();
        QueueTask(MoveToObject::UntilTouching(unit, exit));
        return false;
    }
    // Think returns straight after this call and does not touch the unit again.
    GetServerFront().RemoveObject(unit.s.mPlayerId, unit.s.mId);
    return true;
}

void HumanAI::FleeFrom(const GameThing& unit, const GameThing& threat) {
    DropEverything();
    QueueTask(std::make_unique<MoveToPosition>(mUnitId, MirroredAway(unit, threat), true));
}

void HumanAI::WalkAbout(const GameThing& unit) {
    // Gives 0 to 7 points: a draw of 0.5 gives 4, and the remainder turns a draw of exactly 1 into
    // 0 instead of 8. No points means that nothing is queued, which is how Think's wandering comes
    // to an end.
    const int points = int(Random::Unit() * float(kMostWalkPoints)) % kMostWalkPoints;
    Vector3 at = unit.s.mPosition;
    for (int i = 0; i < points; ++i) {
        // Each point is offset from the one before it, not from the unit, so the walk can drift
        // further than a single step.
        at.x += Random::Range(-kWalkStep, kWalkStep);
        at.y += Random::Range(-kWalkStep, kWalkStep);
        QueueTask(std::make_unique<MoveToPosition>(mUnitId, at, true));
    }
}

int32_t HumanAI::ChooseGatheringTarget(const GameThing& unit) {
    const uint32_t now = GetTaskClock();
    // The signed difference keeps the test right when the 32-bit clock wraps: a renewal at 5 with
    // the clock at 4294967290 is still 11 ms ahead.
    if (mGatheringTarget && FindGameObject(mGatheringTarget) && int32_t(mTargetRenewal - now) > 0)
        return mGatheringTarget;
    mTargetRenewal = now + kRenewalMs;
    mGatheringTarget = 0;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return 0;
    // The nearest other human of the game's own side.
    float best = std::numeric_limits<float>::max();
    // This goes through all objects of the world, which is why a target found is kept until its
    // renewal time or until it is gone.
    for (GameThing* object : objects->GetAllObjects()) {
        // The whole name must match, so a "HumanLord" is never chosen.
        if (object == &unit || object->s.mPlayerId != kHumanPlayer ||
            !(object->ObjectTypeBits & kGatheringBits) || !NameIs(*object, "Human"))
            continue;
        const float distance = DistanceSquared(unit.s.mPosition, object->s.mPosition);
        if (distance < best) {
            best = distance;
            mGatheringTarget = object->s.mId;
        }
    }
    return mGatheringTarget;
}

void HumanAI::Think() {
    GameThing* unit = GetUnit();
    if (!unit)
        return;
    // At the southern edge of the map, where its walks lead, a human leaves the game.
    if (unit->s.mPosition.y <= unit->GetCollisionRadius()) {
        GetServerFront().RemoveObject(unit->s.mPlayerId, unit->s.mId);
        return;
    }
    const Surroundings seen = Look(*unit);
    if (seen.exit) {
        Leave(*unit, *seen.exit);
        return;
    }
    if (mLord) {
        // A lord's walk is rebuilt at every think, so he follows what Look has just found and
        // turns home once nothing is near.
        DropEverything();
        if (seen.mindLord) {
            QueueTask(MoveToObject::UntilTouching(*unit, *seen.mindLord));
            if (unit->ObjectTypeBits & type_bits::kCreature)
                static_cast<Creature*>(unit)->mPoseTimer = 2.0f * mThinkInterval;
        } else if (seen.threat) {
            QueueTask(
                std::make_unique<MoveToPosition>(mUnitId, MirroredAway(*unit, *seen.threat), true));
        } else {
            QueueTask(std::make_unique<MoveToPosition>(mUnitId, mHome, true));
        }
        return;
    }
    if (seen.threat) {
        FleeFrom(*unit, *seen.threat);
        return;
    }
    // A walk already under way goes on: a new one each think would pile up behind it.
    if (!seen.companion) {
        // Wandering draws a new walk at each think, and stops once a draw of no points leaves the
        // queue empty.
        if (mWandering) {
            DropEverything();
            WalkAbout(*unit);
        } else if (Random::Unit() < kStayOnCourse) {
            // The walk aims at y 0 with x kept; the edge test at the top of Think removes the unit
            // as soon as y is down to its collision radius.
            if (mTasks.empty())
                QueueTask(std::make_unique<MoveToPosition>(
                    mUnitId, Vector3(unit->s.mPosition.x, 0.0f, unit->s.mPosition.z), true));
        } else {
            mWandering = 1;
            DropEverything();
            WalkAbout(*unit);
        }
        if (mWandering && mTasks.empty())
            mWandering = 0;
        return;
    }
    // With a companion about and no threat, the present walk is finished before another is chosen.
    if (!mTasks.empty())
        return;
    // The limit is squared: a companion closer than 10 units is walked up to, otherwise the
    // gathering target is sought.
    if (DistanceSquared(unit->s.mPosition, seen.companion->s.mPosition) < kCompanionNearSquared) {
        QueueTask(MoveToObject::UntilTouching(*unit, *seen.companion));
        return;
    }
    if (const GameThing* target = FindGameObject(ChooseGatheringTarget(*unit)))
        QueueTask(MoveToObject::UntilTouching(*unit, *target));
    else
        SendObjectEvent(mUnitId, kReleaseEvent);
}

void HumanAI::Save(Buffer& buffer) const {
    UnitAI::Save(buffer);
    buffer.WriteU8(mWandering);
    buffer.WriteU8(mLord);
    buffer.WriteU8(mMindLordNear);
    WriteField(buffer, mHome);
    buffer.WriteU32(uint32_t(mGatheringTarget));
    // Stored as a clock time, not as the time left, and taken back unchanged by Load.
    buffer.WriteU32(mTargetRenewal);
}

bool HumanAI::Load(Buffer& buffer) {
    // One check covers the 23 bytes read below: three flags, a 12-byte vector and two 32-bit
    // values, in the order Save writes them.
    if (!UnitAI::Load(buffer) ||
        !CheckRecordRoom(buffer, kOwnRecordSize, "Human controller", mUnitId))
        return false;
    uint32_t target = 0;
    buffer.ReadU8(mWandering);
    buffer.ReadU8(mLord);
    buffer.ReadU8(mMindLordNear);
    ReadField(buffer, mHome);
    buffer.ReadU32(target);
    buffer.ReadU32(mTargetRenewal);
    // Any nonzero byte in the record becomes 1.
    mWandering = mWandering ? 1 : 0;
    mLord = mLord ? 1 : 0;
    mMindLordNear = mMindLordNear ? 1 : 0;
    mGatheringTarget = int32_t(target);
    return true;
}
