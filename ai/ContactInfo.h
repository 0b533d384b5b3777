#pragma once
// A controller's picture of what stands near its unit: after each scan it holds the ids of the
// objects within a radius, sorted into lists by kind and by side, and a byte of summary flags.
// Controllers scan before they think; tasks ask it for the nearest object of a list.
//
// Most scans are never read past their flags before the next one: a scan notes which lists
// each hit belongs in, and the lists are put in order only when first asked for.

#include "common/math/Vector3.h"

#include <cstdint>
#include <vector>

class GameThing;

class ContactInfo {
public:
    enum Flag : uint8_t {
        kHostileCreaturesFlag = 0x02,
        kHostileBuildingsFlag = 0x04,
        kCreatureFlag = 0x08,
        kBuildingFlag = 0x10,
        kHostileTargetsFlag = 0x20,
        kFriendsFlag = 0x40,
    };
    static constexpr int32_t kHumanPlayer = 5;
    static constexpr uint32_t kHostileAlliance = 2; // alliance bit that makes players friends

    virtual ~ContactInfo() = default;

    // The lists. Those of kinds (creatures, buildings, fountains, crystals) and the hostile
    // creatures and buildings run in the order the broad phase walks the hits; the human side
    // and the hostile targets in the reverse. The friends list the own side's creatures,
    // buildings and other objects in walk order, then every object of a player not hostile
    // (own-side ones thus twice) in the reverse.
    enum List : uint8_t {
        kCreatures,
        kBuildings,
        kFountains,
        kHumanSide,
        kHostileCreatures,
        kHostileBuildings,
        kHostileTargets,
        kFriends,
        kCrystals,
        kListCount
    };

    // Rebuilds the lists from the objects within the radius of the centre (x and y only); the
    // unit's player decides the sides.
    void Update(const GameThing& unit, const Vector3& centre, float radius);
    void Clear();
    const std::vector<int32_t>& Listed(List list) const {
        if (mHitCount != 0)
            MakeLists();
        return mLists[list];
    }
    const std::vector<int32_t>& Creatures() const { return Listed(kCreatures); }
    const std::vector<int32_t>& Buildings() const { return Listed(kBuildings); }
    const std::vector<int32_t>& HumanSide() const { return Listed(kHumanSide); }
    // Puts the ids in the list as if a scan had listed them (the flags stay as they are).
    void SetListed(List list, std::vector<int32_t> ids);

    // The listed object nearest to the point (in three dimensions; of equally near ones the
    // first listed), skipping objects that are gone and the excluded id (when not 0); 0 when
    // nothing qualifies.
    static int32_t Nearest(const std::vector<int32_t>& list, const Vector3& point,
                           int32_t excluded = 0);
    int32_t NearestHostileCreature(const Vector3& point) const;
    int32_t NearestFountain(const Vector3& point) const;
    int32_t NearestCrystal(const Vector3& point) const;
    int32_t NearestHostileBuilding(const Vector3& point) const;
    int32_t NearestHostileTarget(const Vector3& point) const; // 0 unless the flag is set
    int32_t NearestFriend(const Vector3& point, int32_t excluded) const;

    // Hostile to the player: a player other than 0 and the player, not allied with it.
    static bool IsHostilePlayer(int32_t player, int32_t other);
    bool Has(uint8_t flag) const { return (mFlags & flag) != 0; }
    // Whether the last scan listed a creature of nobody's (one a player may win over).
    bool SawNeutralCreature() const { return mNeutralCreatureSeen; }

    uint8_t mFlags = 0;

private:
    // What a hit of each player goes in, kind by kind, as the scanning unit's player sees it:
    // each player's side is asked of the game once a scan, not once for every object of it.
    class SideMemo {
    public:
        enum Kind : uint8_t { kCreature, kBuilding, kFountain, kCrystal, kOther, kKindCount };
        struct Side {
            uint32_t byKind[kKindCount]; // the lists of a hit of the kind, seen uncloaked
            bool hostile;
        };
        explicit SideMemo(int32_t player) : mPlayer(player) {}
        // mKnown points into the memo itself: a copy would answer from the original.
        SideMemo(const SideMemo&) = delete;
        SideMemo& operator=(const SideMemo&) = delete;
        const Side& Of(int32_t other) {
            // Asked for every hit: one load answers a remembered player.
            if (uint32_t(other) < uint32_t(kRemembered))
                if (const Side* known = mKnown[other])
                    return *known;
            return Ask(other);
        }

    private:
        const Side& Ask(int32_t other);

        static constexpr int32_t kRemembered = 16;
        int32_t mPlayer;
        const Side* mKnown[kRemembered] = {}; // a remembered player's side once asked
        Side mSides[kRemembered];
        Side mUnremembered; // the last player beyond the remembered ones
    };

    // A hit of the last scan: where the walk meets it, and the lists it goes in (the bits
    // below: a list's own, and the friends' two parts).
    struct Hit {
        uint64_t walk;
        int32_t id;
        uint32_t lists;
    };
    static constexpr uint32_t kInFriendsWalked = 1u << kFriends;
    static constexpr uint32_t kInFriendsTurned = 1u << kListCount;
    // Not a list: the hit is a creature of nobody's.
    static constexpr uint32_t kNeutralCreature = kInFriendsTurned << 1;
    // Of a hit with its class bits.
    static uint32_t ListsOf(const GameThing& hit, uint32_t classBits, SideMemo& sides);
    // Puts the hits in walk order and files them into the lists.
    [[gnu::noinline]] void MakeLists() const;
    // What Nearest finds in the list (not the friends', which holds some hits twice), from
    // the hits while the lists are not made: of equally near ones the first the list's order
    // meets. A unit that only looks for its nearest enemy neither sorts nor lists its hits.
    int32_t NearestListed(List list, const Vector3& point) const;

    // The last scan's hits, the first mHitCount of mHits, in no order, until the lists are made
    // of them. The rest is room kept for later scans.
    mutable std::vector<Hit> mHits;
    mutable size_t mHitCount = 0;
    mutable std::vector<int32_t> mLists[kListCount];
    bool mNeutralCreatureSeen = false;
};
