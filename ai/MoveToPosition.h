#pragma once
// Drives a unit to a point along the route the ground's path search finds, one way point at a
// time; done when the unit stands within the arrival radius.

#include "ai/Task.h"

#include <algorithm>
#include <vector>

class Actor;

// A creature standing still: it has taken its spot, and a friend may ask it to stand aside.
bool IsStillCreature(const GameThing& thing);

class MoveToPosition : public Task {
public:
    static constexpr float kArrivalFactor = 1.15f; // of the unit's collision radius
    // The farthest off its point a walk ends, however wide the unit (a unit of radius 40 ends
    // as far): a fraction of a wide unit's width short of its own place, it would stand on the
    // places of the crowd sent round it.
    static constexpr float kMaxArrivalRadius = 46.0f;
    // How far off its point a walk of a unit this wide ends.
    static float ArrivalRadiusFor(float collisionRadius) {
        return std::min(collisionRadius * kArrivalFactor, kMaxArrivalRadius);
    }
    static constexpr uint32_t kBlockedMs = 2000; // held this long, the unit steps round
    // A move without a route (a detour, a step aside) steps round sooner: a detour comes after
    // the walk's own blocking, and waiting as long again makes the stand twice as long.
    static constexpr uint32_t kDetourBlockedMs = 1000;
    static constexpr float kBlockSlack = 5.0f; // moving this far ends a blocking
    // A walker held to a crawl against a unit or scenery ahead of it slides round it, driving along
    // its side, for as long as it touches it (touched within kSlideTouchMs): pressed straight on,
    // the walker only crawls behind it, moves too far to count as held and never steps round. A
    // unit counts as ahead within kSlideAhead (a cosine) of the way to the next point, and the
    // walker as held below kSlideCrawlShare of its top speed.
    static constexpr uint32_t kSlideTouchMs = 100;
    static constexpr float kSlideAhead = 0.5f;
    static constexpr float kSlideCrawlShare = 1.0f / 3.0f;
    static constexpr float kSlideReach = 200.0f; // of the point the slide drives through
    // A walk looks every kPassLookMs for walkers of its side coming against its way that would
    // touch it within kPassForesightMs, and passes the first: it steers off its way until the
    // two are kPassGap apart across it, and walks on beside it until it is past, for
    // kPassLongestMs at most.
    static constexpr uint32_t kPassLookMs = 500;
    static constexpr uint32_t kPassForesightMs = 2000;
    static constexpr float kPassGap = 16.0f;
    static constexpr uint32_t kPassLongestMs = 4000;
    // A walker that has got no further than kProgressSlack for this long will not clear the
    // way by walking on: a move it holds steps round it after kStepRoundNowhereMs. Not as soon
    // as a friend is asked aside: in a jam the walker may yet move on, and a move that steps
    // round it sooner only leads into the rest of the jam.
    static constexpr uint32_t kGoingNowhereMs = 1000;
    static constexpr uint32_t kStepRoundNowhereMs = 500;
    // Held this long by scenery where it touches a rune lying free, a narrow walker plans round
    // the runes (PlansRoundRunes): it has slid along what it touches and got no further.
    static constexpr uint32_t kWedgedOnRuneMs = 500;
    static constexpr std::size_t kMaxTasksForDetour = 30;
    static constexpr uint32_t kDetoursBeforeAttack = 1; // more detours than this: attack
    static constexpr int32_t kWeakBlockerHitPoints = 1000;
    // A still, idle unit of the walker's side that holds a walk is asked to step aside after
    // kGiveWayMs, before the walker steps round it; once a walk, blocker and leg. Soon: the unit
    // asked has nothing to do, and every moment it stands in the way the walker stands too.
    static constexpr uint32_t kGiveWayMs = 250;
    static constexpr float kGiveWayGap = 8.0f;        // between the walker's way and the unit
    static constexpr float kStepArrivalRadius = 4.0f; // a step aside ends this near its point
    // A walk looks this often for such a unit in its way ahead, within this much of touching
    // it, and asks it aside before they touch: a unit that steps aside from a standstill takes
    // about a second to clear the way, and in a crowd standing on its spots the walker would
    // stand that long at each.
    static constexpr uint32_t kLookAheadMs = 250;
    static constexpr float kLookAhead = 100.0f;
    static constexpr float kWidestUnit = 128.0f;    // the widest unit a walk looks out for
    static constexpr uint32_t kLookAfterLoad = ~0u; // mLookedAheadAt of a walk read from a save
    // A walk that gets nowhere: without this much progress for kStallMs it plans its route
    // again (unless one was just asked for), and after kStallPlans such plans it fails.
    static constexpr float kProgressSlack = 8.0f;
    static constexpr uint32_t kStallMs = 2500; // after kBlockedMs: a held unit steps round first
    static constexpr uint32_t kStallPlans = 2;
    // A walk whose way left has not shrunk for kLongStallMs, whatever the unit did meanwhile
    // (detours that lead it to and fro), plans its route again; after kStallPlans such plans it
    // fails, unless a walker holds it then. Longer than the stall above, which it leaves to act
    // first on a unit held still.
    static constexpr uint32_t kLongStallMs = 8000;
    // A detour held where the unit has stood through round after round of detours for this
    // long hands back to the walk it serves, whose own checks then plan again or fail it.
    // Longer than the stands a crowd or a passer-by makes.
    static constexpr uint32_t kHeldStillMs = 30000;
    // Rounds of detours pressed on a building or scenery where they began hand back to their
    // walk after a few rounds (as long as the walk's own stall): a wall does not move aside as a
    // crowd does, and round after round pressed on it only stands the unit there. The walk
    // counts the time they stood as its own stall: it plans again from where the unit stands,
    // and fails if that gets it nowhere.
    static constexpr uint32_t kPressedRoundsMs = kStallMs;
    // A detour that leads the unit about for this long without getting nearer its point, the
    // crowd it meets carrying it round and round, serves its walk no longer and gives up; one
    // held still is left to its blocking and its stall.
    static constexpr uint32_t kDetourNoNearerMs = 2000;
    // A unit ordered off one walk onto another still carries the speed of the first; when that
    // carries it away from its new route's first point, a drive through the point would swing
    // it round at that speed, wide of its way (onto what stands beside it, or a hostile mine).
    // On a move order's walk it turns toward the point where it stands, braking as it turns,
    // and sets off once it faces it within kSetOffFacing (radians). Carrying less than
    // kSetOffSpeedShare of its top speed, it gathers speed as it turns, and sets off turning.
    static constexpr float kSetOffFacing = 0.5f;
    static constexpr float kSetOffSpeedShare = 0.2f;

