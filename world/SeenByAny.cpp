/*
 * Finds which objects a set of sight circles takes in, walking the detector's strips once for the
 * whole set. CollectSeenByAny files the lookers under the strips QueryStrips gives them, then
 * takes the strips in turn, asks HowSeen whether an object counts and in which list, and tests it
 * against the lookers close to it in x. Ids are appended to the caller's two vectors, and the
 * appended parts are sorted and freed of duplicates at the end. The detector is brought up to date
 * before its strips are counted or read.
 */
#include "world/SeenByAny.h"

#include "world/CollisionDetector.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMayCommand = 8; // an ally's cloaked units stay in sight

struct StripLooker {
    float x, y, rSquared;
};

// The strips a radius query of the detector walks from the looker: as far either side of its
// own strip as the radius reaches, every strip for a huge or undefined radius.
bool QueryStrips(const CollisionDetector& detector, const SightCircle& looker, int32_t& first,
                 int32_t& last) {
    const int32_t count = detector.GetStripCount();
    const int32_t centre = CollisionDetector::StripOf(looker.point.y);
    // A looker whose own strip is not valid sees nothing, even where its radius would reach a
    // valid one.
    if (!detector.IsValidStrip(centre))
        return false;
    const float r = looker.radius;
    // The negated test is also true for NaN, so an undefined or huge radius never reaches the
    // integer cast. With 10 strips and the looker in strip 4, a radius of 2560 gives a reach of
    // 10, cut to strips 0 to 9; a negative radius keeps to the looker's own strip.
    const int32_t reach = !(r < float(count) * 256.0f) ? count
                          : r < 0.0f                   ? 0
                                     : (int32_t(r) >> CollisionDetector::kStripShift) + 1;
    first = std::max(centre - reach, 0);
    last = std::min(centre + reach, count - 1);
    return true;
}

} // namespace

SeenAs HowSeen(const GameThing& object, int32_t localPlayer, const WorldGame& game) {
    if (!(object.ObjectTypeBits & type_bits::kVObject))
        return SeenAs::kNot;
    const auto& visible = static_cast<const VObject&>(object);
    if (visible.vs.mKillClass == 0)
        return SeenAs::kNot;
    const int32_t owner = object.s.mPlayerId;
    // A cloak time of 0 counts as cloaked; a negative one does not.
    if (visible.mCloakTime >= 0.0f && owner != localPlayer &&
        !game.AreAllied(owner, localPlayer, kMayCommand))
        return SeenAs::kNot;
    if (object.ObjectTypeBits & type_bits::kCreature)
        return SeenAs::kCreature;
    if ((object.ObjectTypeBits & type_bits::kFountain) &&
        visible.GetFountainState() == VObject::kDormantFountain)
        return SeenAs::kNot;
    return SeenAs::kOther;
}

void CollectSeenByAny(CollisionDetector& detector, std::vector<int32_t>& others,
                      std::vector<int32_t>& creatures, const std::vector<SightCircle>& lookers) {
    detector.BringUpToDate();
    const int32_t count = detector.GetStripCount();
    // Each looker goes to every strip its own query would walk; a strip's lookers by x.
    std::vector<std::vector<StripLooker>> byStrip(size_t(std::max(count, 0)));
    std::vector<float> reach(byStrip.size(), 0.0f);
    for (const SightCircle& looker : lookers) {
        int32_t first = 0, last = 0;
        if (!QueryStrips(detector, looker, first, last))
            continue;
        const float r = looker.radius;
        for (int32_t strip = first; strip <= last; ++strip) {
            byStrip[size_t(strip)].push_back({looker.point.x, looker.point.y, r * r});
            // The distance test uses the squared radius, so -50 sees as far as 50 and the window
            // must be as wide. An undefined radius leaves the maximum as it was.
            reach[size_t(strip)] = std::max(reach[size_t(strip)], std::fabs(r));
        }
    }
    // Ids the caller already had stay untouched, even if the same object is seen again here.
    const size_t firstOther = others.size(), firstCreature = creatures.size();
    const int32_t local = GetServerFront().GetLocalPlayer();
    const WorldGame& game = GetWorldGame();
    for (int32_t strip = 0; strip < count; ++strip) {
        std::vector<StripLooker>& here = byStrip[size_t(strip)];
        if (here.empty())
            continue;
        std::sort(here.begin(), here.end(),
                  [](const StripLooker& a, const StripLooker& b) { return a.x < b.x; });
        const float farthest = reach[size_t(strip)];
        for (GameThing* object : detector.GetStripObjects(strip)) {
            const SeenAs seen = HowSeen(*object, local, game);
            if (seen == SeenAs::kNot)
                continue;
            const float x = object->s.mPosition.x, y = object->s.mPosition.y;
            // For an object at x 1000 and a farthest radius of 300, the lookers from 700 to 1300
            // are tried, and the first whose own circle holds it ends the search.
            auto it = std::lower_bound(
                here.begin(), here.end(), x - farthest,
                [](const StripLooker& looker, float value) { return looker.x < value; });
            for (; it != here.end() && it->x <= x + farthest; ++it) {
                const float dx = it->x - x, dy = it->y - y;
                if (dx * dx + dy * dy <= it->rSquared) {
                    (seen == SeenAs::kCreature ? creatures : others).push_back(object->s.mId);
                    break;
                }
            }
        }
    }
    // An object filed in several strips may have been taken in more than one.
    const auto unique = [](std::vector<int32_t>& ids, size_t from) {
        std::sort(ids.begin() + std::ptrdiff_t(from), ids.end());
        ids.erase(std::unique(ids.begin() + std::ptrdiff_t(from), ids.end()), ids.end());
    };
    unique(others, firstOther);
    unique(creatures, firstCreature);
}
