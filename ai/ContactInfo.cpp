#include "ai/ContactInfo.h"

#include "world/CollisionDetector.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <bit>
#include <span>

namespace {

constexpr float kFarAway = 1e26f; // squared distance

// Of the class bits: a creature that is a visible object, which may wear a cloak.
bool MayCloak(uint32_t classBits) {
    constexpr uint32_t kBoth = type_bits::kCreature | type_bits::kVObject;
    return (classBits & kBoth) == kBoth;
}

} // namespace

bool ContactInfo::IsHostilePlayer(int32_t player, int32_t other) {
    return other != 0 && other != player &&
           !GetWorldGame().AreAllied(player, other, kHostileAlliance);
}

const ContactInfo::SideMemo::Side& ContactInfo::SideMemo::Ask(int32_t other) {
    const auto in = [](List list) { return 1u << list; };
    const bool hostile = IsHostilePlayer(mPlayer, other);
    const bool ownSide = other != 0 && !hostile;
    const uint32_t friendsWalked = ownSide ? kInFriendsWalked : 0;
    const uint32_t common =
        (other == kHumanPlayer ? in(kHumanSide) : 0) | (ownSide ? kInFriendsTurned : 0);
    const bool remembered = uint32_t(other) < uint32_t(kRemembered);
    Side& side = remembered ? mSides[other] : mUnremembered;
    side.hostile = hostile;
    side.byKind[kCreature] = in(kCreatures) | (hostile ? in(kHostileCreatures) : 0) |
                             friendsWalked | (other == 0 ? kNeutralCreature : 0) | common;
    side.byKind[kBuilding] =
        in(kBuildings) | (hostile ? in(kHostileBuildings) : 0) | friendsWalked | common;
    side.byKind[kFountain] = in(kFountains) | common;
    side.byKind[kCrystal] = in(kCrystals) | common;
    side.byKind[kOther] = friendsWalked | common;
    if (remembered)
        mKnown[other] = &side;
    return side;
}

void ContactInfo::Clear() {
    mFlags = 0;
    mNeutralCreatureSeen = false;
    mHitCount = 0;
    for (std::vector<int32_t>& list : mLists)
        list.clear();
}

void ContactInfo::SetListed(List list, std::vector<int32_t> ids) {
    Listed(list); // the scan's other lists are made before its hits go
    mLists[list] = std::move(ids);
}

// Weighed in the scan's loop: a call for each of a few hundred hits costs more than the
// weighing.
[[gnu::always_inline]] inline uint32_t ContactInfo::ListsOf(const GameThing& hit, uint32_t bits,
                                                            SideMemo& sides) {
    const SideMemo::Side& side = sides.Of(hit.s.mPlayerId);
    // A hit of several kinds goes in the first one's lists.
    const SideMemo::Kind kind = (bits & type_bits::kCreature)       ? SideMemo::kCreature
                                : (bits & type_bits::kBuilding)     ? SideMemo::kBuilding
                                : (bits & type_bits::kFountain)     ? SideMemo::kFountain
                                : (bits & type_bits::kAnimaCrystal) ? SideMemo::kCrystal
                                                                    : SideMemo::kOther;
    uint32_t lists = side.byKind[kind];
    if (side.hostile) {
        // A cloak hides an enemy creature from the hostile lists; any other enemy is a target
        // when it may be attacked.
        if (MayCloak(bits) && static_cast<const VObject&>(hit).mCloakTime >= 0.0f)
            lists &= ~(1u << kHostileCreatures);
        else if (hit.s.mbTargetable)
            lists |= 1u << kHostileTargets;
    }
    return lists;
}

void ContactInfo::Update(const GameThing& unit, const Vector3& centre, float radius) {
    Clear();
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return;
    // In no order: each hit keeps where the walk meets it, for the lists' order.
    std::span<const CollisionDetector::Visit> visits;
    objects->GetCollisionDetector().ListInRadius(centre, radius, visits, false);
    // A crowd closing in brings a few more hits each scan: room to spare is not grown again at
    // each of its scans. The room is written over, not made anew, at each scan; what it held
    // is dead by now, and not carried over when it grows.
    if (mHits.size() < visits.size())
        mHits = std::vector<Hit>(visits.size() + visits.size() / 2);
    // The radius test read only the hits' positions, from the grid's own copies: each hit's
    // side and flags, and a creature's cloak, are asked for some hits ahead of the weighing.
    // Asked for all at once, the first ones would come no sooner, and the asking would wait.
    constexpr size_t kFetchAhead = 16;
    const auto fetch = [](const CollisionDetector::Visit& visit) {
        __builtin_prefetch(&visit.object->s.mPlayerId);
        if (MayCloak(visit.classBits))
            __builtin_prefetch(&static_cast<const VObject*>(visit.object)->mCloakTime);
    };
    const size_t count = visits.size();
    for (size_t i = 0; i < std::min(kFetchAhead, count); ++i)
        fetch(visits[i]);
    Hit* next = mHits.data();
    SideMemo sides(unit.s.mPlayerId);
    uint32_t seen = 0;
    const auto weigh = [&](const CollisionDetector::Visit& visit) {
        const GameThing& hit = *visit.object;
        const uint32_t lists = ListsOf(hit, visit.classBits, sides);
        seen |= lists;
        *next = {visit.walk, hit.s.mId, lists};
        next += lists != 0;
    };
    // All but the last few hits have one to ask for ahead: their loop need not count those left.
    size_t i = 0;
    for (; i + kFetchAhead < count; ++i) {
        fetch(visits[i + kFetchAhead]);
        weigh(visits[i]);
    }
    for (; i < count; ++i)
        weigh(visits[i]);
    mHitCount = size_t(next - mHits.data());
    mNeutralCreatureSeen = (seen & kNeutralCreature) != 0;
    const struct {
        uint32_t lists;
        Flag flag;
    } summaries[] = {
        {1u << kCreatures, kCreatureFlag},
        {1u << kBuildings, kBuildingFlag},
        {1u << kHostileCreatures, kHostileCreaturesFlag},
        {1u << kHostileBuildings, kHostileBuildingsFlag},
        {1u << kHostileTargets, kHostileTargetsFlag},
        {kInFriendsWalked | kInFriendsTurned, kFriendsFlag},
    };
    for (const auto& summary : summaries)
        if (seen & summary.lists)
            mFlags |= summary.flag;
}