    MoveToPosition();
    MoveToPosition(int32_t unitId, const Vector3& destination, bool usePath);

    int Update() override;
    // Update, with the unit a chase has just looked up by this walk's unit id.
    int UpdateOn(GameThing& unit);
    int HandleEvent(const EventMsg& event) override;
    // What a unit's shortcut calls for a walk that takes its collisions: what the collision
    // event does, without the event.
    static void TakeCollision(void* walk, int32_t other);
    void Abort() override;
    const char* GetName() const override { return "MoveToPosition"; }
    bool Start() override;
    void Suspend() override;
    void Drop() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    // Sets the destination and plans anew; a route that cannot be found aborts the task. With
    // `via`, the route leads there first and is planned on from there.
    void RequestRoute(const Vector3& destination, bool withPath, const Vector3* via = nullptr);
    void SetArrivalRadius(float radius) { mArrivalRadius = radius; }
    bool UsesPath() const { return mUsePath != 0; }
    // A walk a move order gave: started against the speed the unit carries, it turns the unit
    // where it stands first (kSetOffFacing). A walk no order gave (a chase's, an attack's, a
    // guard's, a walk home) keeps the unit's pace and swings round.
    void SetOrdered() { mOrdered = 1; }
    int32_t GetBlockerId() const { return mBlockerId; }
    uint32_t GetLastContactTime() const { return mLastContactTime; }
    const std::vector<Vector3>& GetRoute() const { return mRoute; }
    // No collidable object but `ignored` overlaps a sphere of the radius at the point.
    static bool IsRoomFor(const Vector3& point, float radius, const GameThing* ignored);
    // A body of the radius may stand at the point: the ground there is open for it, and there is
    // room for it (IsRoomFor).
    static bool IsFreeFor(const Vector3& point, float radius, const GameThing* ignored);

