// A detour whose unit the crowd carries round and round its point: the walks it serves would
// go round with it for as long as the jam lasts, the unit's way to its end no shorter. And
// rounds of detours pressed on a building or scenery where they began: the walk stands as long
// as they do, and its own stall must see it.

#include "ai/MoveToPosition.h"

#include "ai/UnitAI.h"
#include "world/Actor.h"

#include <algorithm>

bool MoveToPosition::HandsBackPressedRounds(const Actor& actor, uint32_t now) {
    if (!mBlockerId || !mBlockerIsFixed || !mOwner || !StandsWhereRoundBegan(actor) ||
        now - mStillSince <= kPressedRoundsMs)
        return false;
    // The walk under the detours; an attack's approach judges its own.
    for (const auto& task : mOwner->GetTasks()) {
        if (task->GetType() != kMoveToPosition)
            return false;
        auto& walk = static_cast<MoveToPosition&>(*task);
        if (!walk.UsesPath())
            continue;
        // Past one step of its stall at a time: it plans again as it resumes, and again (or
        // fails) only if that gets it nowhere either.
        const uint32_t stood = walk.mStalledMs + (now - mStillSince);
        const uint32_t step = kStallMs * (walk.mStallPlans + 1) + 1;
        walk.mStalledMs = std::max(walk.mStalledMs, std::min(stood, step));
        // Its blocking starts afresh: the route it plans from here may lead off the wall, and
        // a round pushed at once would hold it there again.
        walk.ForgetBlocking();
        return true;
    }
    return false;
}

bool MoveToPosition::DetourGetsNearer(const Actor& actor, uint32_t now) {
    if (HandsBackPressedRounds(actor, now))
        return false;
    const float left = WayLeft(actor);
    if (mLeastWayLeft < 0.0f || left < mLeastWayLeft - kProgressSlack) {
        mLeastWayLeft = left;
        mLeastWayLeftTime = now ? now : 1;
        return true;
    }
    // Held still, its blocking steps it round, and its stall ends it.
    const bool movedSince = mProgressTime != 0 && int32_t(mProgressTime - mLeastWayLeftTime) > 0;
    return !movedSince || now - mLeastWayLeftTime <= kDetourNoNearerMs;
}
