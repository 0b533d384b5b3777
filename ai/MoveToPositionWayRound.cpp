// Which way round a blocker keeps off the buildings better. A leg is looked at all along, many
// times the cost of a point, so the legs are counted only until the answer is settled.

#include "ai/MoveToPosition.h"
#include "ai/OpenCountRace.h"

#include "world/Actor.h"

bool MoveToPosition::KeepsOffMore(const Actor& actor, const GameThing& blocker, const Vector3& away,
                                  DetourWay& way, DetourWay& other) {
    const float ru = actor.GetCollisionRadius();
    std::array<int, 2> open = {0, 0};
    std::array<DetourWay*, 2> ways = {&way, &other};
    for (int w = 0; w < 2; ++w) {
        DetourWay& by = *ways[w];
        by.step = Seek(actor, blocker, FirstDetourStep(actor, blocker, away, by));
        by.round = Seek(actor, blocker, RoundPoint(actor, blocker, by));
        open[w] = by.step.open + by.round.open;
    }
    return CountsMoreOpen(open, 2, [&](int w, int leg) {
        const DetourWay& by = *ways[w];
        return leg == 0 ? !LegLeavesOpenGround(actor.s.mPosition, by.step.point, ru)
                        : !LegLeavesOpenGround(by.step.point, by.round.point, ru);
    });
}