    // The way-point rule: whether way point `index` is driven to exactly (it is the last, or
    // the leg after it turns back from the unit's approach).
    static bool IsSharpWaypoint(const std::vector<Vector3>& route, std::size_t index,
                                const Vector3& unit);

private:
    Actor* GetActor() const { return ActorOf(GetUnit()); }
    static Actor* ActorOf(GameThing* unit);
    int UpdateStarted(Actor& actor);
    void DriveToWaypoint(Actor& actor);
    // A new walk's start: turns the unit toward its first point before it drives when the speed
    // it carries runs away from it (kSetOffFacing).
    void TurnToSetOff(Actor& actor);
    int TakeNextWaypoint(Actor& actor);
    // The walk's steps short of its arrival; the status it ends with, or kRunning.
    int Walk(Actor& actor);
    bool HasArrived(const Actor& actor) const;
    // Blocking: a collision starts it, moving on ends it, and held too long the unit steps
    // round the blocker (or attacks a weak enemy blocker after repeated detours).
    // A contact with `other`, heard now: it is the unit last touched, and may hold the walk.
    void NoteContact(int32_t other);
    // `now`: the task clock as the contact is heard. Not called when IsHeldAndTouched(now).
    void RecordContact(int32_t otherId, uint32_t now);
    // Held already and touched at `now`: whoever a contact then is, nothing would change. In a
    // crowd a walker hears several contacts a frame, and each look-up of the other is a wait.
    // Held by a building, a unit it touches may be what holds it.
    bool IsHeldAndTouched(uint32_t now) const {
        return mBlockStartTime != 0 && mLastContactTime == now && !mBlockerIsFixed;
    }
    // Whether the unit `other` lies more in the way the unit drives than the building or
    // scenery that holds it: pressed against a wall by a crowd, the crowd holds it.
    bool IsMoreInTheWay(const GameThing& unit, const GameThing& other) const;
    void CheckBlocking(const Actor& actor);
    // Whether the unit, moved off where its blocking began, crawls against the walker that
    // holds it, coming the other way: touching it still, it has got on along its way by less
    // than a crawl (kSlideCrawlShare of its top speed) for the time `held`. Contact after
    // contact such a walker creeps on a few points, never stands kBlockSlack in one place, and
    // would never step round.
    bool CrawlsAgainstWalker(const Actor& actor, uint32_t held) const;
    // Slides round the unit or scenery last touched while it holds the walker to a crawl, and back
    // onto the way to the next point once it no longer does.
    void SlideRoundTouched(Actor& actor);
    // Looks for a walker coming against the unit's way that it would meet soon, and begins to
    // pass it, when a look is due.
    void LookForOncoming(const Actor& actor);
    // Steers the unit while it passes such a walker; false when it does not (or no longer).
    bool KeepsPassing(Actor& actor);
    // Whether the unit drives elsewhere than to its next point: it slides.
    bool IsSliding(const Actor& actor) const;
    // Whether the unit just touched stands still on the next way point (not the last), so near
    // that the walker's body cannot reach it: slid round that unit, the walker has passed the
    // point. Driven back to it, it swings to and fro round the unit, never held long enough in
    // one place to step round it.
    bool StandsOnNextWaypoint(const Actor& actor) const;
    void HandleBlockedPath(const Actor& actor);
    // A walker of the narrowest class, whose routes pass by the runes lying free, held where it
    // touches one: a rune beside other scenery leaves a notch its body does not pass, and the
    // next route through it holds it wedged as long again. Its routes from then on go round the
    // runes; false when they did already, or it touches none.
    bool PlansRoundRunes(const Actor& actor);
    // The route from the point to the destination, as the walk's routes go; false when none.
    bool PlanRoute(const Vector3& from, float radius);
    // The move the blocker is on now; null when it is on none, or there is no blocker.
    const MoveToPosition* BlockersMove() const;
    // Whether the blocker is on a move that has got nowhere for kGoingNowhereMs.
    bool BlockerGoesNowhere() const;
    // Whether the unit is held by another on a move: a jam that clears as the walkers in it
    // move on, where a walk held on its own would give up.
    bool IsHeldByWalker() const;
    // Whether the blocker is on a move that gets on: it will not stand where it is.
    bool BlockerWalksOn() const;
    // Whether this walk has made no progress for kGoingNowhereMs.
    bool GoesNowhere() const;
    // Whether the unit could stand clearly nearer its end point than it does, beside the
    // still unit that holds it.
    bool CanGetNearer(const Actor& actor, const GameThing& blocker) const;
    bool AttackBlocker(const Actor& actor, const GameThing& blocker);
    // Asks the blocker to step off the walker's way when it may be asked; false when it is not
    // a still, idle unit of the walker's side, was asked already, or has no room to step to.
    bool AskToGiveWay(const Actor& actor, GameThing& blocker);
    bool MayAskToGiveWay(const Actor& actor, const GameThing& blocker) const;
    // A walk, or a detour of one: a unit's step aside asks nobody else aside, or one step
    // would set off a chain of them.
    bool ServesAWalk() const;
    // Sends the unit off the walker's way; false when it may not be asked or has no room.
    bool SendAside(const Actor& actor, GameThing& unit);
    // Whether a unit at the point keeps `clear` off every leg of the route after the one the
    // walker is on.
    bool KeepsOffLaterLegs(const Vector3& point, float clear) const;
    // Whether the walk looks ahead now: once every kLookAheadMs, and a walk read from a save
    // first a look's time after its load.
    bool TimeToLook();
    // Whether TimeToLook would look now (or, for a walk read from a save, start its wait).
    bool IsLookDue() const;
    // Whether the unit, held afresh at each contact as it pushes on, has just touched a still,
    // idle friend it may ask aside, and a look is due: it asks aside ahead then, though held.
    bool PushesOnAgainstIdleFriend(const Actor& actor) const;
    // Asks the nearest still, idle friend the walker would run into next aside in time.
    void AskAsideAhead(const Actor& actor);
    // Leads a unit off the line of the leg it is on (past the first, a unit wider than the
    // narrowest route class), whose straight way to the leg's end crosses closed ground, back
    // onto the leg short of its end; false when it need not or cannot.
    bool StepBackOntoLeg(Actor& actor);
    void PushDetours(const Actor& actor, const GameThing& blocker);
    // A detour point as OpenDetourPoint leaves it (moved off the buildings when open), and
    // whether it is open; -1 while it has not been sought.
    struct SoughtPoint {
        Vector3 point;
        int8_t open = -1;
    };
    static SoughtPoint Seek(const Actor& actor, const GameThing& blocker, Vector3 point);
    // A side to go round the blocker by, and whether the unit has room beside itself that way,
    // which its first step there hangs on: asked once a round, however often the side is weighed.
    // The way's first step and its point round the blocker, once weighed (KeepsOffMore), are
    // the round's own: a search for open ground costs many times the weighing.
    struct DetourWay {
        Vector3 side;
        bool besideFree;
        SoughtPoint step = {}, round = {};
    };
    static DetourWay WayBy(const Actor& actor, const GameThing& blocker, const Vector3& side);
    // The way the detours round the blocker take, and their first step.
    static DetourWay DetourSide(const Actor& actor, const GameThing& blocker, const Vector3& away);
    static Vector3 FirstDetourStep(const Actor& actor, const GameThing& blocker,
                                   const Vector3& away, const DetourWay& way);
    // The point beside the blocker the round goes by.
    static Vector3 RoundPoint(const Actor& actor, const GameThing& blocker, const DetourWay& way);
    // Whether more of the way round by `way` keeps off the buildings than of the way by
    // `other`: of its two points and the legs to them, those open for the walker (0 to 4).
    static bool KeepsOffMore(const Actor& actor, const GameThing& blocker, const Vector3& away,
                             DetourWay& way, DetourWay& other);
    static bool IsBesideFree(const Actor& actor, const GameThing& blocker, const Vector3& side);
    // The points of a round of detours, in the order the unit walks them, each moved off the
    // buildings (or left out); none when the unit stands on all of them already.
    std::vector<Vector3> DetourPoints(const Actor& actor, const GameThing& blocker,
                                      const Vector3& away, const DetourWay& way) const;
    // Whether a leg goes from ground open for the unit's width onto closed ground anywhere
    // along it, or out of closed ground where the unit's body does not fit.
    static bool LegLeavesOpenGround(const Vector3& from, const Vector3& to, float radius);
    // A round whose leg runs through the blocker's body (its first step left out, its far point
    // behind the blocker) holds the unit against the very thing it goes round, round after
    // round until the walk is handed back: each such leg bends round the body by a point on
    // open ground beside it. False when no bend keeps clear of the body.
    static bool BendRoundBlocker(const Actor& actor, const GameThing& blocker, const DetourWay& way,
                                 std::vector<Vector3>& points);
    static bool CutsIntoBlocker(const Vector3& from, const Vector3& to, const GameThing& blocker,
                                float reach);
    // Whether nothing stands on the detour's first step that way, nor half way there.
    static bool IsFirstStepClear(const Actor& actor, const GameThing& blocker, const Vector3& away,
                                 const DetourWay& way);
    // The walk these detours serve once the unit has stood where their rounds began for
    // kHeldStillMs; null before, and for an attack's approach (the attack judges its own).
    MoveToPosition* WalkHeldStillTooLong(const Actor& actor, UnitAI& owner) const;
    bool StandsWhereRoundBegan(const Actor& actor) const;
    // The unit vector along v; a vector of length 0 stays as it is.
    static Vector3 Direction(const Vector3& v);
    // The unit vector from one point towards another on the ground plane.
    static Vector3 GroundDirection(const Vector3& from, const Vector3& to) {
        return Direction(Vector3(to.x - from.x, to.y - from.y, 0.0f));
    }
    // Where the unit walks now: its next way point, or the end.
    const Vector3& NextPoint() const {
        return mWaypoint < mRoute.size() ? mRoute[mWaypoint] : mDestination;
    }
    void ForgetBlocking() { mBlockStartTime = 0, mBlockerId = 0; }
    // Whether the unit is held and has moved more than kBlockSlack off where the blocking began:
    // only a crawl against a walker stays held so.
    bool MovedSinceHeld(const Actor& actor) const;
    // Whether the unit is held crawling against a walker (CrawlsAgainstWalker) off where its
    // blocking began; a unit held any other way is let go once it moves that far.
    bool HeldCrawling(const Actor& actor) const;
    // Plans again, or fails the walk, when the unit has made no progress for a while.
    bool CheckProgress(const Actor& actor);
    bool CheckWayLeft(const Actor& actor, uint32_t now);
    // Whether a detour still serves its walk: it got nearer its point within kDetourNoNearerMs,
    // or the unit has stood still since it last did.
    bool DetourGetsNearer(const Actor& actor, uint32_t now);
    // Whether a detour's rounds have stood pressed on a building or scenery where they began for
    // kPressedRoundsMs; if so, the walk they serve has stood as long.
    bool HandsBackPressedRounds(const Actor& actor, uint32_t now);
    float WayLeft(const Actor& actor) const;
    // A detour point moved off the buildings as the walker's routes keep off them, outward
    // from the blocker; false when no such point lies near.
    static bool OpenDetourPoint(const Actor& actor, const GameThing& blocker, Vector3& point);

