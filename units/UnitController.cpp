/*
 * Holds one maker for the whole program; until it is set, MakeController returns null for every
 * unit.
 */
#include "units/UnitController.h"

namespace {

ControllerMaker gMaker = nullptr;

} // namespace

void SetControllerMaker(ControllerMaker maker) {
    gMaker = maker;
}

ControllerMaker GetControllerMaker() {
    return gMaker;
}

std::unique_ptr<UnitController> MakeController(GameThing& unit) {
    return gMaker ? gMaker(unit) : nullptr;
}
