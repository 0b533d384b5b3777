// Whether what holds a walk is a walker that gets on: such a walker will not stand where it
// held the unit, so the way round its spot is left out and the unit only steps off its line.

#include "ai/MoveToPosition.h"

bool MoveToPosition::BlockerWalksOn() const {
    return BlockersMove() != nullptr && !BlockerGoesNowhere();
}