    uint32_t mLastContactTime = 0;
    Vector3 mBlockPosition = Vector3::Zero();
    uint32_t mBlockStartTime = 0; // 0: not blocked
    int32_t mBlockerId = 0;
    uint8_t mBlockerIsFixed = 0; // a building or scenery, never a unit
    // Passing mPassingId: to the right of its way (1) or the left (-1), 0 not passing; the pass
    // began, or the last look for walkers to pass was taken, at mPassMark (in 16 ms steps). Not
    // saved, as the blocking: a walk read from a save looks again.
    int8_t mPassSide = 0;
    uint16_t mPassMark = 0;
    int32_t mAskedToGiveWay = 0;  // once a walk, blocker and leg
    uint32_t mGiveWayAskedAt = 0; // the blocking's start when last asked
    uint32_t mLookedAheadAt = 0;  // not saved: a loaded walk waits a look before its first
    int32_t mTouchedId = 0;       // the unit last touched, and when: not saved, as the blocking
    uint32_t mTouchedAt = 0;

    Vector3 mDestination = Vector3::Zero();
    float mArrivalRadius = 0.0f;
    std::vector<Vector3> mRoute;
    uint32_t mWaypoint = 0;
    uint8_t mWaypointReached = 0;
    uint8_t mUsePath = 1;
    // kDone once a unit holding the walk stands where it ends; kRunning while it goes on.
    uint8_t mHeldEnd = kRunning;
    // The leg the walker was on when it last asked a unit aside (the way point's index, its low
    // byte): a unit stepped aside off one leg may stand on the next.
    uint8_t mAskedOnLeg = 0;

