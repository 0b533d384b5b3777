// Which way round a blocker keeps off the buildings better. A leg is looked at all along, many
// times the cost of a point, so the legs are counted only until the answer is settled.

#include "ai/MoveToPosition.h"
#include "ai/OpenCountRace.h"

#include "world/Actor.h"

namespace {

// The points of a way round as the detours would take them, moved off the buildings.
struct WayRoundPoints {
    Vector3 step, round;
};

} // namespace

bool MoveToPosition::KeepsOffMore(const Actor& actor, const GameThing& blocker, const Vector3& away,
                                  const DetourWay& way, const DetourWay& other) {
    const float ru = actor.GetCollisionRadius();
    std::array<int, 2> open = {0, 0};
    std::array<WayRoundPoints, 2> ways;
    for (int w = 0; w < 2; ++w) {
        const DetourWay& by = w == 0 ? way : other;
        WayRoundPoints& p = ways[w];
        p.step = FirstDetourStep(actor, blocker, away, by);
        p.round = blocker.s.mPosition + by.side * (blocker.GetCollisionRadius() + ru);
        open[w] =
            OpenDetourPoint(actor, blocker, p.step) + OpenDetourPoint(actor, blocker, p.round);
    }
    return CountsMoreOpen(open, 2, [&](int w, int leg) {
        const WayRoundPoints& p = ways[w];
        return leg == 0 ? !LegLeavesOpenGround(actor.s.mPosition, p.step, ru)
                        : !LegLeavesOpenGround(p.step, p.round, ru);
    });
}
