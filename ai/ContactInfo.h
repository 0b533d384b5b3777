#pragma once
// A controller's picture of what stands near its unit: after each scan it holds the ids of the
// objects within a radius, sorted into lists by kind and by side, and a byte of summary flags.
// Controllers scan before they think; tasks ask it for the nearest object of a list.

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

    // Rebuilds the lists from the objects within the radius of the centre (x and y only); the
    // unit's player decides the sides.
    void Update(const GameThing& unit, const Vector3& centre, float radius);
    void Clear();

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
    std::vector<int32_t> mCreatures;
    std::vector<int32_t> mBuildings;
    std::vector<int32_t> mFountains;
    std::vector<int32_t> mHumanSide;
    std::vector<int32_t> mHostileCreatures;
    std::vector<int32_t> mHostileBuildings;
    std::vector<int32_t> mHostileTargets;
    std::vector<int32_t> mFriends; // own-side objects may stand here twice
    std::vector<int32_t> mCrystals;

private:
    // Which players are hostile to the scanning unit's: each is asked of the game once a scan,
    // not once for every object of it.
    class SideMemo {
    public:
        explicit SideMemo(int32_t player) : mPlayer(player) {}
        bool IsHostile(int32_t other) {
            if (uint32_t(other) < uint32_t(kRemembered) && mAnswers[other] != kNotAsked)
                return mAnswers[other] == kHostile;
            return Ask(other);
        }

    private:
        bool Ask(int32_t other);

        static constexpr int32_t kRemembered = 16;
        enum Answer : uint8_t { kNotAsked, kHostile, kNotHostile };
        int32_t mPlayer;
        Answer mAnswers[kRemembered] = {};
    };

    // Where the next hit goes in each list that has room for all of them (the first three
    // fill from the back), and what the filing saw.
    struct Filing {
        int32_t* creatures;
        int32_t* hostileCreatures;
        int32_t* friends;
        int32_t* hostileTargets;
        int32_t* friendsAppended;
        uint8_t flags = 0;
        bool neutralCreatureSeen = false;
    };
    Filing OpenLists(std::size_t count);
    void CloseLists(const Filing& filing);
    void File(const GameThing& hit, SideMemo& sides, Filing& filing);

    std::vector<int32_t> mFriendsAppended; // scratch of the scan: friends listed after the rest
    bool mNeutralCreatureSeen = false;
};