    // Not saved: a loaded walk starts counting afresh.
    Vector3 mProgressMark = Vector3::Zero();
    uint32_t mProgressTime = 0; // 0: not counting (not yet, or suspended)
    uint32_t mStalledMs = 0;    // held before the last suspension
    uint8_t mMarked = 0;
    uint8_t mStallPlans = 0; // a few at most: the walk fails after kStallPlans
    uint8_t mLongStallPlans = 0;
    uint32_t mPlannedTime = 0;
    int32_t mPassingId = 0;      // the walker it passes (mPassSide)
    float mLeastWayLeft = -1.0f; // below 0: not measured since the last plan
    uint32_t mLeastWayLeftTime = 0;
    uint8_t mResumedRoute = 0;    // the route was planned as the walk (re)started
    uint8_t mTurningToSetOff = 0; // not saved: a walk read from a save sets off anew
    uint8_t mOrdered = 0;         // not saved: a walk read from a save does not stop to turn
    // Its routes go round the runes lying free: a rune held its walker wedged (not saved: a
    // walk read from a save plans as before, and a wedge turns it again).
    uint8_t mRoundsRunes = 0;
    // Where and when the unit stood as the first of the rounds of detours it still stands in
    // began (for a held detour carried off that spot, its own first round); carried from round to
    // round, and back to the walk they served (0: none).
    Vector3 mStillMark = Vector3::Zero();
    uint32_t mStillSince = 0;
};
