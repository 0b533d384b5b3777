#include "ai/ContactInfo.h"

#include "world/CollisionDetector.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <span>

namespace {

constexpr float kFarAway = 1e26f; // squared distance

bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

bool IsCloakedCreature(const GameThing& object) {
    return HasBits(object, type_bits::kCreature) && HasBits(object, type_bits::kVObject) &&
           static_cast<const VObject&>(object).mCloakTime >= 0.0f;
}

} // namespace

bool ContactInfo::IsHostilePlayer(int32_t player, int32_t other) {
    return other != 0 && other != player &&
           !GetWorldGame().AreAllied(player, other, kHostileAlliance);
}

bool ContactInfo::SideMemo::Ask(int32_t other) {
    const bool hostile = IsHostilePlayer(mPlayer, other);
    if (uint32_t(other) < uint32_t(kRemembered))
        mAnswers[other] = hostile ? kHostile : kNotHostile;
    return hostile;
}

void ContactInfo::Clear() {
    mFlags = 0;
    mNeutralCreatureSeen = false;
    for (auto* list : {&mCreatures, &mBuildings, &mFountains, &mHumanSide, &mHostileCreatures,
                       &mHostileBuildings, &mHostileTargets, &mFriends, &mCrystals})
        list->clear();
}

// Filed in the scan's loop: a call for each of a few hundred hits costs more than the filing.
[[gnu::always_inline]] inline void ContactInfo::File(const GameThing& hit, SideMemo& sides,
                                                     Filing& filing) {
    const int32_t id = hit.s.mId;
    const int32_t other = hit.s.mPlayerId;
    const uint32_t bits = hit.ObjectTypeBits;
    const bool hostile = sides.IsHostile(other);
    const bool ownSide = other != 0 && !hostile;
    const bool cloakedCreature = hostile && IsCloakedCreature(hit);
    if (bits & type_bits::kCreature) {
        filing.flags |= kCreatureFlag;
        *--filing.creatures = id;
        filing.neutralCreatureSeen |= other == 0;
        if (hostile && !cloakedCreature)
            *--filing.hostileCreatures = id;
        if (ownSide)
            *--filing.friends = id;
    } else if (bits & type_bits::kBuilding) {
        filing.flags |= kBuildingFlag;
        mBuildings.push_back(id);
        if (hostile)
            mHostileBuildings.push_back(id);
        if (ownSide)
            *--filing.friends = id;
    } else if (bits & type_bits::kFountain) {
        mFountains.push_back(id);
    } else if (bits & type_bits::kAnimaCrystal) {
        mCrystals.push_back(id);
    } else if (ownSide) {
        *--filing.friends = id;
    }
    if (other == kHumanPlayer)
        mHumanSide.push_back(id);
    if (hostile) {
        if (hit.s.mbTargetable && !cloakedCreature)
            *filing.hostileTargets++ = id;
    } else if (other != 0) {
        *filing.friendsAppended++ = id;
    }
}

void ContactInfo::Update(const GameThing& unit, const Vector3& centre, float radius) {
    Clear();
    mFriendsAppended.clear();
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return;
    // Filed in the hits' order, newest first: the walk's order turned round.
    std::span<const CollisionDetector::Visit> visits;
    objects->GetCollisionDetector().ListInRadius(centre, radius, visits);
    // The radius test read only the hits' positions: their kinds, and the creatures' cloaks,
    // are asked for all together before the filing waits on each in turn.
    for (const CollisionDetector::Visit& visit : visits)
        __builtin_prefetch(&visit.object->ObjectTypeBits);
    for (const CollisionDetector::Visit& visit : visits) {
        const GameThing* hit = visit.object;
        if (HasBits(*hit, type_bits::kCreature) && HasBits(*hit, type_bits::kVObject))
            __builtin_prefetch(&static_cast<const VObject*>(hit)->mCloakTime);
    }
    Filing filing = OpenLists(visits.size());
    SideMemo sides(unit.s.mPlayerId);
    for (auto visit = visits.rbegin(); visit != visits.rend(); ++visit)
        File(*visit->object, sides, filing);
    CloseLists(filing);
    // The lists that take each hit at the front were filled at the back: turn them round.
    for (auto* list : {&mBuildings, &mFountains, &mHostileBuildings, &mCrystals})
        std::reverse(list->begin(), list->end());
    mFriends.insert(mFriends.end(), mFriendsAppended.begin(), mFriendsAppended.end());
    if (!mHostileCreatures.empty())
        mFlags |= kHostileCreaturesFlag;
    if (!mHostileBuildings.empty())
        mFlags |= kHostileBuildingsFlag;
    if (!mHostileTargets.empty())
        mFlags |= kHostileTargetsFlag;
    if (!mFriends.empty())
        mFlags |= kFriendsFlag;
}

ContactInfo::Filing ContactInfo::OpenLists(std::size_t count) {
    // Room for every hit at once in the lists that take most of them, written through heads
    // with no test of room: a crowd closing in brings a few more hits each scan, and lists
    // grown with room to spare are not grown again at each of its scans.
    for (auto* list :
         {&mCreatures, &mHostileCreatures, &mHostileTargets, &mFriends, &mFriendsAppended}) {
        if (list->capacity() < count)
            list->reserve(count + count / 2);
        list->resize(count);
    }
    return {mCreatures.data() + count, mHostileCreatures.data() + count, mFriends.data() + count,
            mHostileTargets.data(), mFriendsAppended.data()};
}

void ContactInfo::CloseLists(const Filing& filing) {
    // The lists filled from the back keep what was written, at the front.
    const auto keepBack = [](std::vector<int32_t>& list, const int32_t* head) {
        list.erase(list.begin(), list.begin() + (head - list.data()));
    };
    keepBack(mCreatures, filing.creatures);
    keepBack(mHostileCreatures, filing.hostileCreatures);
    keepBack(mFriends, filing.friends);
    mHostileTargets.resize(std::size_t(filing.hostileTargets - mHostileTargets.data()));
    mFriendsAppended.resize(std::size_t(filing.friendsAppended - mFriendsAppended.data()));
    mFlags |= filing.flags;
    mNeutralCreatureSeen = filing.neutralCreatureSeen;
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
    return Nearest(mHostileCreatures, point);
}

int32_t ContactInfo::NearestFountain(const Vector3& point) const {
    return Nearest(mFountains, point);
}

int32_t ContactInfo::NearestCrystal(const Vector3& point) const {
    return Nearest(mCrystals, point);
}

int32_t ContactInfo::NearestHostileBuilding(const Vector3& point) const {
    return Nearest(mHostileBuildings, point);
}

int32_t ContactInfo::NearestHostileTarget(const Vector3& point) const {
    return Has(kHostileTargetsFlag) ? Nearest(mHostileTargets, point) : 0;
}

int32_t ContactInfo::NearestFriend(const Vector3& point, int32_t excluded) const {
    return Nearest(mFriends, point, excluded);
}