void ContactInfo::MakeLists() const {
    const std::span<Hit> hits(mHits.data(), mHitCount);
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.walk < b.walk; });
    // The lists are empty since the scan: counted first, each is sized once rather than grown
    // hit by hit.
    constexpr uint32_t kOwnBits = (1u << kListCount) - 1;
    size_t counts[kListCount] = {};
    for (const Hit& hit : hits) {
        for (uint32_t lists = hit.lists & kOwnBits; lists != 0; lists &= lists - 1)
            ++counts[std::countr_zero(lists)];
        counts[kFriends] += (hit.lists & kInFriendsTurned) != 0;
    }
    int32_t* next[kListCount];
    for (int list = 0; list < kListCount; ++list) {
        mLists[list].resize(counts[list]);
        next[list] = mLists[list].data();
    }
    // Walks meet each object once, so no two hits share a place in the order.
    constexpr uint32_t kTurnedLists = (1u << kHumanSide) | (1u << kHostileTargets);
    for (const Hit& hit : hits)
        for (uint32_t lists = hit.lists & kOwnBits & ~kTurnedLists; lists != 0; lists &= lists - 1)
            *next[std::countr_zero(lists)]++ = hit.id;
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
        if (hit->lists & (1u << kHumanSide))
            *next[kHumanSide]++ = hit->id;
        if (hit->lists & (1u << kHostileTargets))
            *next[kHostileTargets]++ = hit->id;
        if (hit->lists & kInFriendsTurned)
            *next[kFriends]++ = hit->id; // after the friends walked
    }
    mHitCount = 0;
}

int32_t ContactInfo::NearestListed(List list, const Vector3& point) const {
    if (mHitCount == 0)
        return Nearest(mLists[list], point);
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return 0;
    // The lists of the side and the targets run against the walk.
    const bool turned = list == kHumanSide || list == kHostileTargets;
    const uint32_t bit = 1u << list;
    float best = kFarAway;
    int32_t nearest = 0;
    uint64_t nearestWalk = 0;
    for (const Hit& hit : std::span<const Hit>(mHits.data(), mHitCount)) {
        if (!(hit.lists & bit))
            continue;
        const GameThing* object = objects->Find(hit.id);
        if (!object)
            continue;
        const float squared = (object->s.mPosition - point).LengthSquared();
        const bool listedBefore = turned ? hit.walk > nearestWalk : hit.walk < nearestWalk;
        if (squared < best || (squared == best && best < kFarAway && listedBefore))
            best = squared, nearest = hit.id, nearestWalk = hit.walk;
    }
    return nearest;
}

int32_t ContactInfo::Nearest(const std::vector<int32_t>& list, const Vector3& point,
                             int32_t excluded) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return 0;
    float best = kFarAway;
    int32_t nearest = 0;
    for (int32_t id : list) {
        if (excluded != 0 && id == excluded)
            continue;
        const GameThing* object = objects->Find(id);
        if (!object)
            continue;
        const float squared = (object->s.mPosition - point).LengthSquared();
        if (squared < best)
            best = squared, nearest = id;
    }
    return nearest;
}

int32_t ContactInfo::NearestHostileCreature(const Vector3& point) const {
    return NearestListed(kHostileCreatures, point);
}

int32_t ContactInfo::NearestFountain(const Vector3& point) const {
    return NearestListed(kFountains, point);
}

int32_t ContactInfo::NearestCrystal(const Vector3& point) const {
    return NearestListed(kCrystals, point);
}

int32_t ContactInfo::NearestHostileBuilding(const Vector3& point) const {
    return NearestListed(kHostileBuildings, point);
}

int32_t ContactInfo::NearestHostileTarget(const Vector3& point) const {
    return Has(kHostileTargetsFlag) ? NearestListed(kHostileTargets, point) : 0;
}

int32_t ContactInfo::NearestFriend(const Vector3& point, int32_t excluded) const {
    return Nearest(Listed(kFriends), point, excluded);
}
